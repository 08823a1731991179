/*
 * Follows the camera rig when it is asked through a static event to show a target: it leaves the
 * player, flies out, reports arrival, lingers, flies back and is attached again. Player control
 * and the joystick panel are off for the whole trip, not only for the flight out. The tests run
 * time to just before and just after each expected change, so their waits depend on the move and
 * stay times requested. The last fixture adds a guide arrow and checks how the resting view leans.
 */
#include <gtest/gtest.h>

#include "PlayerControllerFixture.h"
#include "guidance/ArrowIndicator3D.h"

namespace {

class CameraControllerTest : public PlayerTest {
protected:
    // Counts completion callbacks, so a second call for the same request would show up as well.
    int done = 0;
    Transform* Target(const glm::vec3& position) {
        GameObject* go = scene().CreateObject("Target");
        go->transform()->SetPosition(position);
        return go->transform();
    }
    void Request(Transform* target, float moveTime, float stayTime, bool back = true) {
        // The request goes through the event, not to cameraRig directly, so it is heard only while
        // the controller is listening.
        CameraController::OnMoveToTarget.Invoke(target, moveTime, stayTime, back, [this] { ++done; });
    }
    Transform* rig() const { return cameraRig->transform(); }
};

TEST_F(CameraControllerTest, MoveTimeGrowsWithDistance) {
    MakeWorld();
    struct Case {
        float distance, maxDistance, expected;
    };
    // The time is 1 s plus 2 s times distance / maxDistance, held at 3 s: 25 of 50 gives 2, and
    // 120 of 50 gives 3. A maxDistance of 0 gives 1 instead of dividing by zero.
    for (const Case& c : {Case{25, 50, 2}, Case{0, 50, 1}, Case{50, 50, 3}, Case{120, 50, 3}, Case{10, 0, 1}}) {
        cameraRig->maxDistance = c.maxDistance;
        EXPECT_FLOAT_EQ(cameraRig->CalculateMoveTime(rig()->position() + glm::vec3(0, 0, c.distance)), c.expected)
            << c.distance << " of " << c.maxDistance;
    }
}

TEST_F(CameraControllerTest, FliesOutLingersAndComesBackWithControlPausedMeanwhile) {
    MakeWorld();
    Transform* target = Target({25.0f, 0.0f, 0.0f});
    ASSERT_TRUE(hub->IsObjectOffScreen(target));
    // A move time of 0 leaves the controller to work out the time from the distance.
    Request(target, 0.0f, 0.5f);  // 25 units: a 2 s flight

    EXPECT_TRUE(cameraRig->IsCameraBusy());
    // Off the player's transform, the rig flies in world space.
    EXPECT_EQ(rig()->parent(), nullptr);
    EXPECT_FALSE(player->enabled());
    EXPECT_FALSE(panel->activeSelf());

    RunFor(1.9f);
    EXPECT_GT(glm::distance(rig()->position(), target->position()), 0.01f);
    EXPECT_EQ(done, 0);
    RunFor(0.15f);
    EXPECT_LT(glm::distance(rig()->position(), target->position()), 1e-4f);
    // The callback marks arrival at the target, not the return to the player.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(cameraRig->IsCameraBusy());

    // Lingering ends at about 2.5 s and the way back at about 4.5 s. The clock is now at 2.05 +
    // 2.4 = 4.45 s, just before the end, and the next 0.2 s passes it.
    RunFor(0.5f + 1.9f);  // lingering, then most of the way back
    EXPECT_TRUE(cameraRig->IsCameraBusy());
    EXPECT_FALSE(player->enabled());
    RunFor(0.2f);
    EXPECT_FALSE(cameraRig->IsCameraBusy());
    EXPECT_EQ(rig()->parent(), player->transform());
    EXPECT_EQ(rig()->localPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(done, 1);
}

TEST_F(CameraControllerTest, TargetOnScreenCompletesAtOnce) {
    MakeWorld();
    Transform* target = Target({0.5f, 0.0f, 0.5f});
    ASSERT_FALSE(hub->IsObjectOffScreen(target));
    Request(target, 1.0f, 2.0f);
    // The callback has already run inside the request, with no frame in between.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(cameraRig->IsCameraBusy());
    EXPECT_EQ(rig()->parent(), player->transform());
    EXPECT_TRUE(player->enabled());
    // Long enough for a wrongly started flight to show.
    RunFor(3.0f);
    EXPECT_EQ(rig()->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(done, 1);
}

TEST_F(CameraControllerTest, PlayerStandingAtTheTargetGetsTheCameraBackAtOnce) {
    MakeWorld();
    Transform* target = Target({0.0f, 0.0f, 20.0f});
    Request(target, 1.0f, 0.5f);
    // Arrival is at 1.0 s and the stay ends at 1.5 s, so the checks below fall at about 1.4 s and
    // 1.6 s. A normal 1 s flight back would still be under way at the second one.
    RunFor(1.1f);
    ASSERT_EQ(done, 1);
    player->transform()->SetPosition(target->position());  // the player is where the camera is
    RunFor(0.3f);
    EXPECT_TRUE(cameraRig->IsCameraBusy());
    RunFor(0.2f);
    EXPECT_FALSE(cameraRig->IsCameraBusy());
    EXPECT_EQ(rig()->parent(), player->transform());
    EXPECT_EQ(rig()->localPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(player->enabled());
}

TEST_F(CameraControllerTest, GivenMoveTimeIsUsedBothWays) {
    MakeWorld();
    Transform* target = Target({-40.0f, 0.0f, 0.0f});
    const double start = Time::time();
    Request(target, 1.0f, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return done == 1; }, 1.1f));
    EXPECT_NEAR(Time::time() - start, 1.0, 0.02);
    EXPECT_LT(glm::distance(rig()->position(), target->position()), 1e-4f);
    // The way back takes the same 1 s, and there is no stay to add.
    RunFor(1.1f);
    EXPECT_FALSE(cameraRig->IsCameraBusy());
    EXPECT_EQ(rig()->parent(), player->transform());
}

TEST_F(CameraControllerTest, DisabledCameraDoesNotListen) {
    MakeWorld();
    cameraRig->SetEnabled(false);
    Request(Target({25.0f, 0.0f, 0.0f}), 1.0f, 1.0f);
    // With nobody listening the request is dropped: its callback does not run, and it is not kept
    // for later.
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(cameraRig->IsCameraBusy());
    cameraRig->SetEnabled(true);
    Request(Target({25.0f, 0.0f, 0.0f}), 1.0f, 1.0f);
    EXPECT_TRUE(cameraRig->IsCameraBusy());
}

}  // namespace

namespace {

// The hub finds a guide arrow, as in the game scene.
class CameraFramingTest : public CameraControllerTest {
protected:
    ArrowIndicator3D* arrow = nullptr;
    // MakeWorld calls this inside its batch, so the arrow is created together with the hub that
    // looks for it.
    void MakeHub() override {
        arrow = scene().CreateObject("GuideArrow")->AddComponent<ArrowIndicator3D>();
        CameraControllerTest::MakeHub();
    }
};

TEST_F(CameraFramingTest, TheViewLeansTowardsTheShopAndPartWayToTheNextTarget) {
    MakeWorld();
    ASSERT_EQ(hub->arrowIndicator3D(), arrow);
    cameraRig->shopBias = {2.0f, 0.0f, 2.0f};
    cameraRig->targetLean = 0.5f;
    cameraRig->maxLean = 4.0f;
    const glm::vec3 feet = player->transform()->position();
    // The view eases towards its lean, so each check waits 5 s for it to settle.
    RunFor(5.0f);
    EXPECT_LT(glm::distance(rig()->localPosition(), glm::vec3(2, 0, 2)), 0.05f) << "towards the shop";

    struct Case {
        // The expected lean is the bias (2, 0, 2) plus the capped half offset. An offset of 30
        // gives 15, capped to 4, so x is 2 + 4 = 6; a z of -6 gives 2 - 3 = -1. The height of 3 is
        // ignored.
        glm::vec3 offset, lean;
    };
    // Half the way to a near target; a far one is capped at maxLean.
    for (const Case& c : {Case{{4, 0, 0}, {4, 0, 2}}, Case{{30, 0, 0}, {6, 0, 2}}, Case{{0, 3, -6}, {2, 0, -1}}}) {
        Transform* target = Target(feet + c.offset);
        arrow->target = target;
        RunFor(5.0f);
        EXPECT_LT(glm::distance(rig()->localPosition(), c.lean), 0.05f)
            << c.offset.x << "," << c.offset.z << " gave " << rig()->localPosition().x << "," << rig()->localPosition().z;
        // Compared exactly, because height must take no part in the easing.
        EXPECT_EQ(rig()->localPosition().y, 0.0f) << "never up or down";
    }
    arrow->target = nullptr;
    RunFor(5.0f);
    EXPECT_LT(glm::distance(rig()->localPosition(), glm::vec3(2, 0, 2)), 0.05f) << "no target: back to the bias";
}

}  // namespace
