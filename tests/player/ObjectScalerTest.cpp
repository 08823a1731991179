/*
 * Scales objects over time and checks that a locked axis moves the centre along with the size, so
 * that one face stays where it was. A table of lock cases calls the scaling directly and then
 * reverts it, while other tests let the player walk in and out of the trigger, scale a separate
 * object, or revert before the growth has finished. In each case the revert must bring back the
 * rest scale, and where the position is checked, the starting position too.
 */
#include <gtest/gtest.h>

#include "PlayerControllerFixture.h"
#include "player/ObjectScaler.h"

namespace {

using Lock = ObjectScaler::LockAxis;

class ObjectScalerTest : public PlayerTest {
protected:
    ObjectScaler* MakeScaler(const glm::vec3& position, float yaw, const glm::vec3& scale = glm::vec3(1.0f)) {
        GameObject* go = scene().CreateObject("Sign");
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles({0.0f, yaw, 0.0f});
        go->transform()->SetLocalScale(scale);
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        auto* s = go->AddComponent<ObjectScaler>();
        // Linear easing makes half of the time equal half of the way, which the midpoint check in
        // the table test relies on.
        s->scaleEase = Ease::Linear;
        return s;
    }
};

struct LockCase {
    // Becomes part of the test's name, so it must be unique within the table and made of letters
    // and digits.
    const char* name;
    Lock x, y, z;
    glm::vec3 newScale;
    float yaw;
    glm::vec3 offset;  // expected move of the centre, world
};

class ObjectScalerLockTest : public ObjectScalerTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ObjectScalerLockTest, GrowsTowardTheLockedSide) {
    const LockCase& c = GetParam();
    ObjectScaler* s = MakeScaler({5.0f, 0.0f, 5.0f}, c.yaw);
    Frame();
    Transform* t = s->transform();
    s->ScaleSmooth(c.newScale, c.x, c.y, c.z);
    // The tween takes 0.5 s, so this stops halfway, and the 0.3 s further on runs past its end. A
    // centre that jumped at the start or the end would fail the midpoint check.
    RunFor(0.25f);
    const glm::vec3 half = t->position();
    RunFor(0.3f);
    EXPECT_NEAR(glm::distance(t->localScale(), c.newScale), 0.0f, 1e-5f);
    const glm::vec3 moved = t->position() - glm::vec3(5.0f, 0.0f, 5.0f);
    EXPECT_NEAR(moved.x, c.offset.x, 1e-4f);
    EXPECT_NEAR(moved.y, c.offset.y, 1e-4f);
    EXPECT_NEAR(moved.z, c.offset.z, 1e-4f);
    EXPECT_NEAR(glm::distance(half - glm::vec3(5.0f, 0.0f, 5.0f), c.offset * 0.5f), 0.0f, 0.02f);  // eased along

