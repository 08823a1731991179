/*
 * Checks that the layer collision matrix decides which pairs of layers touch, both for trigger
 * events and for solid contact. The matrix is static state of PhysicsWorld, not part of a scene,
 * so the fixture resets it before and after each test. Changes made while bodies overlap are
 * expected to take effect at the next step.
 */
#include "platform/physics/PhysicsTest.h"
#include "platform/physics/TriggerProbe.h"

namespace {

using LayerCollisionTest = PhysicsTest;

constexpr int kPlayerLayer = 8;
constexpr int kZoneLayer = 9;

TEST_F(LayerCollisionTest, MatrixIsSymmetricAndAllCollideByDefault) {
    EXPECT_TRUE(PhysicsWorld::GetLayerCollision(kPlayerLayer, kZoneLayer));
    // Set as (zone, player) and read back in both orders; the pairs after that show that
    // neighbouring entries stay on.
    PhysicsWorld::SetLayerCollision(kZoneLayer, kPlayerLayer, false);
    EXPECT_FALSE(PhysicsWorld::GetLayerCollision(kPlayerLayer, kZoneLayer));
    EXPECT_FALSE(PhysicsWorld::GetLayerCollision(kZoneLayer, kPlayerLayer));
    EXPECT_TRUE(PhysicsWorld::GetLayerCollision(kPlayerLayer, kPlayerLayer));
    EXPECT_TRUE(PhysicsWorld::GetLayerCollision(0, kZoneLayer));
    PhysicsWorld::ResetLayerCollisions();
    EXPECT_TRUE(PhysicsWorld::GetLayerCollision(kPlayerLayer, kZoneLayer));
}

TEST_F(LayerCollisionTest, TriggersFollowTheMatrixAndItsChanges) {
    GameObject* zone = Object("Zone", {0, 0, 0}, "TrollyArea");
    zone->SetLayer(kZoneLayer);
    Box(zone, {2, 2, 2}, true);
    auto* zoneProbe = zone->AddComponent<TriggerProbe>();
    GameObject* player = Object("Player", {0, 0, 0}, "Player");
    player->SetLayer(kPlayerLayer);
    Kinematic(player);
    Box(player, {0.5f, 0.5f, 0.5f});

    PhysicsWorld::SetLayerCollision(kPlayerLayer, kZoneLayer, false);
    Step(2);
    EXPECT_TRUE(zoneProbe->Lines().empty());

    PhysicsWorld::SetLayerCollision(kPlayerLayer, kZoneLayer, true);
    Step();
    // The number after @ follows the steps run so far: two with the pair off, then this third one.
    EXPECT_EQ(zoneProbe->Lines(), (std::vector<std::string>{"Enter:Player@3"}));

    // Turning the pair off while they overlap ends it at the next step.
    PhysicsWorld::SetLayerCollision(kPlayerLayer, kZoneLayer, false);
    Step();
    EXPECT_EQ(zoneProbe->Lines().back(), "Exit:Player@4");

    // Moving the player to a layer that collides starts it again.
    player->SetLayer(0);
    Step();
    EXPECT_EQ(zoneProbe->Lines().back(), "Enter:Player@5");
}

TEST_F(LayerCollisionTest, BodiesPassThroughLayersThatDoNotCollide) {
    GameObject* floor = Object("Floor", {0, -0.5f, 0});
    floor->SetLayer(kZoneLayer);
    Box(floor, {10, 1, 10});
    auto drop = [&](const char* name, float x, int layer) {
        GameObject* ball = Object(name, {x, 1, 0});
        ball->SetLayer(layer);
        Dynamic(ball);
        ball->AddComponent<SphereCollider>()->radius = 0.25f;
        return ball;
    };
    GameObject* ghost = drop("Ghost", -2, kPlayerLayer);
    GameObject* solid = drop("Solid", 2, 0);
    PhysicsWorld::SetLayerCollision(kPlayerLayer, kZoneLayer, false);
    // 75 steps are 1.5 s: free fall from y = 1 covers about 11 m, while the solid ball stops with
    // its centre one radius, 0.25, above the floor's top at 0.
    Step(75);
    EXPECT_LT(ghost->transform()->position().y, -2.0f);
    EXPECT_NEAR(solid->transform()->position().y, 0.25f, 0.03f);
}

}  // namespace
