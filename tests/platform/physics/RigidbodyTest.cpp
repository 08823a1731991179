/*
 * Steps rigid bodies through falls, pushes, forces and moves set from code, and compares positions
 * and velocities with simple formulas. A step is 0.02 s, so 50 steps make one second. Kinematic
 * bodies follow their transform or MovePosition, dynamic ones are driven by the simulation, and
 * one test switches a body between the two. Attached bodies and collider bounds are read without
 * stepping at all.
 */
#include "physics/Physics.h"
#include "platform/physics/PhysicsTest.h"

namespace {

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, BallFallsOntoTheFloorAndRests) {
    Box(Object("Floor", {0, -0.5f, 0}), {20, 1, 20});
    GameObject* ball = Object("Ball", {0, 3, 0});
    Rigidbody* rb = Dynamic(ball);
    ball->AddComponent<SphereCollider>()->radius = 0.25f;

    Step(10);  // 0.2 s of free fall: v = g t, y = 3 - g t^2 / 2
    // Ten steps give v = -1.96 m/s and y = 2.80. The simulation adds up discrete steps, which
    // differs a little from the formula, hence the 0.05.
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.2f, 0.05f);
    EXPECT_NEAR(ball->transform()->position().y, 3.0f - 0.5f * 9.81f * 0.04f, 0.05f);
    // Three more seconds: the ball needs about 0.75 s to reach the floor, and the rest is for it
    // to settle at its radius.
    Step(150);
    EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.03f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
}

TEST_F(RigidbodyTest, GravityOffAndFrozenAxesHoldTheBody) {
    GameObject* floating = Object("Floating", {0, 2, 0});
    Dynamic(floating, 1, false);
    GameObject* pinned = Object("Pinned", {3, 2, 0});
    Rigidbody* rb = Dynamic(pinned);
    rb->constraints = Rigidbody::kFreezePositionY | Rigidbody::kFreezeRotation;
    Step();
    // Mass 1 makes an impulse of 10 a speed of 10 m/s. x is free, while the frozen axes have to
    // hold against gravity and the torque.
    rb->AddForce({10, 0, 0}, ForceMode::Impulse);
    rb->AddTorque({0, 5, 0}, ForceMode::Impulse);
    Step(50);
    EXPECT_NEAR(floating->transform()->position().y, 2.0f, 1e-4f);
    EXPECT_NEAR(pinned->transform()->position().y, 2.0f, 1e-4f);
    EXPECT_NEAR(pinned->transform()->position().x, 3.0f + 10.0f * 1.0f, 0.05f);  // 10 m/s for 1 s
    EXPECT_LT(Math::Angle(pinned->transform()->rotation(), glm::quat(1, 0, 0, 0)), 0.01f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirRules) {
    struct Case {
        ForceMode mode;
        glm::vec3 input;
        float mass;
        float expectedVx;  // after one step
    };
    // Force divides by mass and scales with the step, giving 0.2; Acceleration ignores mass, 0.4;
    // Impulse divides by mass but ignores the step, 10; VelocityChange ignores both, 20.
    const Case cases[] = {
        {ForceMode::Force, {20, 0, 0}, 2, 20.0f / 2 * 0.02f},
        {ForceMode::Acceleration, {20, 0, 0}, 2, 20.0f * 0.02f},
        {ForceMode::Impulse, {20, 0, 0}, 2, 20.0f / 2},
        {ForceMode::VelocityChange, {20, 0, 0}, 2, 20.0f},
    };
    for (const Case& c : cases) {
        GameObject* go = Object("Body", {0, 0, 0});
        Rigidbody* rb = Dynamic(go, c.mass, false);
        Step();
        rb->AddForce(c.input, c.mode);
        Step();
        EXPECT_NEAR(rb->velocity().x, c.expectedVx, 1e-4f) << static_cast<int>(c.mode);
        Step();
        EXPECT_NEAR(rb->velocity().x, c.expectedVx, 1e-4f) << "forces last one step";
        DestroyImmediate(go);
    }
}

TEST_F(RigidbodyTest, KinematicMovePositionMovesDuringTheNextStep) {
    GameObject* cart = Object("Cart", {0, 0, 0});
    Rigidbody* rb = Kinematic(cart);
    Box(cart, {1, 1, 1});
    Step();
    rb->MovePosition({0.1f, 0, 0});
    rb->MoveRotation(Math::Euler({0, 90, 0}));
    // The move is only noted for now; the transform changes during the step.
    EXPECT_EQ(cart->transform()->position().x, 0.0f);
    Step();
    EXPECT_NEAR(cart->transform()->position().x, 0.1f, 1e-6f);
    EXPECT_NEAR(Math::Angle(cart->transform()->rotation(), Math::Euler({0, 90, 0})), 0.0f, 0.01f);
    // The speed comes from the distance covered, 0.1 m in 0.02 s or 5 m/s, and drops to zero in
    // the next step, which has no target.
    EXPECT_NEAR(rb->velocity().x, 0.1f / 0.02f, 1e-3f);
    Step();
    EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 1e-4f);
}

