#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "log/Log.h"
#include "render/Camera.h"
#include "render/GpuContext.h"
#include "render/Material.h"
#include "render/Materials.h"
#include "render/RenderSettings.h"
#include "render/Renderer.h"
#include "render/Screen.h"
#include "scene/GameObject.h"
#include "support/EngineFixture.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace {

// The spotlight mask drawn for real on the software renderer: a camera clearing to a bright
// colour, a full-screen mask with a hole in the middle and a green HUD square after it in a
// corner. Skipped where no GL context can be made.
class SpotlightMaskRenderTest : public EngineTest {
protected:
    static constexpr int kW = 180, kH = 320;

    void SetUp() override {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!GpuContext::Ensure()) GTEST_SKIP() << "no GL context here: " << GpuContext::description();
        Screen::SetSize(kW, kH);
        RenderSettings::Reset();
        Materials::ResetLibrary();

        GameObject* cam = scene().CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>()->backgroundColor = Color(1.0f, 0.9f, 0.8f);

        GameObject* canvas = scene().CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* m = scene().CreateObject("Mask", canvas->transform());
        m->AddComponent<RectTransform>()->Stretch();
        mat_ = Materials::Get("SpotlightMask")->Instantiate();
        mat_->SetVector("_Center", {0.5f, 0.5f, 0.0f, 0.0f});
        mat_->SetFloat("_Aspect", static_cast<float>(kW) / kH);
        mat_->SetFloat("_Radius", 0.2f);
        mat_->SetFloat("_Feather", 0.05f);
        mat_->SetFloat("_GlowWidth", 0.0f);
        mat_->SetColor("_InnerColor", Color(1, 1, 1, 0));
        mat_->SetColor("_OuterColor", Color(0, 0, 0, 0.75f));
        mat_->SetColor("_GlowColor", Color(1, 1, 0, 1));
        m->AddComponent<Image>()->SetMaterial(mat_);

        GameObject* hud = scene().CreateObject("HudSquare", canvas->transform());
        auto* rt = hud->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = {20, 20};
        hud->AddComponent<Image>()->color = Color(0, 1, 0);
    }
    void TearDown() override {
        Screen::Reset();
        RenderSettings::Reset();
        Materials::ResetLibrary();
        EngineTest::TearDown();
    }
    // Pixel at (x, y) counted from the bottom-left, like the UI.
    static const unsigned char* At(const std::vector<unsigned char>& rgba, int x, int y) {
        return &rgba[(static_cast<std::size_t>(kH - 1 - y) * kW + x) * 4];
    }

    std::shared_ptr<Material> mat_;
};

TEST_F(SpotlightMaskRenderTest, TheHoleIsClearTheRestDarkenedAndTheHudStaysOnTop) {
    Log::Capture log;
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Renderer::Instance().CaptureFrame(rgba, w, h));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << (log.Lines().empty() ? "" : log.Lines()[0].text);

    const unsigned char* hole = At(rgba, kW / 2, kH / 2);
    EXPECT_GE(hole[0], 250);
    EXPECT_NEAR(hole[1], 230, 3);
    EXPECT_NEAR(hole[2], 204, 3) << "the backdrop shows through the hole untouched";
    // Far outside: the backdrop under black at 0.75 alpha keeps a quarter of its light.
    const unsigned char* dark = At(rgba, kW - 5, kH - 5);
    EXPECT_NEAR(dark[0], 64, 4);
    EXPECT_NEAR(dark[1], 57, 4);
    EXPECT_NEAR(dark[2], 51, 4);
    // Round on a tall screen: 0.15 screen heights to the side is still inside the hole.
    const unsigned char* side = At(rgba, kW / 2 + static_cast<int>(0.15f * kH), kH / 2);
    EXPECT_GE(side[0], 250);
    // The HUD square after the mask draws above it.
    const unsigned char* hud = At(rgba, 5, 5);
    EXPECT_GT(hud[1], 240);
    EXPECT_LT(hud[0], 15);

    // The material is read when the frame is drawn: moving the hole moves it on screen.
    mat_->SetVector("_Center", {0.5f, 0.8f, 0.0f, 0.0f});
    ASSERT_TRUE(Renderer::Instance().CaptureFrame(rgba, w, h));
    EXPECT_LT(At(rgba, kW / 2, kH / 2)[0], 80);
    EXPECT_GE(At(rgba, kW / 2, static_cast<int>(0.8f * kH))[0], 250);
}

}  // namespace
