/*
 * Checks a sign that turns toward the viewer: by default it copies the direction the camera looks
 * in, and with bIsHaveTaget set it looks at the target's position. A tagged camera has to exist
 * before the sign is created, because the sign picks it up by itself. Tests change a transform,
 * run a frame and compare directions.
 */
#include <gtest/gtest.h>

#include "guidance/BillBoard.h"
#include "render/Camera.h"
#include "support/EngineFixture.h"

namespace {

class BillBoardTest : public EngineTest {
protected:
    Camera* camera = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* cam = scene().CreateObject("Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({-8.0f, 12.0f, -8.0f});
        cam->transform()->SetEulerAngles({50.0f, 45.0f, 0.0f});
        camera = cam->AddComponent<Camera>();
    }
    BillBoard* Sign(const glm::vec3& p) {
        GameObject* go = scene().CreateObject("PriceTag");
        go->transform()->SetPosition(p);
        // An arbitrary starting rotation with some roll, so a test passes only if the sign really
        // turned.
        go->transform()->SetEulerAngles({0.0f, 200.0f, 10.0f});
        return go->AddComponent<BillBoard>();
    }
};

TEST_F(BillBoardTest, FacesAlongTheCameraView) {
    // The sign stands off the camera's axis, so copying the view direction and facing the camera's
    // position would give different results.
    BillBoard* b = Sign({3.0f, 1.0f, -2.0f});
    EXPECT_EQ(b->mainCamera.Get(), camera);
    EXPECT_EQ(b->target.Get(), camera->transform());
    Frame();
    const Transform* view = camera->transform();
    EXPECT_NEAR(glm::dot(b->transform()->forward(), view->forward()), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(b->transform()->up(), view->up()), 1.0f, 1e-5f);  // upright on screen

    camera->transform()->SetEulerAngles({30.0f, -20.0f, 0.0f});
    Frame();
    EXPECT_NEAR(glm::dot(b->transform()->forward(), camera->transform()->forward()), 1.0f, 1e-5f);
}

TEST_F(BillBoardTest, FacesItsTargetWhenTold) {
    BillBoard* b = Sign({0.0f, 1.0f, 0.0f});
    GameObject* who = scene().CreateObject("Shopper");
    // Same height as the sign, so the expected direction is level: from (0, 1, 0) to (0, 1, 5) is
    // +Z.
    who->transform()->SetPosition({0.0f, 1.0f, 5.0f});
    b->bIsHaveTaget = true;
    b->target = who->transform();
    Frame();
    EXPECT_NEAR(glm::dot(b->transform()->forward(), glm::vec3(0.0f, 0.0f, 1.0f)), 1.0f, 1e-5f);
    who->transform()->SetPosition({-5.0f, 1.0f, 0.0f});
    Frame();
    EXPECT_NEAR(glm::dot(b->transform()->forward(), glm::vec3(-1.0f, 0.0f, 0.0f)), 1.0f, 1e-5f);
}

}  // namespace
