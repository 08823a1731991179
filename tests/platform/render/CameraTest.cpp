/*
 * Checks the camera's conversions between world, viewport and screen points, its rays and
 * matrices, and the choice of the main camera. Three tests run over the same rigs: they make a
 * camera, project points, and compare the result with the inverse call, a ray or the GL matrices.
 * Viewport points run from 0 to 1 across the camera's rect, screen points are in pixels, and z is
 * a distance along the view in both. Screen is shared state, so it is reset before and after each
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/Camera.h"
#include "render/Screen.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "support/EngineFixture.h"

namespace {

class CameraTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::Reset();
    }
    void TearDown() override {
        Screen::Reset();
        EngineTest::TearDown();
    }
    Camera* MakeCamera(const glm::vec3& pos, const glm::vec3& lookAt, bool ortho = false,
                       glm::vec4 rect = {0, 0, 1, 1}) {
        GameObject* go = scene().CreateObject("Camera");
        // The position must come first, as LookAt takes the direction from it.
        go->transform()->SetPosition(pos);
        go->transform()->LookAt(lookAt);
        Camera* c = go->AddComponent<Camera>();
        c->orthographic = ortho;
        c->orthographicSize = 6.0f;
        c->fieldOfView = 40.0f;
        c->rect = rect;
        return c;
    }
};

struct Rig {
    const char* name;
    glm::vec3 position;
    glm::vec3 target;
    bool ortho;
    glm::vec4 rect;
};

// The game's high three-quarter view, a straight-on view, and split viewports.
const Rig kRigs[] = {
    {"isometric perspective", {0, 14, -12}, {0, 0, 2}, false, {0, 0, 1, 1}},
    {"isometric orthographic", {-8, 12, -8}, {0, 0, 0}, true, {0, 0, 1, 1}},
    {"straight ahead", {0, 1, -10}, {0, 1, 0}, false, {0, 0, 1, 1}},
    {"right half viewport", {3, 9, -9}, {1, 0, 1}, false, {0.5f, 0, 0.5f, 1}},
    {"top inset orthographic", {0, 20, 0.01f}, {0, 0, 0}, true, {0.1f, 0.6f, 0.3f, 0.3f}},
};

TEST_F(CameraTest, PointToTheRightOfTheCameraProjectsToTheRightHalf) {
    for (const Rig& rig : kRigs) {
        SCOPED_TRACE(rig.name);
        Camera* cam = MakeCamera(rig.position, rig.target, rig.ortho, rig.rect);
        const Transform* t = cam->transform();
        glm::vec3 ahead = t->position() + t->forward() * 10.0f;
        // The view axis meets the viewport at 0.5 in x and y, so a shift of 2 m along a camera
        // axis must move the matching coordinate off the middle.
        glm::vec3 right = cam->WorldToViewportPoint(ahead + t->right() * 2.0f);
        glm::vec3 left = cam->WorldToViewportPoint(ahead - t->right() * 2.0f);
        glm::vec3 up = cam->WorldToViewportPoint(ahead + t->up() * 2.0f);
        EXPECT_GT(right.x, 0.5f);
        EXPECT_LT(left.x, 0.5f);
        EXPECT_GT(up.y, 0.5f);
        EXPECT_NEAR(right.z, 10.0f, 1e-4f) << "z is the distance along the camera's forward";
        // The same through the GL matrices: the mirrored view keeps +X on the right of the screen.
        glm::vec4 clip = cam->viewProjectionMatrix() * glm::vec4(ahead + t->right() * 2.0f, 1.0f);
        // The divide by w matters for perspective. NDC then runs from -1 to 1, and (ndc + 1) / 2
        // gives the viewport value.
        glm::vec3 ndc = glm::vec3(clip) / clip.w;
        EXPECT_NEAR((ndc.x + 1) * 0.5f, right.x, 1e-4f);
        EXPECT_NEAR((ndc.y + 1) * 0.5f, right.y, 1e-4f);
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
        glm::vec3 screen = cam->WorldToScreenPoint(ahead + t->right() * 2.0f);
        glm::vec4 px = cam->pixelRect();
        // px is x, y, width and height. For the right-half rig on a screen 720 pixels wide, the
        // middle is 360 + 360 / 2 = 540.
        EXPECT_GT(screen.x, px.x + px.z * 0.5f);
        DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, WorldViewportWorldRoundTripIsExact) {
    const glm::vec3 points[] = {{0, 0, 0}, {3.5f, 0.2f, 4}, {-6, 1.7f, 9}, {2, 0, -3}, {0.25f, 5, 1}};
    for (const Rig& rig : kRigs) {
        SCOPED_TRACE(rig.name);
        Camera* cam = MakeCamera(rig.position, rig.target, rig.ortho, rig.rect);
        for (const glm::vec3& p : points) {
            // v keeps the depth in z. Without it a viewport point stands for a whole line of world
            // points and could not be turned back.
            glm::vec3 v = cam->WorldToViewportPoint(p);
            glm::vec3 back = cam->ViewportToWorldPoint(v);
            EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-4f);
            glm::vec3 s = cam->WorldToScreenPoint(p);
            EXPECT_NEAR(glm::distance(cam->ScreenToWorldPoint(s), p), 0.0f, 1e-4f);
            glm::vec3 v2 = cam->ScreenToViewportPoint(s);
            EXPECT_NEAR(glm::distance(v2, v), 0.0f, 1e-5f);
        }
        DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, ScreenPointRayPassesThroughTheOriginalPoint) {
    const glm::vec3 points[] = {{0, 0, 0}, {4, 0, 6}, {-3, 1.2f, 2}, {1, 0.5f, -2}};
    for (const Rig& rig : kRigs) {
        SCOPED_TRACE(rig.name);
        Camera* cam = MakeCamera(rig.position, rig.target, rig.ortho, rig.rect);
        for (const glm::vec3& p : points) {
            glm::vec3 s = cam->WorldToScreenPoint(p);
            Ray ray = cam->ScreenPointToRay(s);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // The direction has unit length, so the dot product is the distance along the ray to
            // the point nearest p. If that point is p, the ray passes through it.
            float along = glm::dot(p - ray.origin, ray.direction);
            EXPECT_GT(along, 0.0f) << "the point lies ahead of the ray";
            EXPECT_NEAR(glm::distance(ray.GetPoint(along), p), 0.0f, 1e-4f);
            // The origin sits on the near plane.
            EXPECT_NEAR(cam->WorldToViewportPoint(ray.origin).z, cam->nearClipPlane, 1e-4f);
        }
        DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, TappingTheFloorFindsTheFloorPoint) {
    Camera* cam = MakeCamera({0, 14, -12}, {0, 0, 2});
    glm::vec3 floorPoint(2.5f, 0.0f, 3.0f);
    Ray ray = cam->ScreenPointToRay(cam->WorldToScreenPoint(floorPoint));
    float t = 0;
    // The ray comes down from about y = 14, so it must meet the plane y = 0; t is then the
    // distance to pass to GetPoint.
    ASSERT_TRUE(ray.IntersectPlaneY(0.0f, &t));
    EXPECT_NEAR(glm::distance(ray.GetPoint(t), floorPoint), 0.0f, 1e-4f);
}

TEST_F(CameraTest, AspectFollowsScreenAndRect) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0}, false, {0, 0, 0.5f, 1});
    // The screen starts at 720 by 1280, and the rect takes half its width: 360 by 1280.
    EXPECT_FLOAT_EQ(cam->aspect(), 360.0f / 1280.0f);
    int resized = 0;
    EventToken token = Screen::onResize.Add([&] { ++resized; });
    Screen::SetSize(1920, 1080);
    Screen::SetSize(1920, 1080);
    // The handler refers to the local counter, so it has to be removed before the test returns.
    Screen::onResize.Remove(token);
    EXPECT_EQ(resized, 1) << "only a change of size is announced";
    EXPECT_FLOAT_EQ(cam->aspect(), 960.0f / 1080.0f);
    EXPECT_EQ(cam->pixelRect(), glm::vec4(0, 0, 960, 1080));
    // A point straight ahead lands in the middle of the camera's half of the screen.
    glm::vec3 s = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, 480.0f, 1e-3f);
    EXPECT_NEAR(s.y, 540.0f, 1e-3f);
}

TEST_F(CameraTest, MainIsTheTaggedEnabledCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = MakeCamera({0, 0, -5}, {0, 0, 0});
    Camera* b = MakeCamera({0, 0, -6}, {0, 0, 0});
    // Neither camera has the tag yet, so the first one made wins.
    EXPECT_EQ(Camera::main(), a);
    b->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), a);
    a->gameObject()->SetActive(false);
    // b is disabled and a sits on an inactive object, so neither counts.
    EXPECT_EQ(Camera::main(), nullptr);
    b->SetEnabled(true);
    EXPECT_EQ(Camera::main(), b);
    DestroyImmediate(b->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    // a still exists on its inactive object, yet the list is empty, so being listed depends on
    // being active.
    EXPECT_TRUE(Camera::allCameras().empty());
}

TEST_F(CameraTest, BadSettingsStillGiveFiniteProjections) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    // With far as NaN, a projection built from the raw values would hold NaN, so the camera has to
    // replace bad settings before it uses them.
    cam->nearClipPlane = -1.0f;
    cam->farClipPlane = std::nanf("");
    cam->fieldOfView = 400.0f;
    glm::mat4 p = cam->projectionMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
    EXPECT_TRUE(std::isfinite(cam->WorldToViewportPoint({1, 2, 3}).x));
}

}  // namespace
