#include <gtest/gtest.h>

#include <algorithm>

#include "UiFixture.h"
#include "render/Camera.h"
#include "ui/RectUtil.h"
#include "ui/UiRenderer.h"

namespace {

// A sign two metres wide and one tall at the origin, facing a camera ten metres back.
class WorldCanvasTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* camGo = scene().CreateObject("Camera");
        camGo->SetTag("MainCamera");
        camGo->transform()->SetPosition({0, 0, -10});
        camera = camGo->AddComponent<Camera>();
        sign = MakeCanvas("Sign");
        sign->renderMode = CanvasRenderMode::WorldSpace;
        sign->GetComponent<RectTransform>()->sizeDelta = {200, 100};
        sign->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
    }
    Camera* camera = nullptr;
    Canvas* sign = nullptr;
};

TEST_F(WorldCanvasTest, ElementsProjectThroughTheCameraAndTakeTaps) {
    int clicks = 0;
    Button* b = MakeButton(sign->transform(), "Buy", {0, 0}, {100, 100}, &clicks);  // the sign's left half
    glm::vec2 sc[4];
    ASSERT_TRUE(b->rectTransform()->GetScreenCorners(sc));
    const glm::vec2 screen = Canvas::ScreenSize();
    EXPECT_LT(sc[0].x, screen.x * 0.5f);
    EXPECT_NEAR(sc[2].x, screen.x * 0.5f, 1e-2f);  // its right edge is the sign's centre
    EXPECT_NEAR((sc[0].y + sc[1].y) * 0.5f, screen.y * 0.5f, 1e-2f);

    glm::vec2 local;
    ASSERT_TRUE(RectUtil::ScreenPointToLocalPointInRectangle(b->rectTransform(), (sc[0] + sc[2]) * 0.5f, &local));
    EXPECT_NEAR(local.x, 50.0f, 1e-2f);
    EXPECT_NEAR(local.y, 50.0f, 1e-2f);

    UiEventSystem::Instance().Tap(b->ScreenCenter());
    EXPECT_EQ(clicks, 1);
    UiEventSystem::Instance().Tap({screen.x * 0.75f, screen.y * 0.5f});  // off the button
    EXPECT_EQ(clicks, 1);

    UiRenderer::Instance().Build();
    EXPECT_EQ(UiRenderer::Instance().mesh().vertexCount(), 6u);

    // A screen-space canvas is in front of every world-space one, whatever the sorting order.
    sign->sortingOrder = 100;
    Canvas* hud = MakeCanvas("Hud", 0);
    MakeImage(hud->transform(), "Bar", {0, 0}, screen);
    UiEventSystem::Instance().Tap(b->ScreenCenter());
    EXPECT_EQ(clicks, 1);
    UiRenderer::Instance().Build();
    const auto& v = UiRenderer::Instance().mesh().vertices();
    ASSERT_EQ(v.size(), 12u);
    // The full-screen bar comes last, drawn over the sign.
    float minX = 1e9f, maxX = -1e9f;
    for (std::size_t i = 6; i < 12; ++i) {
        minX = std::min(minX, v[i].pos.x);
        maxX = std::max(maxX, v[i].pos.x);
    }
    EXPECT_NEAR(minX, 0.0f, 1e-3f);
    EXPECT_NEAR(maxX, screen.x, 1e-3f);
}

TEST_F(WorldCanvasTest, CanvasBehindTheCameraIsNeitherDrawnNorHit) {
    int clicks = 0;
    Button* b = MakeButton(sign->transform(), "Buy", {0, 0}, {100, 100}, &clicks);
    glm::vec2 at = b->ScreenCenter();
    camera->transform()->SetPosition({0, 0, 10});  // now the sign is behind it
    glm::vec2 sc[4];
    EXPECT_FALSE(b->rectTransform()->GetScreenCorners(sc));
    UiEventSystem::Instance().Tap(at);
    EXPECT_EQ(clicks, 0);
    UiRenderer::Instance().Build();
    EXPECT_EQ(UiRenderer::Instance().mesh().vertexCount(), 0u);
}

}  // namespace
