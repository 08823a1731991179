/*
 * Drives taps and raw pointer presses into small canvases and checks who receives them. A press
 * goes to the topmost raycast target under it, by canvas order and then by sibling order, and a
 * press that meets no target goes to the world listener. The fixture counts those world presses,
 * which lets the tests tell a swallowed press from one that fell through. Other cases cover button
 * tint and scale, listener removal, scaled and nested canvases, and pointers cancelled or left
 * without their button in mid-press.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/CanvasGroup.h"
#include "ui/CanvasScaler.h"
#include "ui/PointerInput.h"
#include "ui/Text.h"

namespace {

class UiEventSystemTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        worldToken_ = UiEventSystem::Instance().onWorldPointerDown.Add([this](int, glm::vec2) { ++worldDowns; });
    }
    void TearDown() override {
        // The event system is a shared instance and the listener captures this fixture, so it has
        // to be removed before the fixture is destroyed.
        UiEventSystem::Instance().onWorldPointerDown.Remove(worldToken_);
        UiTest::TearDown();
    }
    int worldDowns = 0;

private:
    EventToken worldToken_ = 0;
};

TEST_F(UiEventSystemTest, TopmostCanvasWinsThenLaterSibling) {
    Canvas* low = MakeCanvas("Low", 1);
    Canvas* high = MakeCanvas("High", 5);
    int lowClicks = 0, highClicks = 0;
    MakeButton(low->transform(), "LowButton", {100, 100}, {200, 100}, &lowClicks);
    MakeButton(high->transform(), "HighButton", {150, 120}, {200, 100}, &highClicks);

    // LowButton covers x 100 to 300 and y 100 to 200, HighButton x 150 to 350 and y 120 to 220, so
    // (200, 150) lies in both while (110, 110) lies in LowButton alone.
    UiEventSystem::Instance().Tap({200, 150});  // inside both
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 0);
    UiEventSystem::Instance().Tap({110, 110});  // only the low one is here
    EXPECT_EQ(lowClicks, 1);

    // Dropping from 5 to 0 puts this canvas under the one with order 1. The next tap must already
    // see the new order.
    high->sortingOrder = 0;
    UiEventSystem::Instance().Tap({200, 150});
    EXPECT_EQ(lowClicks, 2);
    EXPECT_EQ(highClicks, 1);

    // Inside one canvas the element drawn last (the later sibling) is on top.
    int a = 0, b = 0;
    Button* first = MakeButton(low->transform(), "A", {400, 400}, {100, 100}, &a);
    MakeButton(low->transform(), "B", {420, 420}, {100, 100}, &b);
    // A spans 400 to 500 and B 420 to 520 on both axes, so both contain this point. Sending the
    // press through PointerInput with id 3 shows that raw pointers follow the same order as Tap.
    PointerInput::Down(3, {450, 450});
    PointerInput::Up(3, {450, 450});
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 0);
    first->transform()->SetAsLastSibling();
    UiEventSystem::Instance().Tap({450, 450});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(worldDowns, 0);
}

TEST_F(UiEventSystemTest, NonInteractableButtonBlocksButDoesNotClick) {
    Canvas* canvas = MakeCanvas();
    int under = 0, over = 0;
    MakeButton(canvas->transform(), "Under", {100, 100}, {200, 200}, &under);
    Button* top = MakeButton(canvas->transform(), "Over", {100, 100}, {200, 200}, &over);
    top->interactable = false;
    // A direct Click() is refused as well, so the flag is not just a filter on pointer input.
    EXPECT_FALSE(top->Click());

    UiEventSystem::Instance().Tap({150, 150});
    EXPECT_EQ(over, 0);
    EXPECT_EQ(under, 0);
    EXPECT_EQ(worldDowns, 0);
    // The disabled button still counts as UI here, which is why neither the button beneath nor the
    // world listener received the tap.
    EXPECT_TRUE(UiEventSystem::Instance().IsPointerOverUi({150, 150}));

    top->interactable = true;
    UiEventSystem::Instance().Tap({150, 150});
    EXPECT_EQ(over, 1);
}

// One setting of a CanvasGroup's two flags, with the clicks that a single tap should then give the
// button inside the group and the button behind it.
struct GroupCase {
    const char* what;
    bool interactable, blocksRaycasts;
    int frontClicks, backClicks;
};

class CanvasGroupCases : public UiTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(CanvasGroupCases, GroupDecidesWhetherTheFrontButtonClicksBlocksOrPasses) {
    const GroupCase& c = GetParam();
    Canvas* canvas = MakeCanvas();
    int back = 0, front = 0;
    MakeButton(canvas->transform(), "Back", {0, 0}, {300, 300}, &back);
    // The panel is a bare rect without an image. When the group lets raycasts through, nothing
    // else in front of Back can take the tap.
    RectTransform* panel = MakeRect(canvas->transform(), "Panel", {0, 0}, {300, 300});
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = c.interactable;
    group->blocksRaycasts = c.blocksRaycasts;
    MakeButton(panel->transform(), "Front", {50, 50}, {100, 100}, &front);

    UiEventSystem::Instance().Tap({100, 100});
    EXPECT_EQ(front, c.frontClicks) << c.what;
    EXPECT_EQ(back, c.backClicks) << c.what;
}

// blocksRaycasts decides first: when it is false the tap reaches Back whatever interactable says.
// When it is true, interactable settles whether Front clicks or merely swallows the tap.
INSTANTIATE_TEST_SUITE_P(Groups, CanvasGroupCases,
                         ::testing::Values(GroupCase{"plain group", true, true, 1, 0},
                                           GroupCase{"not interactable: blocks", false, true, 0, 0},
                                           GroupCase{"no raycasts: passes through", true, false, 0, 1},
                                           GroupCase{"neither", false, false, 0, 1}));

TEST_F(UiEventSystemTest, PanelsSwallowPointersAndLabelsDoNot) {
    Canvas* canvas = MakeCanvas();
    MakeImage(canvas->transform(), "Panel", {0, 0}, {100, 100});  // no handler, still a target
    UiEventSystem::Instance().Tap({50, 50});
    EXPECT_EQ(worldDowns, 0);

    // A label is not a raycast target unless asked to be.
    RectTransform* labelRt = MakeRect(canvas->transform(), "Label", {200, 0}, {100, 100});
    Text* label = labelRt->gameObject()->AddComponent<Text>();
    label->text = "Hello";
    UiEventSystem::Instance().Tap({250, 50});
    EXPECT_EQ(worldDowns, 1);
    EXPECT_FALSE(UiEventSystem::Instance().IsPointerOverUi({250, 50}));
    label->raycastTarget = true;
    EXPECT_TRUE(UiEventSystem::Instance().IsPointerOverUi({250, 50}));

    // A raycast-target label inside a button hands the click to the button.
    int clicks = 0;
    Button* button = MakeButton(canvas->transform(), "Button", {400, 0}, {200, 100}, &clicks);
    // The caption is a child stretched over the whole button, so it is drawn later and is hit
    // first at (500, 50). The click has to travel up from it to the parent button.
    GameObject* textGo = scene().CreateObject("Caption", button->transform());
    textGo->AddComponent<RectTransform>()->Stretch();
    textGo->AddComponent<Text>()->raycastTarget = true;
    UiEventSystem::Instance().Tap({500, 50});
    EXPECT_EQ(clicks, 1);

    // Inactive objects are not hit.
    button->gameObject()->SetActive(false);
    UiEventSystem::Instance().Tap({500, 50});
    EXPECT_EQ(clicks, 1);
    // One world press came from the tap on the plain label and the second from the tap where the
    // button is now inactive.
    EXPECT_EQ(worldDowns, 2);
}

TEST_F(UiEventSystemTest, ClickNeedsReleaseOverTheSameButtonAndShowsPressedTint) {
    Canvas* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton(canvas->transform(), "Button", {100, 100}, {100, 100}, &clicks);
    auto* img = b->GetComponent<Image>();
    PointerInput::Down(1, {150, 150});
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(img->tint, b->pressedColor);
    // The press makes the button the owner of pointer 1, and the steps below check the release
    // against that same button.
    EXPECT_EQ(UiEventSystem::Instance().PointerOwner(1), b);
    // The button covers 100 to 200 on both axes, so (400, 400) is well outside it and the release
    // there must cancel the click while still restoring the normal tint.
    PointerInput::Move(1, {400, 400});
    PointerInput::Up(1, {400, 400});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(img->tint, b->normalColor);
    // Sliding off and back on before letting go still clicks.
    PointerInput::Down(1, {150, 150});
    PointerInput::Move(1, {400, 400});
    PointerInput::Move(1, {160, 160});
    PointerInput::Up(1, {160, 160});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(PointerInput::IsDown(1));

    b->interactable = false;
    // No pointer event follows the flag change, so the disabled tint has to be picked up by the
    // frame update.
    Frame();
    EXPECT_EQ(img->tint, b->disabledColor);
}

TEST_F(UiEventSystemTest, ScaleTransitionShrinksWhilePressedAndRestores) {
    Canvas* canvas = MakeCanvas();
    Button* b = MakeButton(canvas->transform(), "Button", {100, 100}, {100, 100});
    b->transition = SelectableTransition::Scale;
    b->pressedScale = 0.5f;
    PointerInput::Down(1, {150, 150});
    EXPECT_NEAR(b->transform()->localScale().x, 0.5f, 1e-6f);
    Frame();
    EXPECT_NEAR(b->transform()->localScale().x, 0.5f, 1e-6f);  // not shrunk again each frame
    PointerInput::Up(1, {150, 150});
    // The release must bring back the scale from before the press. Shrinking again in the frame
    // above would have given 0.25.
    EXPECT_NEAR(b->transform()->localScale().x, 1.0f, 1e-6f);
}

TEST_F(UiEventSystemTest, RemoveAllClearsClickListenersAndListenersMayRemoveThemselves) {
    Canvas* canvas = MakeCanvas();
    Button* b = MakeButton(canvas->transform(), "Button", {0, 0}, {100, 100});
    std::vector<std::string> calls;
    b->onClick.Add([&] { calls.push_back("a"); });
    b->onClick.Add([&] {
        calls.push_back("b");
        b->onClick.RemoveAll();
    });
    b->onClick.Add([&] { calls.push_back("c"); });  // removed by b before its turn
    UiEventSystem::Instance().Tap(b->ScreenCenter());
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    // The second tap finds an empty list, so the recorded calls stay at two.
    UiEventSystem::Instance().Tap(b->ScreenCenter());
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(b->onClick.Count(), 0u);
}

TEST_F(UiEventSystemTest, AutopilotTapsAButtonAtItsScreenCentreOnAScaledCanvas) {
    Canvas* canvas = MakeCanvas();
    canvas->gameObject()->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
    int clicks = 0;
    Image* img = MakeImage(canvas->transform(), "Buy", {0, 0}, {240, 120});
    auto* rt = img->rectTransform();
    // With anchors and pivot all at the centre, the position is an offset from the middle of the
    // canvas, and the button's centre lies 300 canvas units below it.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {0, -300};
    Button* b = img->gameObject()->AddComponent<Button>();
    b->onClick.Add([&] { ++clicks; });
    glm::vec2 c = b->ScreenCenter();
    const glm::vec2 screen = Canvas::ScreenSize();
    EXPECT_NEAR(c.x, screen.x * 0.5f, 1e-2f);
    // The offset is in canvas units and the expected point in pixels, so it is multiplied by the
    // canvas scale: at a scale of 0.5, for example, 300 units would be 150 pixels.
    EXPECT_NEAR(c.y, screen.y * 0.5f - 300.0f * canvas->scaleFactor(), 1e-2f);
    UiEventSystem::Instance().Tap(c);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventSystemTest, NestedCanvasWithOverrideSortingLiftsItsElements) {
    Canvas* back = MakeCanvas("Back", 0);
    Canvas* front = MakeCanvas("Front", 3);
    int lifted = 0, cover = 0;
    RectTransform* holder = MakeRect(back->transform(), "Popup", {0, 0}, {300, 300});
    MakeButton(holder->transform(), "Lifted", {0, 0}, {300, 300}, &lifted);
    MakeButton(front->transform(), "Cover", {0, 0}, {300, 300}, &cover);
    UiEventSystem::Instance().Tap({100, 100});
    EXPECT_EQ(cover, 1);

    // Until now the popup sorted with its canvas at 0 and lost to Front at 3. Its own canvas with
    // an overriding order of 10 lifts it above Front, though it stays a child of Back.
    Canvas* nested = holder->gameObject()->AddComponent<Canvas>();
    nested->overrideSorting = true;
    nested->sortingOrder = 10;
    UiEventSystem::Instance().Tap({100, 100});
    EXPECT_EQ(lifted, 1);
    EXPECT_EQ(cover, 1);
}

TEST_F(UiEventSystemTest, CancelAllReleasesEveryPointerWithoutClicking) {
    Canvas* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton(canvas->transform(), "Button", {0, 0}, {100, 100}, &clicks);
    PointerInput::Down(4, {50, 50});
    // This point is off the button, which covers 0 to 100. The pointer still counts as down but
    // does not belong to the UI.
    PointerInput::Down(5, {500, 500});
    EXPECT_EQ(PointerInput::DownCount(), 2);
    EXPECT_TRUE(UiEventSystem::Instance().IsPointerOnUi(4));
    EXPECT_FALSE(UiEventSystem::Instance().IsPointerOnUi(5));
    PointerInput::CancelAll();
    EXPECT_EQ(PointerInput::DownCount(), 0);
    EXPECT_FALSE(b->isPressed());
    PointerInput::Up(4, {50, 50});  // a late release of a cancelled pointer is ignored
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiEventSystemTest, DestroyedButtonUnderAPressedPointerIsForgottenSafely) {
    Canvas* canvas = MakeCanvas();
    Button* b = MakeButton(canvas->transform(), "Button", {0, 0}, {100, 100});
    PointerInput::Down(1, {50, 50});
    // The pressed button goes away while pointer 1 is still down. The move and release that follow
    // must not reach the destroyed object, and the pointer must still end up released.
    DestroyImmediate(b->gameObject());
    PointerInput::Move(1, {60, 60});
    PointerInput::Up(1, {60, 60});
    EXPECT_FALSE(PointerInput::IsDown(1));
}

}  // namespace
