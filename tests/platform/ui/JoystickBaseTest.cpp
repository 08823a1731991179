/*
 * Drives an on-screen stick with numbered pointers and checks its axes, the place of its handle
 * and which presses it accepts. A probe subclass logs the virtual calls before handing them to the
 * base class, so the tests can see what reached the stick as well as what it computed. The stick
 * follows one pointer from press to release, and its axes are the thumb's offset from the
 * background's centre divided by the 100-unit radius. MakeStick runs one frame so that the stick
 * has started before the first press.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/JoystickBase.h"
#include "ui/PointerInput.h"

namespace {

// A stick the way the game extends it: records the calls and passes them on.
class ProbeStick : public JoystickBase {
public:
    std::vector<std::string> calls;
    // The override has to call the base, which does the real work. Without that call the log would
    // fill up but the stick would not be held or move.
    void OnPointerDown(const PointerEventData& e) override {
        calls.push_back("down");
        JoystickBase::OnPointerDown(e);
    }
    void OnDrag(const PointerEventData& e) override {
        calls.push_back("drag");
        JoystickBase::OnDrag(e);
    }
    void OnPointerUp(const PointerEventData& e) override {
        calls.push_back("up");
        JoystickBase::OnPointerUp(e);
    }
};

class JoystickBaseTest : public UiTest {
protected:
    // A full-screen stick with a 200 x 200 background (radius 100) and an 80 x 80 handle.
    ProbeStick* MakeStick() {
        canvas = MakeCanvas("Canvas", 0);
        GameObject* go = scene().CreateObject("Joystick", canvas->transform());
        go->AddComponent<RectTransform>()->Stretch();
        auto* stick = go->AddComponent<ProbeStick>();
        GameObject* bg = scene().CreateObject("Background", go->transform());
        auto* bgRt = bg->AddComponent<RectTransform>();
        // With both anchors in the lower-left corner, anchoredPosition is measured from there, so
        // the background starts centred on (150, 150).
        bgRt->anchorMin = bgRt->anchorMax = {0, 0};
        bgRt->sizeDelta = {200, 200};
        bgRt->anchoredPosition = {150, 150};
        // The pictures are kept out of pointer hits, so they do not count as UI lying under the
        // thumb.
        bg->AddComponent<Image>()->raycastTarget = false;
        GameObject* handle = scene().CreateObject("Handle", bg->transform());
        auto* hRt = handle->AddComponent<RectTransform>();
        hRt->sizeDelta = {80, 80};
        handle->AddComponent<Image>()->raycastTarget = false;
        stick->background = bgRt;
        stick->handle = hRt;
        // The background must be assigned before this frame, because Start acts on it.
        Frame();  // Start hides the floating background
        return stick;
    }
    // Kept so that tests can add a button or an area beside the stick. It is null until MakeStick
    // runs.
    Canvas* canvas = nullptr;
};

TEST_F(JoystickBaseTest, ThumbDragGivesClampedAxesAndReleaseZeroesThem) {
    ProbeStick* j = MakeStick();
    GameObject* bg = j->background->gameObject();
    EXPECT_FALSE(bg->activeSelf());

    PointerInput::Down(7, {300, 400});
    EXPECT_TRUE(j->isHeld());
    EXPECT_TRUE(bg->activeSelf());
    glm::vec2 c;
    ASSERT_TRUE(j->background->GetScreenCenter(c));
    EXPECT_NEAR(c.x, 300.0f, 1e-3f);  // the background jumped under the thumb
    EXPECT_NEAR(c.y, 400.0f, 1e-3f);
    EXPECT_FLOAT_EQ(j->Horizontal(), 0.0f);

    // The thumb is 50 right of the centre at (300, 400), and 50 / 100 gives 0.5.
    PointerInput::Move(7, {350, 400});
    EXPECT_NEAR(j->Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(j->Vertical(), 0.0f, 1e-4f);
    EXPECT_NEAR(j->handle->anchoredPosition.x, 50.0f, 1e-3f);

    PointerInput::Move(7, {300, 700});  // far above: clamped to the rim
    EXPECT_NEAR(j->Vertical(), 1.0f, 1e-4f);
    EXPECT_NEAR(j->handle->anchoredPosition.y, 100.0f, 1e-3f);
    // The offset is (-300, -300). Clamping works on the length and not on each axis, so both come
    // out at -0.707 instead of -1.
    PointerInput::Move(7, {0, 100});
    EXPECT_NEAR(glm::length(j->Direction()), 1.0f, 1e-4f);
    EXPECT_NEAR(j->Horizontal(), -0.70710678f, 1e-4f);
    EXPECT_NEAR(j->Vertical(), -0.70710678f, 1e-4f);

    // handleRange scales how far the handle travels and leaves the axes alone: at full deflection
    // the axis reads 1 while the handle sits at 1 * 100 * 0.5 = 50.
    j->handleRange = 0.5f;
    PointerInput::Move(7, {400, 400});
    EXPECT_NEAR(j->Horizontal(), 1.0f, 1e-4f);
    EXPECT_NEAR(j->handle->anchoredPosition.x, 50.0f, 1e-3f);

    PointerInput::Up(7, {400, 400});
    EXPECT_FALSE(j->isHeld());
    EXPECT_EQ(j->Direction(), glm::vec2(0.0f));
    EXPECT_EQ(j->handle->anchoredPosition, glm::vec2(0.0f));
    EXPECT_FALSE(bg->activeSelf());
    // Four moves were sent but five drags are expected, because the press itself also counts as a
    // drag. That is how the fixed stick further down reads 0.5 from a press alone.
    EXPECT_EQ(j->calls, (std::vector<std::string>{"down", "drag", "drag", "drag", "drag", "drag", "up"}));
}

TEST_F(JoystickBaseTest, DeadZoneAndSecondFingersAreIgnored) {
    ProbeStick* j = MakeStick();
    // An offset of 20 gives 0.2, inside the dead zone, and reads as zero. An offset of 40 gives
    // 0.4 and is reported unchanged, not rescaled from the edge of the zone.
    j->deadZone = 0.3f;
    PointerInput::Down(1, {300, 400});
    PointerInput::Move(1, {320, 400});
    EXPECT_EQ(j->Direction(), glm::vec2(0.0f));
    PointerInput::Move(1, {340, 400});
    EXPECT_NEAR(j->Horizontal(), 0.4f, 1e-4f);

    PointerInput::Down(2, {600, 900});  // a second thumb does not steal the stick
    PointerInput::Move(2, {700, 900});
    EXPECT_NEAR(j->Horizontal(), 0.4f, 1e-4f);
    // Lifting the second finger must not release a stick that is held by the first.
    PointerInput::Up(2, {700, 900});
    EXPECT_TRUE(j->isHeld());
    EXPECT_NEAR(j->Horizontal(), 0.4f, 1e-4f);
}

TEST_F(JoystickBaseTest, UiTakesPointersFirst) {
    ProbeStick* j = MakeStick();
    int clicks = 0;
    MakeButton(canvas->transform(), "Pause", {0, 0}, {120, 120}, &clicks);
    PointerInput::Down(1, {60, 60});
    EXPECT_FALSE(j->isHeld());
    // The pointer belongs to the button that took the press, even while it is over the stick's
    // part of the screen. It comes back to (60, 60) before it is released, so the button still
    // counts a click.
    PointerInput::Move(1, {300, 300});
    EXPECT_EQ(j->Direction(), glm::vec2(0.0f));
    PointerInput::Up(1, {60, 60});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(j->calls.empty());
}

TEST_F(JoystickBaseTest, ResetInputLetsGoUntilTheNextPress) {
    ProbeStick* j = MakeStick();
    PointerInput::Down(1, {300, 400});
    PointerInput::Move(1, {400, 400});
    ASSERT_NEAR(j->Horizontal(), 1.0f, 1e-4f);
    // The finger is still down here. The reset has to forget its number, or the next Move would
    // bring the axes back.
    j->ResetInput();
    EXPECT_FALSE(j->isHeld());
    EXPECT_EQ(j->Direction(), glm::vec2(0.0f));
    PointerInput::Move(1, {350, 400});  // the old finger no longer drives it
    EXPECT_EQ(j->Direction(), glm::vec2(0.0f));
    PointerInput::Up(1, {350, 400});
    PointerInput::Down(2, {500, 500});
    PointerInput::Move(2, {500, 550});
    EXPECT_NEAR(j->Vertical(), 0.5f, 1e-4f);

    // Disabling the stick zeroes it and stops it taking pointers.
    j->SetEnabled(false);
    EXPECT_EQ(j->Direction(), glm::vec2(0.0f));
    PointerInput::Up(2, {500, 550});
    PointerInput::Down(3, {300, 300});
    EXPECT_FALSE(j->isHeld());
}

TEST_F(JoystickBaseTest, AreaLimitsWherePressesStartAndFixedSticksStayPut) {
    ProbeStick* j = MakeStick();
    RectTransform* left = MakeRect(canvas->transform(), "LeftHalf", {0, 0}, {300, 2000});
    // The area spans x from 0 to 300, so a press at x = 500 is refused and one at x = 200 is
    // taken.
    j->area = left;
    PointerInput::Down(1, {500, 400});
    EXPECT_FALSE(j->isHeld());
    PointerInput::Up(1, {500, 400});
    PointerInput::Down(1, {200, 400});
    EXPECT_TRUE(j->isHeld());
    PointerInput::Up(1, {200, 400});

    j->area = nullptr;
    j->floating = false;
    // The stick was floating when it started, and its last release hid the background again, so a
    // fixed stick needs it switched on by hand. Its position is set again below because the press
    // at (200, 400) had moved it.
    j->background->gameObject()->SetActive(true);
    j->background->anchoredPosition = {150, 150};  // its centred pivot: the centre is at (150, 150)
    // The background stays where it is, so the press is already 50 off centre and gives 50 / 100 =
    // 0.5 without a move.
    PointerInput::Down(1, {200, 150});
    EXPECT_NEAR(j->Horizontal(), 0.5f, 1e-4f);
    glm::vec2 c;
    ASSERT_TRUE(j->background->GetScreenCenter(c));
    EXPECT_NEAR(c.x, 150.0f, 1e-3f);  // did not move to the thumb
    PointerInput::Up(1, {200, 150});
    EXPECT_TRUE(j->background->gameObject()->activeSelf());
}

}  // namespace
