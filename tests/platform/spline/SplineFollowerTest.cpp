/*
 * Drives a follower along a path by running engine frames and checks its distance, its position
 * and the events raised on reaching either end. The fixture builds one path and one rider, with
 * listeners that count arrivals in ends_ and beginnings_. Tests then change speed, distance or
 * path between runs, so later expectations in a test build on where the earlier run left the
 * rider.
 */
#include <vector>

#include "scene/GameObject.h"
#include "spline/SplineFollower.h"
#include "spline/SplinePath.h"
#include "support/EngineFixture.h"

namespace {

class SplineFollowerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        path_ = scene().CreateObject("Path")->AddComponent<SplinePath>();
        // A straight path of length 4 along +Z makes the distance equal to the z coordinate.
        path_->points = {{0, 0, 0}, {0, 0, 4}};
        follower_ = scene().CreateObject("Rider")->AddComponent<SplineFollower>();
        follower_->spline = path_;
        follower_->followSpeed = 2.0f;
        follower_->onEndReached.Add([this] { ++ends_; });
        follower_->onBeginningReached.Add([this] { ++beginnings_; });
    }
    glm::vec3 Pos() const { return follower_->transform()->position(); }

    SplinePath* path_ = nullptr;
    SplineFollower* follower_ = nullptr;
    int ends_ = 0;
    int beginnings_ = 0;
};

TEST_F(SplineFollowerTest, RaisesTheEndOnceAndTheBeginningWhenRunningBack) {
    RunFor(1.0f);
    EXPECT_NEAR(follower_->distance, 2.0f, 1e-3f);
    EXPECT_LT(glm::distance(Pos(), glm::vec3(0, 0, 2)), 1e-3f);
    EXPECT_EQ(ends_, 0);
    // Three more seconds at speed 2 would give 2 + 6 = 8. The end at 4 is reached after one of
    // them, and the other two show that parking there raises nothing more.
    RunFor(3.0f);
    EXPECT_FLOAT_EQ(follower_->distance, 4.0f) << "clamped at the end";
    EXPECT_LT(glm::distance(Pos(), glm::vec3(0, 0, 4)), 1e-4f);
    EXPECT_EQ(ends_, 1) << "once, not every frame while parked";
    EXPECT_EQ(beginnings_, 0);

    follower_->followSpeed = -2.0f;
    RunFor(1.0f);
    EXPECT_NEAR(follower_->distance, 2.0f, 1e-3f);
    EXPECT_GT(glm::dot(follower_->transform()->forward(), glm::vec3(0, 0, -1)), 0.999f) << "faces its way";
    // Two seconds back from 2 would give -2, so the distance is clamped to 0 and the beginning is
    // raised once.
    RunFor(2.0f);
    EXPECT_FLOAT_EQ(follower_->distance, 0.0f);
    EXPECT_EQ(beginnings_, 1);
    EXPECT_EQ(ends_, 1);

    follower_->followSpeed = 4.0f;
    RunFor(2.0f);
    EXPECT_EQ(ends_, 2) << "armed again after leaving the end";
    EXPECT_EQ(beginnings_, 1);
}

TEST_F(SplineFollowerTest, StartingAtAnEndIsNotAnArrival) {
    follower_->followSpeed = -1.0f;  // at the start already, pointing back
    RunFor(1.0f);
    EXPECT_EQ(beginnings_, 0);
    // Placing the rider at the end by hand must not count as an arrival, even though its speed
    // then pushes against that end.
    follower_->SetDistance(4.0f);
    follower_->followSpeed = 1.0f;
    RunFor(1.0f);
    EXPECT_EQ(ends_, 0) << "placed at the end, never arrived";
    EXPECT_LT(glm::distance(Pos(), glm::vec3(0, 0, 4)), 1e-4f);
}

TEST_F(SplineFollowerTest, FollowFlagAndSetDistance) {
    follower_->follow = false;
    RunFor(1.0f);
    EXPECT_EQ(follower_->distance, 0.0f);
    follower_->SetDistance(3.0f);
    EXPECT_LT(glm::distance(Pos(), glm::vec3(0, 0, 3)), 1e-4f) << "placed at once";
    follower_->SetDistance(9.0f);
    EXPECT_FLOAT_EQ(follower_->distance, 4.0f);
    follower_->SetDistance(-1.0f);
    EXPECT_FLOAT_EQ(follower_->distance, 0.0f);
    EXPECT_EQ(ends_ + beginnings_, 0) << "moving by hand raises nothing";
    follower_->follow = true;
    // Half a second at speed 2 from distance 0 gives 1.
    RunFor(0.5f);
    EXPECT_NEAR(follower_->distance, 1.0f, 1e-3f);
}

TEST_F(SplineFollowerTest, RebuiltShorterPathKeepsTheDistanceClamped) {
    RunFor(1.5f);
    ASSERT_NEAR(follower_->distance, 3.0f, 1e-3f);
    // The rider is at 3 when the path shrinks from length 4 to 1, so its old distance no longer
    // exists on the path.
    path_->points = {{0, 0, 0}, {0, 0, 1}};
    path_->Rebuild();
    EXPECT_FLOAT_EQ(follower_->distance, 1.0f) << "clamped as soon as the path is rebuilt";
    Frame();
    EXPECT_LT(glm::distance(Pos(), glm::vec3(0, 0, 1)), 1e-4f);
}

TEST_F(SplineFollowerTest, LapsOfAClosedPathRaiseOncePerPass) {
    path_->points = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    path_->closed = true;
    const float lap = path_->Length();
    follower_->followSpeed = lap;  // one lap a second
    // Two and a half laps cross the seam twice and stop half a lap in.
    RunFor(2.5f);
    EXPECT_EQ(ends_, 2);
    EXPECT_NEAR(follower_->distance, lap * 0.5f, lap * 0.02f);
    follower_->followSpeed = -lap;
    // One lap back from the middle crosses the seam once and ends in the middle again, this time
    // counting as a beginning.
    RunFor(1.0f);
    EXPECT_EQ(beginnings_, 1);
    EXPECT_EQ(ends_, 2);
}

TEST_F(SplineFollowerTest, DestroyedPathLeavesTheFollowerIdle) {
    RunFor(0.5f);
    const glm::vec3 held = Pos();
    // path_ is a raw pointer and must not be used after this; the follower's own reference tests
    // false instead.
    scene().DestroyImmediate(path_->gameObject());
    RunFor(0.5f);
    EXPECT_EQ(Pos(), held);
    EXPECT_FALSE(follower_->spline);
}

}  // namespace
