/*
 * Drives a player with a simulated joystick thumb and checks the physics body, the model's
 * rotation and the animator. A test builds its world, sets the stick with Thumb or Lift, lets time
 * pass with Step, Frame or RunFor, and then reads the outcome, so input is set before the steps
 * that should react to it. The two carrying flags are static members of PlayerController and
 * belong to no single player. The last test builds the character from its template instead of
 * using MakeWorld.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PlayerControllerFixture.h"
#include "core/SmoothCounter.h"
#include "items/ItemBatchHandler.h"
#include "items/Items.h"
#include "log/Log.h"
#include "scene/SceneLoader.h"

namespace {

class PlayerControllerTest : public PlayerTest {};

// The dead zone filters movement, not input: horizontal and vertical still report the raw stick
// while the desired velocity is exactly zero. Both axes are below 0.1 here, though the whole
// deflection has a length of about 0.103.
TEST_F(PlayerControllerTest, SmallDeflectionInsideTheDeadZoneDoesNotMove) {
    MakeWorld();
    Step(5);
    const glm::vec3 before = player->transform()->position();
    Thumb(0.05f, 0.09f);
    Step(10);
    EXPECT_NEAR(player->horizontal, 0.05f, 1e-4f);
    EXPECT_NEAR(player->vertical, 0.09f, 1e-4f);
    EXPECT_EQ(player->desiredVelocity, glm::vec3(0.0f));
    EXPECT_FALSE(player->IsMoving());
    EXPECT_LT(glm::length(Flat(body->velocity())), 1e-4f);
    EXPECT_LT(glm::length(Flat(player->transform()->position() - before)), 1e-4f);
}

// One table row: a stick position, the turn applied to it and the movement that must come out. The
// length of direction carries the deflection, so speed is 5 times that length: 0.5 gives 2.5 and
// 0.3 gives 1.5.
struct DirectionCase {
    const char* name;
    glm::vec2 stick;
    float customAngle;
    glm::vec3 direction;  // expected world direction (length = deflection, at most 1)
    float speed;
};

class PlayerDirectionTest : public PlayerTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(PlayerDirectionTest, StickGivesDirectionAndSpeed) {
    const DirectionCase& c = GetParam();
    MakeWorld();
    player->playerControllerData.customAngle = c.customAngle;
    Step(5);
    const glm::vec3 start = player->transform()->position();
    Thumb(c.stick.x, c.stick.y);
    const int steps = 25;  // half a second
    Step(steps);

    EXPECT_NEAR(player->movementDirection.x, c.direction.x, 1e-3f);
    EXPECT_NEAR(player->movementDirection.y, 0.0f, 1e-6f);
    EXPECT_NEAR(player->movementDirection.z, c.direction.z, 1e-3f);
    EXPECT_NEAR(glm::length(player->desiredVelocity), c.speed, 1e-3f);
    EXPECT_TRUE(player->IsMoving());
    const glm::vec3 moved = Flat(player->transform()->position() - start);
    // Assumes full speed from the first step, with no ramp-up. For UpTurnedToTheCamera that is
    // 0.7071 * 5 * 0.02 s * 25 steps, about 1.768 on both x and z.
    const glm::vec3 expected = Flat(c.direction) * 5.0f * Time::kFixedDeltaTime * static_cast<float>(steps);
    EXPECT_NEAR(moved.x, expected.x, 1e-3f);
    EXPECT_NEAR(moved.z, expected.z, 1e-3f);

    Frame();  // the frame's animation choice
    EXPECT_EQ(animator->GetCurrentStateName(Animator::kBaseLayer), "Move");
    // The animator gets the deflection, capped at 1, and not the speed: half deflection gives 0.5
    // while the player moves at 2.5.
    EXPECT_NEAR(animator->GetFloat("Velocity"), glm::length(c.stick) > 1.0f ? 1.0f : glm::length(c.stick), 1e-3f);
}

// A turn of 45 degrees maps stick (x, y) to world x = 0.7071 * (x + y) and z = 0.7071 * (y - x).
// Up becomes (0.7071, 0.7071), half right (0.3536, -0.3536) and the diagonal pure x. The lambda
// turns the row's name into part of the test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerDirectionTest,
    ::testing::Values(DirectionCase{"UpTurnedToTheCamera", {0.0f, 1.0f}, 45.0f, {0.70710678f, 0.0f, 0.70710678f}, 5.0f},
                      DirectionCase{"HalfRightIsHalfSpeed", {0.5f, 0.0f}, 45.0f, {0.35355339f, 0.0f, -0.35355339f}, 2.5f},
                      DirectionCase{"DiagonalIsCappedAtFullSpeed", {0.70710678f, 0.70710678f}, 45.0f, {1.0f, 0.0f, 0.0f}, 5.0f},
                      DirectionCase{"DownWithoutTurn", {0.0f, -1.0f}, 0.0f, {0.0f, 0.0f, -1.0f}, 5.0f},
                      DirectionCase{"LeftWithoutTurn", {-0.3f, 0.0f}, 0.0f, {-0.3f, 0.0f, 0.0f}, 1.5f}),
    [](const ::testing::TestParamInfo<DirectionCase>& i) { return i.param.name; });

// The turn speed is twice rotationRate, and a step does not overshoot the target. Facing right is
// a 90 degree turn: four steps of 21.6 degrees reach 86.4, and the fifth, which could go on to
// 108, ends at 90.
TEST_F(PlayerControllerTest, TurnIsCappedAtTwiceTheRotationRate) {
    MakeWorld();
    player->playerControllerData.customAngle = 0.0f;
    Step(2);
    ASSERT_NEAR(Yaw(model->rotation()), 0.0f, 1e-3f);
    Thumb(1.0f, 0.0f);  // world right: a quarter turn
    Step(1);
    EXPECT_NEAR(Yaw(model->rotation()), 21.6f, 1e-2f);  // 1080 degrees/s over 0.02 s
    Step(3);
    EXPECT_NEAR(Yaw(model->rotation()), 86.4f, 1e-2f);
    Step(1);
    EXPECT_NEAR(Yaw(model->rotation()), 90.0f, 1e-3f);  // reached: exactly the target
    EXPECT_NEAR(glm::length(model->up() - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);  // yaw only
    EXPECT_NEAR(glm::dot(player->playerControllerData.updatedRotation, model->rotation()), 1.0f, 1e-6f);

    player->playerControllerData.rotationRate = 90.0f;  // 180 degrees/s
    Thumb(0.0f, -1.0f);
    // Down lies at 180 degrees; at 180 degrees/s one step adds 3.6 to the 90 already reached.
    Step(1);
    EXPECT_NEAR(Yaw(model->rotation()), 93.6f, 1e-2f);
}

TEST_F(PlayerControllerTest, PushingUpWalksTowardTheTopOfTheScreen) {
    MakeWorld();
    Step(5);
    struct Case {
        glm::vec2 stick;
        glm::vec2 screen;  // expected screen direction
    };
    for (const Case& c : {Case{{0, 1}, {0, 1}}, Case{{1, 0}, {1, 0}}, Case{{0, -1}, {0, -1}}, Case{{-1, 0}, {-1, 0}}}) {
        const glm::vec3 start = player->transform()->position();
        Thumb(c.stick.x, c.stick.y);
        Step(20);
        const glm::vec3 end = player->transform()->position();
        Lift();
        Step(1);
        // Both points seen by the camera where it is now (it rides along with the player).
        const glm::vec3 a = camera->WorldToScreenPoint(start);
        const glm::vec3 b = camera->WorldToScreenPoint(end);
        // Normalising removes the distance walked, so the dot product below is the cosine of the
        // error: above 0.99 allows about 8 degrees.
        const glm::vec2 onScreen = glm::normalize(glm::vec2(b - a));
        EXPECT_GT(glm::dot(onScreen, c.screen), 0.99f) << "stick " << c.stick.x << "," << c.stick.y;
    }
}

TEST_F(PlayerControllerTest, ReleasingStopsAtTheNextStepAndIdlesAtTheNextFrame) {
    MakeWorld();
    Thumb(0.0f, 1.0f);
    Step(10);
    ASSERT_TRUE(player->IsMoving());
    ASSERT_EQ(animator->GetCurrentStateName(Animator::kBaseLayer), "Move");
    Lift();
    Step(1);
    EXPECT_FALSE(player->IsMoving());
    EXPECT_EQ(player->desiredVelocity, glm::vec3(0.0f));
    EXPECT_LT(glm::length(Flat(body->velocity())), 1e-4f);
    EXPECT_EQ(animator->GetCurrentStateName(Animator::kBaseLayer), "Idle");
    const glm::vec3 stopped = player->transform()->position();
    Step(10);
    EXPECT_LT(glm::length(Flat(player->transform()->position() - stopped)), 1e-4f);
}

// Pausing disables the player component and hides the joystick panel, so its state is not
// recomputed. IsMoving keeps saying true although the body stands still; code that asks during a
// pause gets the last step's answer.
TEST_F(PlayerControllerTest, PausedControlKeepsTheLastStepUntilResumed) {
    MakeWorld();
    Thumb(0.0f, 1.0f);
    Step(5);
    ASSERT_TRUE(player->IsMoving());
    hub->PausePlayerControl(true);
    EXPECT_FALSE(player->enabled());
    EXPECT_FALSE(panel->activeSelf());
    const glm::vec3 paused = player->transform()->position();
    Step(10);
    EXPECT_TRUE(player->IsMoving());  // the last step's state
    EXPECT_LT(glm::length(Flat(player->transform()->position() - paused)), 1e-4f);

    // The test never lifted the thumb, so a joystick that kept its value across the pause would
    // set the player walking again.
    hub->ResumePlayerControl(true);
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(panel->activeSelf());
    Step(1);
    EXPECT_FALSE(player->IsMoving());  // the reset joystick gives no input
}

// The carrying flag follows the item list: one frame after the first item arrives it is true, and
// one frame after the list is emptied it is false. The upper-body layer weight trails behind,
// easing in or out over the following frames.
TEST_F(PlayerControllerTest, CarryPoseBlendsInWithTheFirstItemAndOutAfterTheLast) {
    MakeWorld();
    GameObject* stackGo = scene().CreateObject("CarryStack", player->transform());
    auto* stack = stackGo->AddComponent<ItemBatchHandler>();
    stack->itemStackerSetting.maxCapacity = 4;
    player->itemBatchHandler = stack;
    Frame();
    EXPECT_FALSE(PlayerController::bIsCarrying);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(Animator::kUpperBodyLayer), 0.0f);

    Items* good = scene().CreateObject("Apple")->AddComponent<Items>();
    stack->itemStackerSetting.currentItems.emplace_back(good);
    Frame();
    EXPECT_TRUE(PlayerController::bIsCarrying);
    EXPECT_EQ(animator->GetCurrentStateName(Animator::kUpperBodyLayer), "Carry");
    std::vector<float> weights;
    for (int i = 0; i < 120; ++i) {
        // Recorded before the frame runs, so weights[0] is the value after the first carrying
        // frame and weights[30] the one 30 frames later.
        weights.push_back(animator->GetLayerWeight(Animator::kUpperBodyLayer));
        Frame();
    }
    for (std::size_t i = 1; i < weights.size(); ++i) EXPECT_GE(weights[i], weights[i - 1]);
    EXPECT_GT(weights[0], 0.0f);
    EXPECT_LT(weights[0], 0.1f);          // no jump: it blends
    EXPECT_GT(weights[30], 0.5f);         // mostly in after half a second
    EXPECT_GT(animator->GetLayerWeight(Animator::kUpperBodyLayer), 0.95f);

    stack->itemStackerSetting.currentItems.clear();
    Frame();
    EXPECT_FALSE(PlayerController::bIsCarrying);
    const float full = animator->GetLayerWeight(Animator::kUpperBodyLayer);
    EXPECT_GT(full, 0.9f);
    RunFor(2.0f);
    EXPECT_LT(animator->GetLayerWeight(Animator::kUpperBodyLayer), 0.05f);

    // Pushing a trolley: the trolley owns the upper body, carrying changes nothing.
    PlayerController::bIsCarryingTrolly = true;
    stack->itemStackerSetting.currentItems.emplace_back(good);
    // The layer may still be fading out from the part above, so the weight is compared with its
    // own earlier value and not with zero: it may sink but must not rise.
    const float before = animator->GetLayerWeight(Animator::kUpperBodyLayer);
    RunFor(0.5f);
    EXPECT_FALSE(PlayerController::bIsCarrying);
    EXPECT_LE(animator->GetLayerWeight(Animator::kUpperBodyLayer), before);
}

TEST_F(PlayerControllerTest, MissingAnimationControllerIsReportedAndWalkingStillWorks) {
    // The capture has to exist before MakeWorld, because the first error is logged while the world
    // is built.
    Log::Capture log;
    MakeWorld(false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No animation controller found"));
    // Keeps the errors from building the world out of the later count. Half a second is about 30
    // frames, so asking for more than 20 leaves room for timing. Full speed covers 2.5 units in
    // that time, against the 2.0 required.
    const std::size_t first = log.Count(LogLevel::Error);
    const glm::vec3 start = player->transform()->position();
    Thumb(0.0f, 1.0f);
    RunFor(0.5f);
    EXPECT_GT(log.Count(LogLevel::Error), first + 20);  // once per frame
    EXPECT_GT(glm::length(Flat(player->transform()->position() - start)), 2.0f);
}

TEST_F(PlayerControllerTest, BodyIsSimulatedWithGravityAndRestsOnTheFloor) {
    Options o;
    o.start = {0.0f, 2.0f, 0.0f};
    MakeWorld(o);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    RunFor(2.0f);
    EXPECT_NEAR(player->transform()->position().y, 0.0f, 0.05f);
}

TEST_F(PlayerControllerTest, HandIKReachesForTheTrolleyHandlesUntilRemoved) {
    MakeWorld();
    RunFor(0.2f);
    Transform* handL = animator->GetBone(Bone::HandL);
    Transform* handR = animator->GetBone(Bone::HandR);
    ASSERT_TRUE(handL && handR);
    GameObject* left = scene().CreateObject("HandleL");
    GameObject* right = scene().CreateObject("HandleR");
    // The offset puts each handle about 0.18 units from its hand (0.1 up, 0.15 along z). That is
    // far more than the 0.02 tolerance below, so hands left in their animated pose would fail.
    left->transform()->SetPosition(handL->position() + glm::vec3(0.0f, 0.1f, 0.15f));
    right->transform()->SetPosition(handR->position() + glm::vec3(0.0f, 0.1f, 0.15f));

    PlayerController::bIsCarryingTrolly = true;  // as the trolley does when it is taken
    player->SetHandIK(left->transform(), right->transform());
    EXPECT_EQ(player->L_Hand.Get(), left->transform());
    EXPECT_EQ(player->R_Hand.Get(), right->transform());
    RunFor(1.0f);
    EXPECT_EQ(animator->GetCurrentStateName(Animator::kUpperBodyLayer), "Trolly");
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(Animator::kUpperBodyLayer), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(HandSide::Left), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetIKRotationWeight(HandSide::Right), 1.0f);
    EXPECT_LT(glm::distance(handL->position(), left->transform()->position()), 0.02f);
    EXPECT_LT(glm::distance(handR->position(), right->transform()->position()), 0.02f);

    // The handles move with the trolley; the hands follow.
    left->transform()->Translate({0.0f, -0.05f, 0.0f});
    // One frame must be enough: the handle moved 0.05, more than the tolerance, so a hand that
    // stayed where it was would fail.
    Frame();
    EXPECT_LT(glm::distance(handL->position(), left->transform()->position()), 0.02f);

    // The IK weights drop to zero and the hand target is cleared within the call, before another
    // frame. The layer weight is given 0.6 s to reach zero.
    player->RemoveHandIK();
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(HandSide::Left), 0.0f);
    EXPECT_FLOAT_EQ(animator->GetIKRotationWeight(HandSide::Right), 0.0f);
    EXPECT_FALSE(player->L_Hand);
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(Animator::kUpperBodyLayer), 0.0f);
}

TEST_F(PlayerControllerTest, PlayerTemplateIsAWorkingCharacter) {
    std::vector<std::string> errors;
    GameObject* tpl = SceneLoader::Prefab("Player", &errors);
    ASSERT_NE(tpl, nullptr) << (errors.empty() ? "" : errors.front());

    scene().BeginBatch();
    MakeFloor();
    MakeJoystick();
    GameObject* go = Instantiate(tpl, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    player = go->GetComponent<PlayerController>();
    // The joystick and its panel are not part of the template, so they are wired here, inside the
    // batch and before the first Frame.
    player->playerControllerData.joystick = stick;
    player->playerControllerData.joystickPanel = panel->transform();
    MakeHub();
    scene().EndBatch();
    Frame();

    ASSERT_EQ(hub->playerController(), player);
    EXPECT_TRUE(go->CompareTag("Player"));
    EXPECT_EQ(player->smoothCounter.Get(), go->GetComponent<SmoothCounter>());
    ASSERT_TRUE(player->animationController);
    ASSERT_TRUE(player->itemBatchHandler);
    EXPECT_EQ(player->itemBatchHandler->playerController.Get(), player);
    // With fewer slots than maxCapacity, a full stack would hold items without a place.
    EXPECT_GE(player->itemBatchHandler->slotCount(), player->itemBatchHandler->itemStackerSetting.maxCapacity);
    EXPECT_EQ(player->playerControllerData.rotaingObj.Get(), go->transform()->Find("Model"));
    EXPECT_FALSE(player->sweeper->activeSelf());
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->transform()->IsChildOf(hub->cameraController()->transform()));
    // The camera rig hangs from the player's root, while the part that turns is the child named
    // Model. The camera follows the position, and turning the model does not swing the view.
    EXPECT_EQ(hub->cameraController()->transform()->parent(), go->transform());

    // It stands on the floor, walks toward the top of the screen and turns that way.
    RunFor(0.5f);
    const glm::vec3 start = go->transform()->position();
    EXPECT_NEAR(start.y, 0.0f, 0.05f);
    Thumb(0.0f, 1.0f);
    RunFor(1.0f);
    Lift();
    Step(1);
    const glm::vec3 moved = Flat(go->transform()->position() - start);
    EXPECT_NEAR(glm::length(moved), 5.0f, 0.2f);
    const glm::vec3 a = cam->WorldToScreenPoint(start);
    const glm::vec3 b = cam->WorldToScreenPoint(go->transform()->position());
    EXPECT_GT(glm::normalize(glm::vec2(b - a)).y, 0.99f);
    EXPECT_GT(glm::dot(player->playerControllerData.rotaingObj->forward(), glm::normalize(moved)), 0.999f);
    EXPECT_EQ(player->animationController->GetCurrentAnimationState(), "Idle");
}

}  // namespace
