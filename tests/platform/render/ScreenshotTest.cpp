/*
 * Renders a small scene through Renderer and checks the resulting pixels, mostly in memory and
 * once through a PNG on disk. SetUp builds the scene, then a test changes one aspect of it, such
 * as a light, a setting or a second camera, captures a frame and compares colours against loose
 * thresholds. Screen and RenderSettings hold static state, so the size and settings must be set
 * before a capture and are reset in TearDown. Captured rows run from the top down while screen
 * points and UI corners count from the bottom, so y is flipped wherever the two meet.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "log/Log.h"
#include "render/Camera.h"
#include "render/GpuContext.h"
#include "render/Light.h"
#include "render/Materials.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "render/RenderEnvironment.h"
#include "render/Renderer.h"
#include "render/Screen.h"
#include "render/UiDraw.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "support/EngineFixture.h"

namespace {

// A tiny scene drawn for real on the software renderer: a floor, a red ball, a camera and a
// sun. Skipped where no GL context can be made.
class ScreenshotTest : public EngineTest {
protected:
    // At uses kW as the row length, so it finds the right pixel only in a picture of exactly this
    // size.
    static constexpr int kW = 180, kH = 320;

    void SetUp() override {
        EngineTest::SetUp();
        // The last argument 0 keeps a driver that the environment already names. This has to come
        // before the context is made, because SDL reads the variable when its video part starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // A skip leaves SetUp at once and the test body does not run, but TearDown still does, so
        // TearDown must cope with a scene that was not built.
        if (!GpuContext::Ensure()) GTEST_SKIP() << "no GL context here: " << GpuContext::description();
        Screen::SetSize(kW, kH);
        RenderSettings::Reset();
        // Set after Reset, which would otherwise undo it.
        RenderSettings::shadowMapSize = 512;
        Materials::ResetLibrary();

        GameObject* floor = scene().CreateObject("Floor");
        auto* fr = floor->AddComponent<MeshRenderer>();
        fr->shape = MeshShape::Of(MeshShapeType::Plane, {12, 1, 12});
        fr->materialName = "Floor";

        ball_ = scene().CreateObject("Ball");
        ball_->transform()->SetPosition({0, 0.5f, 0});
        auto* br = ball_->AddComponent<MeshRenderer>();
        br->shape = MeshShape::Of(MeshShapeType::Sphere, glm::vec3(1.0f));
        br->materialName = "AppleRed";

        GameObject* cam = scene().CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        // Six units behind the ball and 5.5 above its centre, aimed at that centre, so the ball
        // covers the middle pixel. Several tests sample that pixel and depend on this aim.
        cam->transform()->SetPosition({0, 6, -6});
        cam->transform()->LookAt({0, 0.5f, 0});
        cam->AddComponent<Camera>()->fieldOfView = 35.0f;

        GameObject* sun = scene().CreateObject("Sun");
        sun->transform()->SetEulerAngles({50, -30, 0});
        sun->AddComponent<Light>();
    }
    void TearDown() override {
        Screen::Reset();
        RenderSettings::Reset();
        EngineTest::TearDown();
    }
    // Red must lead both other channels by more than 60: (200, 130, 130) passes, (200, 145, 130)
    // does not. The bytes widen to int before the addition, so 255 + 60 does not wrap.
    static bool Reddish(const unsigned char* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; }

    // Uses EXPECT rather than ASSERT because the fatal macros work only in functions that return
    // void. A failed capture is therefore recorded and the calling test carries on.
    std::vector<unsigned char> Capture() {
        std::vector<unsigned char> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(Renderer::Instance().CaptureFrame(rgba, w, h));
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        return rgba;
    }
    // Pixel at (x, y) with y counted from the top of the picture.
    static const unsigned char* At(const std::vector<unsigned char>& rgba, int x, int y) {
        // Four bytes per pixel, row after row: (2, 1) starts at byte (1 * 180 + 2) * 4 = 728. The
        // pointer looks into the caller's vector and is stale once that vector is reassigned or
        // gone.
        return &rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
    }
    // Sum of the three colour bytes, from 0 to 765, with alpha left out.
    static int Brightness(const unsigned char* p) { return p[0] + p[1] + p[2]; }

    GameObject* ball_ = nullptr;
};

TEST_F(ScreenshotTest, WritesAPngOfTheScreenSize) {
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's picture.
    auto path = std::filesystem::temp_directory_path() / ("shot-" + std::to_string(::getpid()) + ".png");
    // Starts before the screenshot so that a failure can print the first logged line as its
    // reason.
    Log::Capture log;
    ASSERT_TRUE(Renderer::Instance().Screenshot(path.string())) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds, so the steps of four bytes below fit; n
    // receives the file's own channel count.
    unsigned char* px = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    bool varied = false;
    // Compares each pixel's RGB with the first pixel and stops at the first difference. Alpha is
    // left out, so a change in alpha alone does not count as a picture.
    for (int i = 1; i < w * h && !varied; ++i) varied = std::memcmp(px, px + i * 4, 3) != 0;
    EXPECT_TRUE(varied) << "the image is a single colour";
    // The camera looks at the ball: the middle of the picture is red.
    EXPECT_TRUE(Reddish(px + ((h / 2) * w + w / 2) * 4));
    stbi_image_free(px);
    std::filesystem::remove(path);
}

TEST_F(ScreenshotTest, RightOfTheCameraIsTheRightOfThePicture) {
    // Moves the ball towards positive x, which must come out on the right. A mirrored projection
    // would put the red pixels on the left.
    ball_->transform()->SetPosition({1.6f, 0.5f, 0});
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Renderer::Instance().CaptureFrame(rgba, w, h));
    double sumX = 0;
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Reddish(&rgba[(static_cast<std::size_t>(y) * w + x) * 4])) {
                sumX += x;
                ++count;
            }
    // Must stop the test here: the next line divides by count, and an average over a handful of
    // stray pixels would prove nothing.
    ASSERT_GT(count, 50);
    // The mean column of the red pixels has to lie beyond 0.6 * 180 = 108, clearly past the centre
    // column 90.
    EXPECT_GT(sumX / count, w * 0.6);
}

TEST_F(ScreenshotTest, SunCastsAShadowOnTheFloor) {
    std::vector<unsigned char> lit, unlit;
    int w = 0, h = 0;
    ASSERT_TRUE(Renderer::Instance().CaptureFrame(lit, w, h));
    // The same scene is drawn again with only this flag changed, so a difference between the
    // pictures comes from the shadow.
    RenderSettings::shadows = false;
    ASSERT_TRUE(Renderer::Instance().CaptureFrame(unlit, w, h));
    // Somewhere on the floor the shadowed picture is clearly darker.
    int darker = 0;
    // Goes pixel by pixel and compares the green bytes: 120 without shadow and 90 with it differ
    // by 30 and count. A pixel that is brighter with shadows gives a negative number and does not.
    for (std::size_t i = 0; i < lit.size(); i += 4)
        if (static_cast<int>(unlit[i + 1]) - static_cast<int>(lit[i + 1]) > 25) ++darker;
    EXPECT_GT(darker, 100);
}

TEST_F(ScreenshotTest, OverlayIsDrawnOnTopInScreenPixels) {
    // A green square in the bottom-left corner, submitted while the renderer asks for the UI.
    EventToken token = Renderer::Instance().onDrawOverlay.Add([] {
        const glm::vec2 corners[4] = {{0, 0}, {0, 20}, {20, 20}, {20, 0}};
        UiDraw::Quad(nullptr, corners, {0, 0, 1, 1}, Color(0, 1, 0, 1));
    });
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    bool ok = Renderer::Instance().CaptureFrame(rgba, w, h);
    // Removed before the assert, since a failing ASSERT leaves the test and the handler would stay
    // on the shared renderer for later tests.
    Renderer::Instance().onDrawOverlay.Remove(token);
    ASSERT_TRUE(ok);
    // Row h - 5 = 315 from the top is four rows above the bottom one, well inside the 20 pixel
    // square.
    const unsigned char* bottomLeft = &rgba[(static_cast<std::size_t>(h - 5) * w + 5) * 4];
    const unsigned char* topLeft = &rgba[(static_cast<std::size_t>(5) * w + 5) * 4];
    EXPECT_GT(bottomLeft[1], 240);
    EXPECT_LT(bottomLeft[0], 15);
    // The same spot at the top must not be green, which catches an overlay drawn upside down.
    EXPECT_FALSE(topLeft[1] > 240 && topLeft[0] < 15);
    EXPECT_TRUE(UiDraw::Vertices().empty()) << "the overlay is consumed by the frame";
}

TEST_F(ScreenshotTest, NightRigUsesOnlyTheEnabledLights) {
    GameObject* sun = scene().Find("Sun");
    GameObject* lamp = scene().CreateObject("Lamp");
    lamp->transform()->SetPosition({-1.0f, 0.8f, -1.0f});
    Light* bulb = lamp->AddComponent<Light>();
    bulb->type = LightType::Point;
    bulb->color = Color::Hex(0xFFD890);
    bulb->intensity = 2.0f;
    bulb->range = 3.0f;
    // Off for the first capture, so the day picture is lit by the sun without the lamp.
    lamp->SetActive(false);
    auto day = Capture();

    // Night: the sun goes off, a lamp comes on, the ambient light drops.
    sun->SetActive(false);
    lamp->SetActive(true);
    RenderSettings::SetAmbientLight(Color(0.05f, 0.05f, 0.1f));
    auto night = Capture();
    // The floor under the lamp (left of the ball) is lit, the far right is dark.
    glm::vec3 lampOnScreen = Camera::main()->WorldToScreenPoint({-1.0f, 0.0f, -1.0f});
    // Screen points count y from the bottom and At counts from the top: a y of 100 becomes row 320
    // - 1 - 100 = 219.
    int lx = static_cast<int>(lampOnScreen.x), ly = kH - 1 - static_cast<int>(lampOnScreen.y);
    // Guards the pixel lookup below, which does no range check of its own.
    ASSERT_TRUE(lx >= 0 && lx < kW && ly >= 0 && ly < kH);
    EXPECT_GT(Brightness(At(night, lx, ly)), 250);
    // Day and night read the same corner pixel, out of the lamp's reach, so the fall from above
    // 400 to below 60 shows that the sun no longer contributes.
    EXPECT_LT(Brightness(At(night, kW - 6, kH - 6)), 60);
    EXPECT_GT(Brightness(At(day, kW - 6, kH - 6)), 400);
}

TEST_F(ScreenshotTest, FogFromASceneFileSettingCoversDistantThings) {
    auto clear = Capture();
    GameObject* env = scene().CreateObject("Environment");
    // Inactive while the component is added and filled in, so it first becomes active with its
    // final fog values.
    env->SetActive(false);
    auto* e = env->AddComponent<RenderEnvironment>();
    e->fogMode = FogMode::Linear;
    e->fogColor = Color(0, 0, 1);
    e->fogStart = 0.0f;
    e->fogEnd = 1.0f;  // everything past a metre is fog
    env->SetActive(true);
    auto foggy = Capture();
    // The ball is about 8 units from the camera, far beyond the fog end of 1, so even its red is
    // fully replaced by blue.
    const unsigned char* mid = At(foggy, kW / 2, kH / 2);
    EXPECT_LT(mid[0], 10);
    EXPECT_GT(mid[2], 245);
    EXPECT_TRUE(Reddish(At(clear, kW / 2, kH / 2)));
}

TEST_F(ScreenshotTest, CamerasDrawByDepthIntoTheirRects) {
    GameObject* go = scene().CreateObject("Inset");
    go->transform()->SetPosition({0, 50, 0});
    go->transform()->LookAt({0, 100, 0});  // looking at the empty sky
    Camera* inset = go->AddComponent<Camera>();
    inset->depth = 1.0f;
    // Right half and lower half, with y counted from the bottom: columns 90 to 179 and, from the
    // top, rows 160 to 319. The sample at (135, 240) is in its middle.
    inset->rect = {0.5f, 0.0f, 0.5f, 0.5f};
    inset->backgroundColor = Color(0, 1, 0);
    auto shot = Capture();
    // Bottom-right quarter: the inset's green; top-left: the main camera's floor.
    const unsigned char* br = At(shot, kW * 3 / 4, kH * 3 / 4);
    EXPECT_GT(br[1], 245);
    EXPECT_LT(br[0], 10);
    const unsigned char* tl = At(shot, kW / 4, kH / 3);
    EXPECT_FALSE(tl[1] > 245 && tl[0] < 10);
    // Drawn first, the inset would be painted over by the full-screen camera.
    inset->depth = -1.0f;
    shot = Capture();
    br = At(shot, kW * 3 / 4, kH * 3 / 4);
    EXPECT_FALSE(br[1] > 245 && br[0] < 10);
}

TEST_F(ScreenshotTest, UnwritablePathFailsWithAMessage) {
    Log::Capture log;
    // The parent folder does not exist, so the file cannot be created; the log must name the path.
    EXPECT_FALSE(Renderer::Instance().Screenshot("/nonexistent-folder/for/sure/shot.png"));
    EXPECT_TRUE(log.ContainsSubstring("/nonexistent-folder/for/sure"));
    EXPECT_FALSE(Renderer::Instance().Screenshot(""));
}

}  // namespace
