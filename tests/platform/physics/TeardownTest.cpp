/*
 * Fills a scene with colliders, bodies and a joint, then tears it down in three ways: an engine
 * reset, the destruction of a separately made scene, and the removal of single components and
 * objects. Counts in the physics world show what was registered before and what is left after;
 * where nothing can be counted any more, the test passes by not crashing.
 */
#include "platform/physics/PhysicsTest.h"
#include "physics/SpringJoint.h"

namespace {

using PhysicsTeardownTest = PhysicsTest;

// A little of everything: static, trigger, kinematic and dynamic bodies, a joint.
void Populate(Scene& s) {
    GameObject* floor = s.CreateObject("Floor");
    floor->AddComponent<BoxCollider>()->size = {10, 1, 10};
    GameObject* zone = s.CreateObject("Zone");
    auto* z = zone->AddComponent<BoxCollider>();
    z->isTrigger = true;
    GameObject* player = s.CreateObject("Player");
    player->AddComponent<Rigidbody>()->isKinematic = true;
    player->AddComponent<CapsuleCollider>();
    GameObject* ball = s.CreateObject("Ball");
    ball->transform()->SetPosition({0, 3, 0});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>();
    auto* j = ball->AddComponent<SpringJoint>();
    j->connectedBody = player->GetComponent<Rigidbody>();
}

TEST_F(PhysicsTeardownTest, SceneTeardownWithEverythingLiveIsClean) {
    Populate(scene());
    Step(3);
    // Floor, Zone, Player and Ball have one collider apiece, while just Player and Ball have a
    // Rigidbody.
    EXPECT_EQ(world().colliderCount(), 4u);
    Engine::Get().Reset();  // scene, world and components go in the scene's order
    Scene& next = Engine::Get().NewScene("Again");
    Populate(next);
    Engine::Get().Frame(Time::kFixedDeltaTime);
    EXPECT_EQ(next.System<PhysicsWorld>().colliderCount(), 4u);
}

TEST_F(PhysicsTeardownTest, ComponentsOutlivingTheirWorldDoNotTouchIt) {
    auto standalone = std::make_unique<Scene>("Standalone");
    Populate(*standalone);
    PhysicsWorld& w = standalone->System<PhysicsWorld>();
    w.FixedStep();
    EXPECT_EQ(w.bodyCount(), 2u);
    // w refers into the scene, so it must not be used after this.
    standalone.reset();
    SUCCEED();
}

TEST_F(PhysicsTeardownTest, DestroyingComponentsRemovesTheirBodies) {
    Populate(scene());
    Step();
    GameObject* ball = scene().Find("Ball");
    scene().DestroyImmediate(ball->GetComponent<SphereCollider>());
    EXPECT_EQ(world().colliderCount(), 3u);
    Destroy(ball);
    Step();
    // The Player's body is what remains; the joint went with the Ball that held it.
    EXPECT_EQ(world().bodyCount(), 1u);
    EXPECT_EQ(world().jointCount(), 0u);
    Step(5);
}

}  // namespace