TEST_F(RigidbodyTest, KinematicBodyPushesADynamicOne) {
    Box(Object("Floor", {0, -0.5f, 0}), {40, 1, 40});
    GameObject* pusher = Object("Pusher", {-2, 0.5f, 0});
    Kinematic(pusher);
    Box(pusher, {1, 1, 1});
    GameObject* crate = Object("Crate", {0, 0.5f, 0});
    Dynamic(crate);
    Box(crate, {1, 1, 1});
    Step(10);
    for (int i = 0; i < 100; ++i) {  // 2 m/s for 2 s
        // The pusher ends at x = 2. Two 1 m boxes touch with their centres 1 m apart, so the crate
        // should be near 3 or beyond; the limits leave room for slight overlap.
        pusher->transform()->Translate({0.04f, 0, 0});
        Step();
    }
    EXPECT_GT(crate->transform()->position().x, 2.5f);
    EXPECT_GT(crate->transform()->position().x, pusher->transform()->position().x + 0.9f);
}

TEST_F(RigidbodyTest, DynamicBodyFollowsCodeThatSetsItsTransform) {
    GameObject* go = Object("Ball", {0, 0, 0});
    Rigidbody* rb = Dynamic(go, 1, false);
    go->AddComponent<SphereCollider>();
    rb->SetVelocity({1, 0, 0});
    Step();
    go->transform()->SetPosition({10, 0, 0});
    // The new position must be taken over without resetting the speed: 1 m/s for one second leads
    // from 10 to 11.
    Step(50);
    EXPECT_NEAR(go->transform()->position().x, 10.0f + 1.0f, 0.03f) << "teleported, velocity kept";
    // For a kinematic body this would wait for the step; here the transform changes at once.
    rb->MovePosition({-5, 0, 0});
    EXPECT_EQ(go->transform()->position().x, -5.0f) << "MovePosition on a dynamic body sets the position";
}

