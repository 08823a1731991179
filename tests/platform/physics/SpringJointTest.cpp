/*
 * Tests a spring link between two rigid bodies, or between a body and a fixed point in the world.
 * One case builds a tower of linked slots on a moved anchor, records how far it strays from rest,
 * and checks that it settles. The others cover a link without a connected body, and what
 * disabling, enabling or destroying a linked body does to the link. Joints are made during a
 * physics step, so the tests step once before they look at them.
 */
#include "platform/physics/PhysicsTest.h"
#include "physics/SpringJoint.h"

#include <cmath>

namespace {

using SpringJointTest = PhysicsTest;

constexpr int kLinks = 10;
// Slot i rests (i + 1) * kSpacing above the hands: 0.3 m for slot 0 and 3 m for slot 9.
constexpr float kSpacing = 0.3f;

struct Tower {
    GameObject* hands;
    std::vector<GameObject*> slots;
};

// Ten slot bodies stacked on a kinematic anchor, each linked to the one below.
Tower BuildTower(Scene& s) {
    Tower tower;
    tower.hands = s.CreateObject("Hands");
    tower.hands->transform()->SetPosition({0, 1, 0});
    tower.hands->AddComponent<Rigidbody>()->isKinematic = true;
    Rigidbody* below = tower.hands->GetComponent<Rigidbody>();
    for (int i = 0; i < kLinks; ++i) {
        GameObject* slot = s.CreateObject("Slot" + std::to_string(i));
        slot->transform()->SetPosition({0, 1 + kSpacing * static_cast<float>(i + 1), 0});
        auto* rb = slot->AddComponent<Rigidbody>();
        rb->mass = 0.2f;
        rb->useGravity = false;
        rb->drag = 3;
        rb->constraints = Rigidbody::kFreezeRotation;
        auto* j = slot->AddComponent<SpringJoint>();
        j->connectedBody = below;
        j->spring = 80;
        j->damper = 1;
        tower.slots.push_back(slot);
        below = rb;
    }
    return tower;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(SpringJointTest, CarriedTowerSwaysWhenTheCarrierMovesAndSettlesUpright) {
    Tower tower = BuildTower(scene());
    Step();
    EXPECT_EQ(world().jointCount(), static_cast<std::size_t>(kLinks));
    auto offset = [&](int i) {
        return tower.slots[static_cast<std::size_t>(i)]->transform()->position() - tower.hands->transform()->position();
    };
    auto rest = [](int i) { return glm::vec3(0, kSpacing * static_cast<float>(i + 1), 0); };

    float largestSway = 0, largestError = 0;
    bool finite = true;
    // Takes the peaks over the whole run, since a joint could blow up and still be back in place
    // at the end. The separate finite flag is needed because std::max can drop a NaN.
    auto watch = [&] {
        for (int i = 0; i < kLinks; ++i) {
            glm::vec3 d = offset(i) - rest(i);
            finite = finite && Finite(d);
            largestError = std::max(largestError, glm::length(d));
            largestSway = std::max(largestSway, std::abs(d.x));
        }
    };
    // The carrier walks 3 m in one second, starting and stopping sharply.
    for (int step = 0; step < 50; ++step) {
        tower.hands->transform()->Translate({3.0f / 50, 0, 0});
        Step();
        watch();
    }
    EXPECT_GT(largestSway, 0.3f) << "the tower sways behind the carrier";
    // 250 steps are 5 s at the same rate, time for the dampers to bring the tower to rest.
    for (int step = 0; step < 250; ++step) {
        Step();
        watch();
    }
    ASSERT_TRUE(finite);
    EXPECT_LT(largestError, 2.0f) << "no explosion";
    for (int i = 0; i < kLinks; ++i) {
        EXPECT_LT(glm::length(offset(i) - rest(i)), 0.03f) << "slot " << i;
        EXPECT_LT(Math::Angle(tower.slots[static_cast<std::size_t>(i)]->transform()->rotation(), glm::quat(1, 0, 0, 0)),
                  2.0f)
            << "slot " << i;
    }
}

TEST_F(SpringJointTest, WorldLinkPullsTheBodyBackAndLimitsHoldIt) {
    GameObject* bob = Object("Bob", {0, 2, 0});
    Rigidbody* rb = Dynamic(bob, 1, false);
    auto* j = bob->AddComponent<SpringJoint>();
    j->spring = 50;
    j->damper = 5;
    Step();
    EXPECT_TRUE(j->isLinked());
    EXPECT_NEAR(glm::length(j->connectedAnchor - glm::vec3(0, 2, 0)), 0.0f, 1e-5f) << "set where the anchor was";
    rb->SetVelocity({3, 0, 0});
    Step(5);
    // At 3 m/s, 5 steps of 0.02 s would cover 0.3 m unhindered, so 0.1 m leaves room for the pull
    // of the spring.
    EXPECT_GT(bob->transform()->position().x, 0.1f);
    Step(250);
    EXPECT_NEAR(glm::length(bob->transform()->position() - glm::vec3(0, 2, 0)), 0.0f, 0.01f);

    // Without a spring the limit alone keeps it within 0.5 m along each axis.
    j->spring = 0;
    j->damper = 0;
    j->linearLimit = 0.5f;
    rb->SetVelocity({4, 0, 0});
    float furthest = 0;
    for (int i = 0; i < 100; ++i) {
        Step();
        furthest = std::max(furthest, bob->transform()->position().x);
    }
    // At 4 m/s the body would travel 8 m in 100 steps if free. The upper bound allows 5 cm of
    // overshoot, and the lower one shows that it got near the limit.
    EXPECT_LT(furthest, 0.55f);
    EXPECT_GT(furthest, 0.4f);
}

TEST_F(SpringJointTest, LinkWaitsForBothBodiesAndIsRemadeWhenOneComesBack) {
    GameObject* a = Object("A", {0, 0, 0});
    Rigidbody* ra = Kinematic(a);
    GameObject* b = Object("B", {0, 1, 0});
    Dynamic(b, 1, false);
    auto* j = b->AddComponent<SpringJoint>();
    j->connectedBody = ra;
    Step();
    EXPECT_TRUE(j->isLinked());
    ra->SetEnabled(false);
    // Disabling breaks the link at once, without a step; enabling needs the next step to make it
    // again.
    EXPECT_FALSE(j->isLinked());
    Step();
    EXPECT_FALSE(j->isLinked());
    ra->SetEnabled(true);
    Step();
    EXPECT_TRUE(j->isLinked());
    DestroyImmediate(a);
    Step();
    EXPECT_FALSE(j->isLinked()) << "a destroyed body leaves the link empty, not dangling";
    EXPECT_EQ(world().jointCount(), 0u);
}

}  // namespace
