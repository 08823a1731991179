/*
 * Checks how a canvas picks its scale factor from the screen size and what that does to the layout
 * below it. The parameterised cases test the pure computation, and the fixture tests attach a
 * scaler to a real canvas and read sizes and corners back. Canvas units times the scale factor
 * give pixels, and corners are numbered from the lower left through the upper left to the upper
 * right. Changes to the scaler or the screen show in the next read without a frame in between.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "ui/CanvasScaler.h"

namespace {

struct ScaleCase {
    glm::vec2 screen, reference;
    float match, expected;
};

class CanvasScalerCases : public ::testing::TestWithParam<ScaleCase> {};

// The result is widthRatio^(1 - match) * heightRatio^match. For 2160x960 the ratios are 2 and 0.5,
// which cancel to 1 at match 0.5, where a plain average would give 1.25. Match 2 acts as 1 and
// follows the height alone.
TEST_P(CanvasScalerCases, BlendsWidthAndHeightRatiosInLogSpace) {
    const ScaleCase& c = GetParam();
    EXPECT_NEAR(CanvasScaler::Compute(c.screen, c.reference, c.match), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Aspects, CanvasScalerCases,
    ::testing::Values(
        ScaleCase{{1080, 1920}, {1080, 1920}, 0.0f, 1.0f},         // the reference itself
        ScaleCase{{720, 1280}, {1080, 1920}, 0.0f, 2.0f / 3.0f},   // same aspect, smaller
        ScaleCase{{720, 1280}, {1080, 1920}, 1.0f, 2.0f / 3.0f},
        ScaleCase{{1080, 2400}, {1080, 1920}, 0.0f, 1.0f},         // tall phone, follow width
        ScaleCase{{1080, 2400}, {1080, 1920}, 1.0f, 1.25f},        // tall phone, follow height
        ScaleCase{{1080, 2400}, {1080, 1920}, 0.5f, std::sqrt(1.25f)},
        ScaleCase{{2160, 960}, {1080, 1920}, 0.5f, 1.0f},          // twice as wide, half as tall
        ScaleCase{{1920, 1080}, {1080, 1920}, 0.0f, 1920.0f / 1080.0f},  // landscape
        ScaleCase{{1080, 1920}, {1080, 1920}, 7.0f, 1.0f},         // match is clamped
        ScaleCase{{1536, 2048}, {1080, 1920}, 2.0f, 2048.0f / 1920.0f},
        ScaleCase{{0, 0}, {1080, 1920}, 0.5f, 1.0f},               // degenerate sizes give 1
        ScaleCase{{720, 1280}, {0, 1920}, 0.5f, 1.0f}));

class CanvasScalerTest : public UiTest {};

TEST_F(CanvasScalerTest, ScreenCanvasCoversTheScreenInScaledUnits) {
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    const glm::vec2 screen = Canvas::ScreenSize();
    const float expected = CanvasScaler::Compute(screen, {1080, 1920}, 0.5f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), expected);

    auto* rt = canvas->GetComponent<RectTransform>();
    Rect r = rt->rect();
    // The canvas is measured in its own units, so its size is the pixel size divided by the scale.
    EXPECT_NEAR(r.width, screen.x / expected, 1e-2f);
    EXPECT_NEAR(r.height, screen.y / expected, 1e-2f);

    // A child stretched over the canvas has the screen's corners in pixels.
    RectTransform* full = MakeRect(canvas->transform(), "Full", {0, 0}, {0, 0});
    full->Stretch();
    glm::vec3 wc[4];
    full->GetWorldCorners(wc);
    EXPECT_NEAR(wc[0].x, 0.0f, 1e-2f);
    EXPECT_NEAR(wc[0].y, 0.0f, 1e-2f);
    EXPECT_NEAR(wc[2].x, screen.x, 1e-2f);
    EXPECT_NEAR(wc[2].y, screen.y, 1e-2f);

    scaler->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    scaler->constantScaleFactor = 2.0f;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    EXPECT_NEAR(rt->rect().width, screen.x / 2.0f, 1e-2f);
}

TEST_F(CanvasScalerTest, FollowsTheScreenWhenItResizes) {
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    // With match 1 only the height counts: 2400 / 1920 = 1.25.
    scaler->matchWidthOrHeight = 1.0f;
    Screen::SetSize(1080, 2400);
    EXPECT_NEAR(canvas->scaleFactor(), 1.25f, 1e-5f);
    // The canvas stays 1920 units tall, so an element pinned to the top stays on screen.
    RectTransform* top = MakeRect(canvas->transform(), "TopBar", {0, 0}, {0, 100});
    // Both anchors sit on the top edge and the pivot is the bar's own top, so the bar hangs down
    // 100 units from the top at the full width.
    top->anchorMin = {0, 1};
    top->anchorMax = {1, 1};
    top->pivot = {0.5f, 1};
    glm::vec3 c[4];
    top->GetWorldCorners(c);
    EXPECT_NEAR(c[1].y, 2400.0f, 1e-2f);
    // 100 units at scale 1.25 are 125 pixels, which puts the lower edge at 2275.
    EXPECT_NEAR(c[0].y, 2400.0f - 125.0f, 1e-2f);
    EXPECT_NEAR(c[2].x, 1080.0f, 1e-2f);
    Screen::SetSize(720, 1280);
    top->GetWorldCorners(c);
    EXPECT_NEAR(c[1].y, 1280.0f, 1e-2f);
    // The scale is now 1280 / 1920, so the same bar is about 66.7 pixels tall.
    EXPECT_NEAR(c[0].y, 1280.0f - 100.0f * 1280.0f / 1920.0f, 1e-2f);
}

}  // namespace