TEST_F(RigidbodyTest, ChildCollidersShapeTheBodyWhereTheySit) {
    Box(Object("Floor", {0, -0.5f, 0}), {20, 1, 20});
    GameObject* cart = Object("Cart", {0, 3, 0});
    Rigidbody* rb = Dynamic(cart);
    rb->constraints = Rigidbody::kFreezeRotation;
    GameObject* wheels = Object("Wheels", {0, 0, 0}, "Untagged", cart->transform());
    // Set after Object, which has already placed the child through SetPosition; the local offset
    // replaces that.
    wheels->transform()->SetLocalPosition({0, -1, 0});
    Box(wheels, {1, 1, 1});
    Step(150);
    // The child box rests on the floor: its centre at 0.5, the body a metre above it.
    EXPECT_NEAR(cart->transform()->position().y, 1.5f, 0.03f);
    EXPECT_NEAR(wheels->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(RigidbodyTest, KinematicBodyTurnedDynamicStartsFalling) {
    GameObject* go = Object("Crate", {0, 5, 0});
    Rigidbody* rb = Kinematic(go);
    Box(go, {1, 1, 1});
    Step(10);
    EXPECT_EQ(go->transform()->position().y, 5.0f);
    rb->isKinematic = false;
    Step(10);
    EXPECT_LT(go->transform()->position().y, 4.9f);
    rb->isKinematic = true;
    // Back to kinematic, the speed gained while falling must not move the body, so the height is
    // compared exactly.
    const float y = go->transform()->position().y;
    Step(10);
    EXPECT_EQ(go->transform()->position().y, y);
}

TEST_F(RigidbodyTest, CollidersBelongToTheNearestEnabledBody) {
    GameObject* root = Object("Trolly", {0, 0, 0});
    Rigidbody* rb = Kinematic(root);
    GameObject* basket = Object("Basket", {0, 1, 0}, "Untagged", root->transform());
    BoxCollider* box = Box(basket, {1, 1, 1});
    // No step runs in this test, so each change to the body or the parent has to show at once.
    EXPECT_EQ(box->attachedRigidbody(), rb);
    rb->SetEnabled(false);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    rb->SetEnabled(true);
    EXPECT_EQ(box->attachedRigidbody(), rb);
    basket->transform()->SetParent(nullptr);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    box->SetEnabled(false);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
}

TEST_F(RigidbodyTest, BoundsFollowShapeRotationAndScale) {
    struct Case {
        const char* name;
        std::function<Collider*(GameObject*)> add;
        glm::vec3 euler, scale, extents;
    };
    // Extents are half sizes, so 2 x 4 x 6 gives 1, 2, 3, and a quarter turn about Y swaps x and
    // z. The sphere's 1.5 is a radius of 0.5 times the largest scale, 3. The capsule's height
    // includes its round ends: 3 gives 1.5 along X.
    const Case cases[] = {
        {"box", [](GameObject* g) { auto* b = g->AddComponent<BoxCollider>(); b->size = {2, 4, 6}; return b; },
         {0, 0, 0}, {1, 1, 1}, {1, 2, 3}},
        {"box turned 90 about Y", [](GameObject* g) { auto* b = g->AddComponent<BoxCollider>(); b->size = {2, 4, 6}; return b; },
         {0, 90, 0}, {1, 1, 1}, {3, 2, 1}},
        {"box scaled", [](GameObject* g) { auto* b = g->AddComponent<BoxCollider>(); b->size = {2, 4, 6}; return b; },
         {0, 0, 0}, {2, 1, 0.5f}, {2, 2, 1.5f}},
        {"sphere scaled by its largest axis", [](GameObject* g) { return g->AddComponent<SphereCollider>(); },
         {0, 0, 0}, {1, 3, 1}, {1.5f, 1.5f, 1.5f}},
        {"capsule along X",
         [](GameObject* g) {
             auto* c = g->AddComponent<CapsuleCollider>();
             c->radius = 0.5f;
             c->height = 3;
             c->direction = 0;
             return c;
         },
         {0, 0, 0}, {1, 1, 1}, {1.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        GameObject* go = Object(c.name, {1, 2, 3});
        go->transform()->SetEulerAngles(c.euler);
        go->transform()->SetLocalScale(c.scale);
        Collider* col = c.add(go);
        col->center = {0, 1, 0};
        Bounds b = col->bounds();
        EXPECT_NEAR(glm::length(b.extents - c.extents), 0.0f, 1e-4f) << c.name;
        // The offset is in local space, so it turns and scales with the object.
        EXPECT_NEAR(glm::length(b.center - go->transform()->TransformPoint({0, 1, 0})), 0.0f, 1e-4f) << c.name;
    }
}

TEST_F(RigidbodyTest, BadSizesAndMassesAreReportedAndSurvived) {
    Log::Capture cap;
    GameObject* go = Object("Crate", {0, 0, 0});
    Rigidbody* rb = Dynamic(go, 1, false);
    rb->mass = -3;
    BoxCollider* box = Box(go, {-1, 1, std::nanf("")});
    auto* cap2 = Object("Pole", {5, 0, 0})->AddComponent<CapsuleCollider>();
    cap2->direction = 7;
    Step(5);
    EXPECT_TRUE(cap.ContainsSubstring("BoxCollider on Crate: size must be finite and not negative"));
    EXPECT_TRUE(cap.ContainsSubstring("CapsuleCollider on Pole: direction must be 0 (X), 1 (Y) or 2 (Z)"));
    EXPECT_TRUE(cap.ContainsSubstring("Rigidbody on Crate: mass must be at least 0.001"));
    const glm::vec3 p = go->transform()->position();
    // A NaN size reaching the simulation could spread into the position.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    PhysicsWorld::SetLayerCollision(40, 1, false);
    EXPECT_TRUE(cap.ContainsSubstring("layer 40 is outside 0..31"));
    (void)box;
}

}  // namespace
