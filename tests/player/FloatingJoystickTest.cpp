/*
 * Plays a finger on the floating joystick through simulated pointer events and checks what the
 * stick shows, what it reports and what it does to player control. A press places and shows the
 * background, a drag sets the deflection, and a lift, a reset or hiding the panel returns
 * everything to rest. The tests count hold-off events to see that one hold ends with a single
 * announcement, whichever way it ends.
 */
#include <gtest/gtest.h>

#include "PlayerControllerFixture.h"

namespace {

class FloatingJoystickTest : public PlayerTest {
protected:
    int holdOffs = 0;
    EventToken token = 0;
    void SetUp() override {
        PlayerTest::SetUp();
        // The event is static and outlives the fixture, while the handler captures this. The token
        // is kept so that TearDown can remove the handler before the object is gone.
        token = FloatingJoystick::OnHoldOff.Add([this] { ++holdOffs; });
    }
    void TearDown() override {
        FloatingJoystick::OnHoldOff.Remove(token);
        PlayerTest::TearDown();
    }
    GameObject* background() const { return stick->background->gameObject(); }
};

TEST_F(FloatingJoystickTest, AppearsUnderTheThumbAndHidesWhenLifted) {
    MakeWorld();
    EXPECT_FALSE(background()->activeSelf());
    EXPECT_FALSE(stick->bIsOnHold);

    PointerInput::Down(kFinger, {500.0f, 200.0f});
    EXPECT_TRUE(stick->bIsOnHold);
    EXPECT_TRUE(background()->activeSelf());
    glm::vec2 centre;
    ASSERT_TRUE(stick->background->GetScreenCenter(centre));
    EXPECT_NEAR(centre.x, 500.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 200.0f, 1e-3f);
    PointerInput::Move(kFinger, {500.0f, 250.0f});
    // The thumb moved 50 pixels up and the background radius is 100, so the deflection is 50 / 100
    // = 0.5.
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-4f);

    PointerInput::Up(kFinger, {500.0f, 250.0f});
    EXPECT_FALSE(stick->bIsOnHold);
    EXPECT_FALSE(background()->activeSelf());
    EXPECT_EQ(holdOffs, 1);
    EXPECT_FLOAT_EQ(stick->Vertical(), 0.0f);
    EXPECT_EQ(stick->handle->anchoredPosition, glm::vec2(0.0f));
}

TEST_F(FloatingJoystickTest, TouchGivesPausedControlBack) {
    MakeWorld();
    // Passing false pauses the player but leaves the panel active, so the stick can still receive
    // the touch that follows.
    hub->PausePlayerControl(false);  // a till or a tutorial: the stick stays out
    ASSERT_FALSE(player->enabled());
    PointerInput::Down(kFinger, kThumb);
    EXPECT_TRUE(player->enabled());
    PointerInput::Move(kFinger, kThumb + glm::vec2(0.0f, kStickRadius));
    Step(3);
    EXPECT_TRUE(player->IsMoving());
}

TEST_F(FloatingJoystickTest, ResetLetsGoAndAnnouncesIt) {
    MakeWorld();
    Thumb(0.6f, 0.0f);
    ASSERT_TRUE(stick->bIsOnHold);
    stick->ResetJoystick();
    EXPECT_FALSE(stick->bIsOnHold);
    EXPECT_FALSE(stick->isHeld());
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.0f);
    EXPECT_EQ(stick->handle->anchoredPosition, glm::vec2(0.0f));
    EXPECT_FALSE(background()->activeSelf());
    EXPECT_EQ(holdOffs, 1);
    // The finger that was down no longer drives the stick.
    PointerInput::Move(kFinger, kThumb + glm::vec2(kStickRadius, 0.0f));
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.0f);
    PointerInput::Up(kFinger, kThumb);
    // The hold already ended with the reset, so lifting the finger afterwards must not announce it
    // a second time.
    EXPECT_EQ(holdOffs, 1);
}

TEST_F(FloatingJoystickTest, PausingWithTheJoystickHidesAndResetsIt) {
    MakeWorld();
    Thumb(0.0f, 1.0f);
    hub->PausePlayerControl(true);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(stick->bIsOnHold);
    EXPECT_EQ(holdOffs, 1);
    // A touch while the stick is hidden does not reach it.
    PointerInput::Up(kFinger, kThumb);
    PointerInput::Down(kFinger, kThumb);
    // Unlike a pause that leaves the stick out, this one cannot be ended by a touch; control
    // returns only with the resume call below.
    EXPECT_FALSE(player->enabled());
    PointerInput::Up(kFinger, kThumb);
    hub->ResumePlayerControl(true);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(player->enabled());

    // Hidden some other way while held: it lets go too.
    Thumb(0.0f, 1.0f);
    ASSERT_TRUE(stick->bIsOnHold);
    // Switches the panel off directly, without the hub, so the stick has to notice by itself that
    // it was hidden during a hold.
    panel->SetActive(false);
    EXPECT_FALSE(stick->bIsOnHold);
    EXPECT_FLOAT_EQ(stick->Vertical(), 0.0f);
}

}  // namespace