    s->RevertSmooth();
    RunFor(0.55f);
    EXPECT_NEAR(glm::distance(t->localScale(), glm::vec3(1.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(t->position(), glm::vec3(5.0f, 0.0f, 5.0f)), 0.0f, 1e-5f);
}

// The centre moves by half of the size change on a locked axis: growing from 1 to 3 moves it (3 -
// 1) / 2 = 1, and shrinking from 1 to 0.5 moves it 0.25 the other way. At a yaw of 90 degrees the
// object's own right points along world -Z, hence the offset of -0.5 in z. A lock value that does
// not belong to its axis counts as no lock.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjectScalerLockTest,
    ::testing::Values(LockCase{"Right", Lock::Right, Lock::None, Lock::None, {2, 1, 1}, 0, {0.5f, 0, 0}},
                      LockCase{"Left", Lock::Left, Lock::None, Lock::None, {2, 1, 1}, 0, {-0.5f, 0, 0}},
                      LockCase{"Top", Lock::None, Lock::Top, Lock::None, {1, 3, 1}, 0, {0, 1.0f, 0}},
                      LockCase{"Bottom", Lock::None, Lock::Bottom, Lock::None, {1, 3, 1}, 0, {0, -1.0f, 0}},
                      LockCase{"Front", Lock::None, Lock::None, Lock::Front, {1, 1, 1.5f}, 0, {0, 0, 0.25f}},
                      LockCase{"Back", Lock::None, Lock::None, Lock::Back, {1, 1, 1.5f}, 0, {0, 0, -0.25f}},
                      LockCase{"NoLockStaysCentred", Lock::None, Lock::None, Lock::None, {2, 2, 2}, 0, {0, 0, 0}},
                      LockCase{"LockOnTheWrongAxisIgnored", Lock::Top, Lock::Right, Lock::Left, {2, 2, 2}, 0, {0, 0, 0}},
                      LockCase{"ShrinkingMovesBack", Lock::Right, Lock::None, Lock::None, {0.5f, 1, 1}, 0, {-0.25f, 0, 0}},
                      LockCase{"TurnedObjectUsesItsOwnRight", Lock::Right, Lock::None, Lock::None, {2, 1, 1}, 90,
                               {0, 0, -0.5f}},
                      LockCase{"TwoAxes", Lock::Right, Lock::Top, Lock::None, {2, 2, 1}, 0, {0.5f, 0.5f, 0}}),
    [](const ::testing::TestParamInfo<LockCase>& i) { return i.param.name; });

TEST_F(ObjectScalerTest, LeftEdgeStaysWhileThePlayerIsInside) {
    MakeWorld();
    ObjectScaler* s = MakeScaler({3.0f, 0.5f, 0.0f}, 0.0f);
    s->lockX = Lock::Right;
    Frame();
    Transform* t = s->transform();
    // With the centre at 3 and a width of 1, the left edge is at 2.5. At width 2 the centre has to
    // be at 3.5 to keep it there, since 3.5 - 1 = 2.5.
    const float leftEdge = t->position().x - 0.5f * t->localScale().x;
    player->transform()->SetPosition({3.0f, 0.0f, 0.0f});
    // The trigger is only noticed in a later physics step, so the test waits for the growth to
    // begin before it times the rest.
    ASSERT_TRUE(RunUntil([&] { return t->localScale().x > 1.01f; }, 0.5f));
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(t->localScale().x, 2.0f);
    EXPECT_NEAR(t->position().x - 0.5f * t->localScale().x, leftEdge, 1e-5f);

    player->transform()->SetPosition({-5.0f, 0.0f, 0.0f});
    RunFor(0.7f);
    EXPECT_FLOAT_EQ(t->localScale().x, 1.0f);
    EXPECT_NEAR(t->position().x, 3.0f, 1e-5f);
}

TEST_F(ObjectScalerTest, RestScaleCanBeSetInsteadOfTakenAndOtherTargetsScale) {
    MakeWorld();
    ObjectScaler* s = MakeScaler({3.0f, 0.0f, 0.0f}, 0.0f, {1, 1, 1});
    GameObject* pad = scene().CreateObject("Pad");
    pad->transform()->SetPosition({8.0f, 0.0f, 0.0f});
    s->targetTransform = pad->transform();
    // The rest scale then comes from the localScale field, 1.3, and not from the transform. These
    // fields are filled in before the first frame, when the scaler picks up its rest scale.
    s->bCanUseLocalScale = true;
    s->localScale = {1.3f, 1.3f, 1.3f};
    s->targetScale = {1.6f, 1.6f, 1.6f};
    Frame();
    EXPECT_EQ(s->restScale(), glm::vec3(1.3f));
    s->ScleSmooth();
    RunFor(0.55f);
    EXPECT_NEAR(pad->transform()->localScale().x, 1.6f, 1e-5f);
    s->RevertSmooth();
    RunFor(0.55f);
    // The pad began at scale 1 but reverts to 1.3, because the revert goes to the configured rest
    // scale and not to the scale the pad had before.
    EXPECT_NEAR(pad->transform()->localScale().x, 1.3f, 1e-5f);
    EXPECT_NEAR(s->transform()->localScale().x, 1.0f, 1e-6f);  // the zone itself is untouched
}

TEST_F(ObjectScalerTest, LeavingMidwayTurnsBackFromWhereItIs) {
    MakeWorld();
    ObjectScaler* s = MakeScaler({0.0f, 0.0f, 0.0f}, 0.0f);
    s->lockX = Lock::Right;
    Frame();
    Transform* t = s->transform();
    s->ScaleSmooth({3, 1, 1}, Lock::Right, Lock::None, Lock::None);
    RunFor(0.25f);
    // Called while the growth is still under way. The end must be the original scale and position;
    // a revert that assumed the full growth had been reached would leave the centre off its
    // starting point.
    s->RevertSmooth();
    RunFor(0.55f);
    EXPECT_NEAR(t->localScale().x, 1.0f, 1e-5f);
    EXPECT_NEAR(t->position().x, 0.0f, 1e-5f);
}

}  // namespace
