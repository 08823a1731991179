/*
 * Checks that a slider keeps its value within its range and turns pointer positions into values.
 * The table covers clamping and rounding on a bare slider, while the fixture builds a full one
 * whose fill and handle follow the value through their anchors. A pointer's place along the
 * 400-unit track becomes a fraction, which is mapped to the range, then rounded if whole numbers
 * are wanted. The interaction test keeps one slider throughout, so later steps start from the
 * value left by earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "UiFixture.h"
#include "ui/PointerInput.h"
#include "ui/Slider.h"

namespace {

struct ClampCase {
    float min, max;
    bool whole;
    float set, expected;
};

// The parameter comes from WithParamInterface because UiTest is already a test fixture.
// TestWithParam would bring in a second Test base.
class SliderClampCases : public UiTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SliderClampCases, ValueStaysInRangeAndSnapsToWholeNumbers) {
    const ClampCase& c = GetParam();
    GameObject* go = scene().CreateObject("Slider");
    go->AddComponent<RectTransform>();
    auto* s = go->AddComponent<Slider>();
    // The range and rounding are set first, because the value is fitted to them when it is set.
    s->minValue = c.min;
    s->maxValue = c.max;
    s->wholeNumbers = c.whole;
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.expected);
}

// Whole numbers go to the nearest one: 3.4 gives 3 and 3.6 gives 4. NaN compares false with
// everything, so a plain clamp could let it through. It must come out as the minimum.
INSTANTIATE_TEST_SUITE_P(
    Values, SliderClampCases,
    ::testing::Values(ClampCase{0, 1, false, 0.5f, 0.5f}, ClampCase{0, 1, false, 2.0f, 1.0f},
                      ClampCase{0, 1, false, -1.0f, 0.0f}, ClampCase{0, 10, true, 3.4f, 3.0f},
                      ClampCase{0, 10, true, 3.6f, 4.0f}, ClampCase{0, 10, true, 12.0f, 10.0f},
                      ClampCase{-5, 5, true, -7.0f, -5.0f}, ClampCase{2, 8, false, 5.25f, 5.25f},
                      ClampCase{0, 1, false, std::numeric_limits<float>::quiet_NaN(), 0.0f}));

class SliderTest : public UiTest {
protected:
    // A 400 x 40 slider at (100, 100) with a stretched fill area and handle area.
    Slider* MakeSlider() {
        Canvas* canvas = MakeCanvas();
        Image* bg = MakeImage(canvas->transform(), "Slider", {100, 100}, {400, 40});
        auto* slider = bg->gameObject()->AddComponent<Slider>();
        RectTransform* fillArea = MakeRect(bg->transform(), "FillArea", {0, 0}, {0, 0});
        fillArea->Stretch();
        GameObject* fill = scene().CreateObject("Fill", fillArea->transform());
        auto* fillRt = fill->AddComponent<RectTransform>();
        // With no size of its own the fill is as large as the gap between its anchors, so the
        // slider can resize it by moving those alone.
        fillRt->sizeDelta = {0, 0};
        fill->AddComponent<Image>();
        RectTransform* handleArea = MakeRect(bg->transform(), "HandleArea", {0, 0}, {0, 0});
        handleArea->Stretch();
        GameObject* handle = scene().CreateObject("Handle", handleArea->transform());
        auto* handleRt = handle->AddComponent<RectTransform>();
        handleRt->sizeDelta = {20, 0};
        handle->AddComponent<Image>();
        slider->fillRect = fillRt;
        slider->handleRect = handleRt;
        return slider;
    }
};

TEST_F(SliderTest, NotifiesOnlyOnChange) {
    Slider* s = MakeSlider();
    std::vector<float> seen;
    s->onValueChanged.Add([&](float v) { seen.push_back(v); });
    s->SetValue(0.25f);
    s->SetValue(0.25f);
    s->SetValueWithoutNotify(0.75f);
    s->SetValue(5.0f);
    // The second 0.25 changes nothing and 0.75 is set silently, so neither is seen. The last call
    // reports the clamped 1.0 and not the 5.0 passed in.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1.0f);
}

TEST_F(SliderTest, PressAndDragSetTheValueAndMoveFillAndHandle) {
    Slider* s = MakeSlider();
    // (200 - 100) / 400 = 0.25, and the press alone sets it, before a move.
    PointerInput::Down(1, {200, 120});  // a quarter along
    EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
    EXPECT_NEAR(s->fillRect->anchorMax.x, 0.25f, 1e-4f);
    glm::vec2 hc;
    ASSERT_TRUE(s->handleRect->GetScreenCenter(hc));
    EXPECT_NEAR(hc.x, 200.0f, 1e-3f);
    PointerInput::Move(1, {400, 300});  // off the slider vertically still drags along x
    EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
    PointerInput::Move(1, {900, 120});
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    PointerInput::Up(1, {900, 120});
    PointerInput::Move(1, {100, 120});  // released: no more dragging
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    glm::vec2 fc[4];
    ASSERT_TRUE(s->fillRect->GetScreenCorners(fc));
    EXPECT_NEAR(fc[2].x - fc[0].x, 400.0f, 1e-3f);

    s->wholeNumbers = true;
    s->minValue = 0;
    s->maxValue = 4;
    PointerInput::Down(2, {340, 120});  // 60 % of 4 = 2.4
    EXPECT_FLOAT_EQ(s->value(), 2.0f);
    PointerInput::Up(2, {340, 120});

    s->direction = SliderDirection::RightToLeft;
    // x = 200 is a quarter from the left and so three quarters from the right: 0.75 * 4 = 3. The
    // fill now grows from the right edge, so its left anchor is at 1 - 0.75 = 0.25.
    PointerInput::Down(2, {200, 120});
    EXPECT_FLOAT_EQ(s->value(), 3.0f);
    EXPECT_NEAR(s->fillRect->anchorMin.x, 0.25f, 1e-4f);
    PointerInput::Up(2, {200, 120});

    s->interactable = false;
    // Had this press been taken, the value would have dropped to 0: the point is 0.05 from the
    // right end, and 0.05 * 4 = 0.2 rounds down.
    PointerInput::Down(3, {480, 120});
    EXPECT_FLOAT_EQ(s->value(), 3.0f);
}

}  // namespace
