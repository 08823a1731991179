/*
 * Checks an arrow that guides the player to a target in the 3D world: it hovers over the target
 * while that lies inside a screen rectangle, and otherwise waits at a spot on its rig, which turns
 * toward the target. The fixture builds camera, visible area and rig in one batch and runs a
 * frame, so tests begin with a wired arrow. They call SetTarget, which hangs an offset point under
 * the pad, let time pass for the icon to travel, then check which transform the icon hangs under
 * and its pose there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "guidance/ArrowIndicator3D.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "support/EngineFixture.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

namespace {

class ArrowIndicator3DTest : public EngineTest {
protected:
    Camera* camera = nullptr;
    ArrowIndicator3D* arrow = nullptr;
    GameObject* icon = nullptr;
    Transform* spot = nullptr;
    RectTransform* area = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        Screen::Reset();
        // The arrow's fields are assigned after AddComponent, so the batch holds back waking until
        // EndBatch, when the camera, area and icon are in place.
        scene().BeginBatch();
        // The shop camera looking down at the origin from behind.
        GameObject* cam = scene().CreateObject("Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0.0f, 10.0f, -10.0f});
        cam->transform()->SetEulerAngles({45.0f, 0.0f, 0.0f});
        camera = cam->AddComponent<Camera>();
        // The visible area: the screen less 100 px on every side.
        GameObject* canvas = scene().CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* areaGo = scene().CreateObject("VisibleArea", canvas->transform());
        area = areaGo->AddComponent<RectTransform>();
        area->Stretch();
        area->SetOffsetMin({100.0f, 100.0f});
        area->SetOffsetMax({-100.0f, -100.0f});
        // The arrow rig near the player, with its waiting spot 2 units ahead.
        GameObject* rig = scene().CreateObject("Arrow3D");
        GameObject* spotGo = scene().CreateObject("Default", rig->transform());
        spotGo->transform()->SetLocalPosition({0.0f, 0.5f, 2.0f});
        spot = spotGo->transform();
        icon = scene().CreateObject("Icon", spot);
        // Starts hidden, so a test that finds the icon active knows that SetTarget switched it on.
        icon->SetActive(false);
        arrow = rig->AddComponent<ArrowIndicator3D>();
        arrow->arrowIcon = icon;
        arrow->defaultArrowPosition = spot;
        arrow->visibleAreaRect = area;
        scene().EndBatch();
        Frame();
    }
    // Screen is static state and outlives the fixture, so it is reset here as well as in SetUp to
    // keep one test's size out of the next.
    void TearDown() override {
        EngineTest::TearDown();
        Screen::Reset();
    }
    Transform* Pad(const glm::vec3& p, const char* name = "Pad") {
        GameObject* go = scene().CreateObject(name);
        go->transform()->SetPosition(p);
        return go->transform();
    }
    // Counts the offset points directly under a transform. A result of 1 after repeated SetTarget
    // calls shows that the point was moved, not created again.
    int Offsets(Transform* t) {
        int n = 0;
        for (Transform* c : t->children())
            if (c->gameObject()->name() == "ArrowTargetOffset") ++n;
        return n;
    }
};

TEST_F(ArrowIndicator3DTest, TargetIsAPointAboveThePadAndOnlyThePadRemovesIt) {
    // The fixture assigns no camera to the arrow; it found the tagged one by itself.
    EXPECT_EQ(arrow->mainCamera.Get(), camera);
    Transform* pad = Pad({0.0f, 0.0f, 3.0f});
    Transform* other = Pad({4.0f, 0.0f, 3.0f}, "Other");
    arrow->SetTarget(pad, 1.0f);
    Transform* offset = arrow->target.Get();
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->gameObject()->name(), "ArrowTargetOffset");
    EXPECT_EQ(offset->parent(), pad);
    EXPECT_EQ(offset->localPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(offset->localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(icon->activeSelf());

    // The offset point is a child of pad, so a request that names another transform must leave the
    // current target alone.
    arrow->RemoveTarget(other);
    EXPECT_EQ(arrow->target.Get(), offset);
    arrow->RemoveTarget(pad);
    EXPECT_FALSE(arrow->target);
    EXPECT_FALSE(icon->activeSelf());
    // One more frame shows that the per-frame update does not bring the hidden icon back.
    Frame();
    EXPECT_FALSE(icon->activeSelf());

    // Pointing at the same pad again reuses its offset point.
    arrow->SetTarget(pad, 2.0f);
    arrow->SetTarget(pad, 1.5f);
    EXPECT_EQ(Offsets(pad), 1);
    EXPECT_EQ(arrow->target->localPosition(), glm::vec3(0.0f, 1.5f, 0.0f));
    arrow->SetTarget(nullptr, 1.0f);  // nothing given: nothing changes
    EXPECT_EQ(arrow->target->parent(), pad);
    arrow->RemoveTarget();
    EXPECT_FALSE(arrow->target);
}

TEST_F(ArrowIndicator3DTest, HoversAboveATargetInView) {
    Transform* pad = Pad({1.0f, 0.0f, 2.0f});
    arrow->SetTarget(pad, 1.0f);
    ASSERT_TRUE(arrow->IsTargetInVisibleArea());
    // Two seconds are enough for the flight to finish, so the icon's resting pose is what gets
    // measured.
    RunFor(2.0f);
    Transform* it = icon->transform();
    EXPECT_EQ(it->parent(), arrow->target.Get());
    // The heights add up: the offset point is 1 above the pad and the icon rests 1 above that
    // point, so it ends 2 above the ground.
    EXPECT_NEAR(glm::distance(it->localPosition(), glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-3f);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(it->localRotation(), Math::Euler({90.0f, 0.0f, 0.0f}))), 1.0f, 1e-6f);
    // It points down at the pad.
    EXPECT_NEAR(glm::dot(it->forward(), glm::vec3(0.0f, -1.0f, 0.0f)), 1.0f, 1e-4f);
}

TEST_F(ArrowIndicator3DTest, WaitsAtItsSpotFacingATargetOutOfView) {
    Transform* pad = Pad({30.0f, 0.0f, 0.0f});  // far to the right, off screen
    arrow->SetTarget(pad, 1.0f);
    EXPECT_FALSE(arrow->IsTargetInVisibleArea());
    RunFor(2.0f);
    Transform* it = icon->transform();
    EXPECT_EQ(it->parent(), spot);
    EXPECT_NEAR(glm::length(it->localPosition()), 0.0f, 1e-3f);
    // The rig turns, not just the icon. The offset point is at (30, 1, 0), so looking straight at
    // it would tilt forward by about 1/30 = 0.033; the y check below allows no such tilt.
    const glm::vec3 f = arrow->transform()->forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);  // turned about the vertical toward the pad
    EXPECT_NEAR(f.y, 0.0f, 1e-5f);

    // In view again: it flies over.
    pad->SetPosition({0.0f, 0.0f, 1.0f});
    RunFor(2.0f);
    EXPECT_EQ(it->parent(), arrow->target.Get());
}

TEST_F(ArrowIndicator3DTest, VisibleAreaCases) {
    Transform* pad = Pad({0.0f, 0.0f, 0.0f});
    // With a height of 0 the offset point coincides with the pad, so the pad's own position
    // decides the result in the cases below.
    arrow->SetTarget(pad, 0.0f);
    EXPECT_TRUE(arrow->IsTargetInVisibleArea());
    // On screen, but inside the 100 px margin the area leaves.
    const glm::vec3 nearEdge = camera->ScreenToWorldPoint({50.0f, 640.0f, 12.0f});
    pad->SetPosition(nearEdge);
    EXPECT_FALSE(arrow->IsTargetInVisibleArea());
    // Directly behind the camera: the mirrored point would fall inside, yet it is not visible.
    pad->SetPosition(camera->transform()->position() - camera->transform()->forward() * 10.0f);
    EXPECT_FALSE(arrow->IsTargetInVisibleArea());
    // Without a rectangle the answer is false, even for the origin, which counted as visible at
    // the start of this test.
    arrow->visibleAreaRect = nullptr;
    pad->SetPosition({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(arrow->IsTargetInVisibleArea());
}

TEST_F(ArrowIndicator3DTest, KeepsItsOwnSizeUnderAScaledParent) {
    Transform* pad = Pad({0.0f, 0.0f, 0.0f});
    pad->SetLocalScale({2.0f, 4.0f, 0.00001f});
    arrow->SetTarget(pad, 1.0f);
    Frame();
    ASSERT_EQ(icon->transform()->parent(), arrow->target.Get());
    // The icon cancels the scale it inherits from the pad: 1/2 = 0.5 across and 1/4 = 0.25 up,
    // while z stays at 1.
    const glm::vec3 s = icon->transform()->localScale();
    EXPECT_FLOAT_EQ(s.x, 0.5f);
    EXPECT_FLOAT_EQ(s.y, 0.25f);
    EXPECT_FLOAT_EQ(s.z, 1.0f);  // a vanishing scale is not divided by
}

TEST_F(ArrowIndicator3DTest, RemovingTheTargetBringsTheArrowHome) {
    Transform* pad = Pad({0.0f, 0.0f, 1.0f});
    arrow->SetTarget(pad, 1.0f);
    RunFor(0.5f);
    ASSERT_EQ(icon->transform()->parent(), arrow->target.Get());
    // The icon must leave the pad's hierarchy within this call, with no frame in between, or
    // destroying the pad below would take the icon along with its other descendants.
    arrow->RemoveTarget(pad);
    EXPECT_EQ(icon->transform()->parent(), spot);
    DestroyImmediate(pad->gameObject());
    EXPECT_TRUE(icon->IsAlive());
}

}  // namespace
