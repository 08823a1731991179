/*
 * Tests a handler that switches canvas scalers between matching the screen's width and its height.
 * It computes height divided by width: a screen taller than the 1080 x 1920 reference gets match
 * 0, and one of the same or a squatter shape gets 1. The handler applies this when it wakes and
 * checks again in every frame while enabled. The fixture wakes it together with two scalers, and
 * the tests change the screen size and read the scalers back.
 */
#include "guidance/UI_ResolutionHandler.h"

#include <gtest/gtest.h>

#include "platform/ui/UiFixture.h"
#include "ui/CanvasScaler.h"

namespace {

class UI_ResolutionHandlerTest : public UiTest {
protected:
    // Two canvases with scalers set halfway, and the handler that drives them, woken together.
    UI_ResolutionHandler* MakeHandler() {
        // Waking is held back until EndBatch, so the handler finds its list of scalers already
        // filled.
        scene().BeginBatch();
        for (const char* n : {"Hud", "Popups"}) {
            auto* s = MakeCanvas(n)->gameObject()->AddComponent<CanvasScaler>();
            s->referenceResolution = {1080, 1920};
            // Halfway is neither of the two values the handler writes, so a scaler it skipped is
            // noticed.
            s->matchWidthOrHeight = 0.5f;
            scalers.push_back(s);
        }
        auto* h = scene().CreateObject("ResolutionHandler")->AddComponent<UI_ResolutionHandler>();
        for (CanvasScaler* s : scalers) h->canvasScalers.push_back(s);
        scene().EndBatch();
        return h;
    }
    void ExpectMatch(float match) {
        for (CanvasScaler* s : scalers) EXPECT_FLOAT_EQ(s->matchWidthOrHeight, match) << s->name();
    }
    std::vector<CanvasScaler*> scalers;
};

struct ScreenCase {
    int width, height;
    float match;
};

class UI_ResolutionHandlerCases : public UI_ResolutionHandlerTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(UI_ResolutionHandlerCases, ScreensTallerThanTheReferenceMatchWidth) {
    const ScreenCase& c = GetParam();
    // Set before the handler exists, and no frame is run afterwards, so the expected match must
    // come from waking alone.
    Screen::SetSize(c.width, c.height);
    UI_ResolutionHandler* h = MakeHandler();
    EXPECT_FLOAT_EQ(h->currentDeviceResolution, static_cast<float>(c.height) / static_cast<float>(c.width));
    ExpectMatch(c.match);
}

// The limit is 1920 / 1080, about 1.778, and the comparison is strict: an equal ratio gives 1,
// while 1930 / 1080, about 1.787, already gives 0.
INSTANTIATE_TEST_SUITE_P(Screens, UI_ResolutionHandlerCases,
                         ::testing::Values(ScreenCase{1080, 2400, 0.0f},   // 2.22: match width
                                           ScreenCase{1080, 1920, 1.0f},   // the reference's own shape
                                           ScreenCase{1080, 1930, 0.0f},   // a little taller
                                           ScreenCase{1170, 2532, 0.0f},   // 19.5 : 9 keeps its full width
                                           ScreenCase{1080, 2160, 0.0f},   // 2 : 1
                                           ScreenCase{1000, 2180, 0.0f},
                                           ScreenCase{1536, 2048, 1.0f},   // tablet
                                           ScreenCase{2400, 1080, 1.0f}));  // landscape

TEST_F(UI_ResolutionHandlerTest, ResizingOrRotatingReappliesWithinTheFrame) {
    Screen::SetSize(1080, 1920);
    MakeHandler();
    ExpectMatch(1.0f);
    Frame();
    Screen::SetSize(1080, 2400);
    Frame();
    ExpectMatch(0.0f);
    // With match 0 the factor depends on the width alone: 1080 / 1080 = 1.
    EXPECT_FLOAT_EQ(scalers[0]->scaleFactor(), 1.0f) << "a tall phone keeps the reference width";
    Screen::SetSize(2400, 1080);  // turned on its side
    Frame();
    ExpectMatch(1.0f);
}

TEST_F(UI_ResolutionHandlerTest, TheRatioIsTestedAgainEveryFrame) {
    Screen::SetSize(1080, 2400);
    UI_ResolutionHandler* h = MakeHandler();
    ExpectMatch(0.0f);
    // Something else changed the ratio the handler last saw: the next frame's check
    // recomputes it from the screen and applies again.
    h->currentDeviceResolution = 1.0f;
    // The scalers are disturbed too, so the frame has to write them again and not just refresh the
    // ratio.
    for (CanvasScaler* s : scalers) s->matchWidthOrHeight = 0.5f;
    Frame();
    EXPECT_FLOAT_EQ(h->currentDeviceResolution, 2400.0f / 1080.0f);
    ExpectMatch(0.0f);
}

TEST_F(UI_ResolutionHandlerTest, SetResolutionOnlyRecomputesTheRatio) {
    Screen::SetSize(1080, 1920);
    UI_ResolutionHandler* h = MakeHandler();
    h->SetEnabled(false);  // no per-frame check
    Screen::SetSize(1080, 2400);
    h->SetResolution();
    EXPECT_FLOAT_EQ(h->currentDeviceResolution, 2400.0f / 1080.0f);
    // The ratio is already that of the tall screen, but the scalers keep their old match until
    // SetAllcanvasScaler applies it.
    ExpectMatch(1.0f);
    h->SetAllcanvasScaler();
    ExpectMatch(0.0f);
}

TEST_F(UI_ResolutionHandlerTest, AMissingScalerIsReportedOnceAndTheOthersStillApply) {
    Screen::SetSize(1080, 2400);
    scene().BeginBatch();
    auto* s = MakeCanvas()->gameObject()->AddComponent<CanvasScaler>();
    auto* h = scene().CreateObject("ResolutionHandler")->AddComponent<UI_ResolutionHandler>();
    // The empty reference comes first, so a loop that stopped there would leave the real scaler
    // untouched.
    h->canvasScalers = {Ref<CanvasScaler>(), Ref<CanvasScaler>(s)};
    // Capturing starts before EndBatch because waking the handler already logs the gap.
    Log::Capture cap;
    scene().EndBatch();
    EXPECT_FLOAT_EQ(s->matchWidthOrHeight, 0.0f);
    EXPECT_TRUE(cap.ContainsSubstring("canvasScalers[0] is missing"));
    Screen::SetSize(1080, 1920);
    Frame();
    EXPECT_FLOAT_EQ(s->matchWidthOrHeight, 1.0f);
    // The scalers have been applied twice by now, yet the gap is logged a single time.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
}

}  // namespace
