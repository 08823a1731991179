// The safe area and the layouts built on it: a stretched container ends at the insets, an
// inset element keeps its distance from the safe edge, a fixed-size element is moved inside
// whole, and a stack of rows leaves no gap for a row that is off and fits its parent to them.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "render/Screen.h"
#include "ui/FrameRateText.h"
#include "ui/SafeArea.h"
#include "ui/VerticalStack.h"

namespace {

class SafeAreaTest : public UiTest {
protected:
    // Screen corners of an element as (min x, min y, max x, max y).
    glm::vec4 Box(RectTransform* rt) {
        Canvas::ForceUpdateCanvases();
        glm::vec2 c[4];
        EXPECT_TRUE(rt->GetScreenCorners(c));
        const glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
        const glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
        return {lo.x, lo.y, hi.x, hi.y};
    }
};

TEST_F(SafeAreaTest, TheScreenKeepsAtLeastAPixelOfSafeArea) {
    Screen::SetSize(1000, 2000);
    Screen::SetSafeInsets({10, 100, 20, 50});
    EXPECT_EQ(Screen::safeArea(), glm::vec4(10, 50, 970, 1850));
    Screen::SetSafeInsets({-5, 0, 0, 0});
    EXPECT_EQ(Screen::safeInsets().left, 0) << "negative insets count as none";
    Screen::SetSafeInsets({600, 0, 600, 0});
    EXPECT_EQ(Screen::safeArea().z, 1.0f);
    EXPECT_GE(Screen::safeArea().x, 0.0f);
    EXPECT_LE(Screen::safeArea().x, 999.0f);
}

TEST_F(SafeAreaTest, ContainersStopAtTheInsetsAndElementsKeepTheirPlaceInside) {
    Screen::SetSize(1000, 2000);
    Canvas* canvas = MakeCanvas();
    Transform* root = canvas->transform();
    RectTransform* hud = MakeRect(root, "Hud", {0, 0}, {0, 0});
    hud->anchorMin = {0, 0};
    hud->anchorMax = {1, 1};
    hud->gameObject()->AddComponent<SafeArea>();
    RectTransform* inset = MakeRect(root, "Inset", {0, 0}, {-100, -100});  // 50 in from each side
    inset->anchorMin = {0, 0};
    inset->anchorMax = {1, 1};
    inset->pivot = {0.5f, 0.5f};
    inset->gameObject()->AddComponent<SafeArea>();
    RectTransform* button = MakeRect(root, "Button", {0, 0}, {200, 100});  // in the top-left corner
    button->anchorMin = button->anchorMax = button->pivot = {0, 1};
    button->gameObject()->AddComponent<SafeArea>()->keepSize = true;
    RectTransform* big = MakeRect(root, "Big", {0, 0}, {1200, 500});  // wider than the screen
    big->gameObject()->AddComponent<SafeArea>()->keepSize = true;

    // No insets: nothing changes.
    EXPECT_EQ(Box(hud), glm::vec4(0, 0, 1000, 2000));
    EXPECT_EQ(Box(button), glm::vec4(0, 1900, 200, 2000));

    Screen::SetSafeInsets({30, 120, 10, 60});
    EXPECT_EQ(Box(hud), glm::vec4(30, 60, 990, 1880));
    EXPECT_EQ(Box(inset), glm::vec4(80, 110, 940, 1830));
    EXPECT_EQ(Box(button), glm::vec4(30, 1780, 230, 1880));
    const glm::vec4 b = Box(big);
    EXPECT_FLOAT_EQ(b.z - b.x, 1200.0f) << "a fixed-size element keeps its size";
    EXPECT_FLOAT_EQ((b.x + b.z) * 0.5f, 510.0f) << "and is centred on the safe area";
}

TEST_F(SafeAreaTest, AStackLeavesNoGapAndFitsItsParent) {
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = MakeRect(canvas->transform(), "Panel", {100, 100}, {400, 600});
    panel->anchorMin = panel->anchorMax = panel->pivot = {0, 1};
    panel->anchoredPosition = {100, -100};
    RectTransform* rows = MakeRect(panel->transform(), "Rows", {0, 0}, {0, -100});  // under a 100 header
    rows->anchorMin = {0, 0};
    rows->anchorMax = {1, 1};
    rows->pivot = {0.5f, 1};
    rows->anchoredPosition = {0, -100};
    auto* stack = rows->gameObject()->AddComponent<VerticalStack>();
    stack->spacing = 10;
    stack->paddingTop = 5;
    stack->paddingBottom = 20;
    stack->fitParent = true;
    std::vector<RectTransform*> row;
    for (const char* n : {"A", "B", "C"}) {
        RectTransform* r = MakeRect(rows->transform(), n, {0, 0}, {300, 80});
        r->anchorMin = r->anchorMax = r->pivot = {0, 1};
        row.push_back(r);
    }
    row[1]->gameObject()->SetActive(false);
    Box(panel);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(row[0]->anchoredPosition.y, -5.0f);
    EXPECT_FLOAT_EQ(row[2]->anchoredPosition.y, -95.0f) << "the row that is off leaves no gap";
    EXPECT_FLOAT_EQ(stack->ContentHeight(*rows), 5 + 80 + 10 + 80 + 20);
    EXPECT_FLOAT_EQ(panel->cachedRect().height, 100 + 195) << "the panel fits header and rows";
    row[1]->gameObject()->SetActive(true);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(panel->cachedRect().height, 100 + 5 + 3 * 80 + 2 * 10 + 20);
}

TEST(FrameRateTextTest, ReadsFramesPerSecondAndFrameTimes) {
    EXPECT_EQ(FrameRateText::Format(30, 0.5, 0.02), "60 fps  16.7 ms (max 20.0)");
    EXPECT_EQ(FrameRateText::Format(0, 0.5, 0.0), "-- fps");
    EXPECT_EQ(FrameRateText::Format(10, 0.0, 0.0), "-- fps");
}

}  // namespace
