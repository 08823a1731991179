/*
 * Checks where guide arrows are placed and how the manager hands them out. The fixture sets up a
 * camera at the origin, a canvas and an arrow template, so a screen pixel can be turned into a
 * world point and the resulting arrow position compared in pixels. One group calls
 * OffScreenPlacement directly with screen points, and the other adds targets and reads the arrows
 * after a frame. Arrows are taken from a pool and returned to it, which is why some tests compare
 * pointers to see whether the same arrow comes back. The last test adds HUD elements that arrows
 * at the screen edge have to avoid.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "guidance/ArrowIndicator.h"
#include "guidance/ArrowIndicatorManager.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "scene/Engine.h"
#include "support/EngineFixture.h"
#include "ui/Canvas.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Sprites.h"
#include "ui/UiKeepClear.h"
#include "ui/UiRenderer.h"

namespace {

// Screen 720 x 1280, margins 50 px: the arrow area is [50, 670] x [50, 1230].
class ArrowIndicatorManagerTest : public EngineTest {
protected:
    Camera* camera = nullptr;
    ArrowIndicatorManager* manager = nullptr;
    ArrowIndicator* prefab = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        // The screen size is global state, so it is reset before and after each test; another size
        // would shift the pixel numbers below.
        Screen::Reset();
        // A camera at the origin looking along +Z.
        GameObject* cam = scene().CreateObject("Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        prefab = MakePrefab();
        GameObject* canvas = scene().CreateObject("Canvas");
        auto* canvasRect = canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        manager = scene().CreateObject("Arrows")->AddComponent<ArrowIndicatorManager>();
        // AddTarget clones the template and puts the clone under this rect, so both references are
        // needed before a target is added.
        manager->canvasRect = canvasRect;
        manager->indicatorPrefab = prefab;
        Frame();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Screen::Reset();
    }

    // The arrow template: a base element with the icon and fill, and the arrow part.
    ArrowIndicator* MakePrefab() {
        // The template lives in the asset scene, apart from the live one, so it does not count as
        // an arrow in play itself.
        Scene& assets = Engine::Get().assetScene();
        GameObject* root = assets.CreateObject("Arrow");
        root->AddComponent<RectTransform>()->sizeDelta = {0.0f, 0.0f};
        auto* arrow = root->AddComponent<ArrowIndicator>();
        GameObject* base = assets.CreateObject("Base", root->transform());
        base->AddComponent<RectTransform>()->sizeDelta = {90.0f, 90.0f};
        GameObject* icon = assets.CreateObject("Icon", base->transform());
        icon->AddComponent<RectTransform>()->sizeDelta = {60.0f, 60.0f};
        arrow->tagetImage = icon->AddComponent<Image>();
        GameObject* fill = assets.CreateObject("Fill", base->transform());
        fill->AddComponent<RectTransform>()->sizeDelta = {80.0f, 10.0f};
        arrow->Filler = fill->AddComponent<Image>();
        GameObject* pointer = assets.CreateObject("Pointer", base->transform());
        pointer->AddComponent<RectTransform>()->sizeDelta = {40.0f, 40.0f};
        pointer->AddComponent<Image>();
        arrow->baseObject = base;
        arrow->arrowObject = pointer;
        return arrow;
    }

    // The world point that the camera sees at a screen pixel, `depth` in front (or behind).
    glm::vec3 AtScreen(float x, float y, float depth) {
        // Negating a point mirrors it through the camera because the camera sits at the origin. A
        // point (x, y, z) and its negative share the ratios x/z and y/z, hence the same pixel.
        if (depth > 0.0f) return camera->ScreenToWorldPoint({x, y, depth});
        // Behind: the mirror through the camera of the point in front; it projects to the
        // same pixel with a negative depth.
        return -camera->ScreenToWorldPoint({x, y, -depth});
    }
    Transform* Target(const glm::vec3& p) {
        GameObject* go = scene().CreateObject("Target");
        go->transform()->SetPosition(p);
        return go->transform();
    }
    // Direction of the arrow part's own up axis on screen: (0, -1) points down and (1, 0) points
    // right.
    static glm::vec2 Pointing(const ArrowIndicator* a) {
        return glm::vec2(a->arrowObject->transform()->rotation() * glm::vec3(0.0f, 1.0f, 0.0f));
    }
    static glm::vec2 BasePosition(const ArrowIndicator* a) {
        Canvas::ForceUpdateCanvases();  // the layout must keep what was set
        return glm::vec2(a->baseObject->transform()->position());
    }
};

struct EdgeCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Pixels in x and y, depth in z; a negative depth lies behind the camera.
    glm::vec3 screenPoint;
    glm::vec2 position;
};

class ArrowEdgeTest : public ArrowIndicatorManagerTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ArrowEdgeTest, OffScreenArrowSticksToTheEdgeAndPointsFromTheCentre) {
    const EdgeCase& c = GetParam();
    const ArrowIndicatorManager::Placement p = manager->OffScreenPlacement(c.screenPoint);
    EXPECT_NEAR(p.position.x, c.position.x, 1e-3f);
    EXPECT_NEAR(p.position.y, c.position.y, 1e-3f);
    EXPECT_FLOAT_EQ(p.position.z, 0.0f);
    // The arrow's up, turned by the angle, points from the screen centre to the arrow.
    const glm::vec2 expected = glm::normalize(c.position - glm::vec2(360.0f, 640.0f));
    // The direction is taken to the clamped position, not to the raw point. For RightClampedHeight
    // that is (310, 590) from the centre, which normalises to about (0.47, 0.89).
    const glm::vec3 up = Math::Euler({0.0f, 0.0f, p.angle}) * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(up.x, expected.x, 1e-4f);
    EXPECT_NEAR(up.y, expected.y, 1e-4f);
}

// Each axis is clamped on its own, so (2000, 1500) ends in the corner (670, 1230). Behind the
// camera, x and y are negated before the clamp: (300, 500) becomes (-300, -500) and lands on (50,
// 50), while (-300, 600) becomes (300, -600) and lands on (300, 50).
INSTANTIATE_TEST_SUITE_P(Table, ArrowEdgeTest,
                         ::testing::Values(EdgeCase{"RightAtMidHeight", {900, 640, 10}, {670, 640}},
                                           EdgeCase{"RightClampedHeight", {2000, 1500, 10}, {670, 1230}},
                                           EdgeCase{"Above", {360, 3000, 10}, {360, 1230}},
                                           EdgeCase{"BelowLeft", {-400, -100, 10}, {50, 50}},
                                           EdgeCase{"BehindWithPositiveXY", {300, 500, -5}, {50, 50}},
                                           EdgeCase{"BehindOnTheLeft", {-300, 600, -5}, {300, 50}}),
                         [](const ::testing::TestParamInfo<EdgeCase>& i) { return i.param.name; });

TEST_F(ArrowIndicatorManagerTest, NamedRotations) {
    // Angles grow anticlockwise from straight up: right is -90, up is 0, left is 90.
    EXPECT_NEAR(manager->OffScreenPlacement({900, 640, 10}).angle, -90.0f, 1e-3f);
    EXPECT_NEAR(manager->OffScreenPlacement({360, 3000, 10}).angle, 0.0f, 1e-3f);
    EXPECT_NEAR(manager->OffScreenPlacement({-900, 640, 10}).angle, 90.0f, 1e-3f);
    // Exactly at the centre behind the camera: mirrored to the corner.
    EXPECT_NEAR(manager->OffScreenPlacement({360, 640, -1}).position.x, 50.0f, 1e-3f);
}

TEST_F(ArrowIndicatorManagerTest, FollowsItsTargetOnAndOffScreen) {
    Transform* t = Target(AtScreen(200.0f, 900.0f, 10.0f));
    auto sprite = Sprites::ByName("icon:star");
    ArrowIndicator* a = manager->AddTarget(t, sprite);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tagetImage->sprite, sprite);
    EXPECT_TRUE(a->baseObject->activeSelf());
    // The manager moves its arrows during the frame, so a frame has to pass after each change of
    // the target before the position is read.
    Frame();
    glm::vec2 at = BasePosition(a);
    EXPECT_NEAR(at.x, 200.0f, 0.05f);
    EXPECT_NEAR(at.y, 900.0f, 0.05f);
    EXPECT_NEAR(Pointing(a).y, -1.0f, 1e-4f);  // over the target, pointing down

    t->SetPosition(AtScreen(1000.0f, 640.0f, 10.0f));
    Frame();
    at = BasePosition(a);
    // Pixel 1000 is beyond the 720 wide screen, so x stops at the margin and the height is kept.
    EXPECT_NEAR(at.x, 670.0f, 0.05f);
    EXPECT_NEAR(at.y, 640.0f, 0.05f);
    EXPECT_NEAR(Pointing(a).x, 1.0f, 1e-4f);

    t->SetPosition(AtScreen(300.0f, 500.0f, -5.0f));  // behind the camera
    Frame();
    at = BasePosition(a);
    // Behind the camera, the pixel (300, 500) is negated and clamped as in the table above, which
    // puts the arrow in the lower left corner.
    EXPECT_NEAR(at.x, 50.0f, 0.05f);
    EXPECT_NEAR(at.y, 50.0f, 0.05f);
}

TEST_F(ArrowIndicatorManagerTest, OneArrowPerTargetAndRemovedArrowsAreReused) {
    Transform* a = Target({0, 0, 10});
    Transform* b = Target({1, 0, 10});
    ArrowIndicator* first = manager->AddTarget(a, nullptr);
    ASSERT_NE(first, nullptr);
    // A second request for the same target returns null and leaves the first arrow in place, so a
    // caller must not take null to mean that the target has no arrow.
    EXPECT_EQ(manager->AddTarget(a, nullptr), nullptr);
    EXPECT_EQ(manager->activeIndicators.size(), 1u);
    manager->RemoveTarget(b);  // has none: nothing happens
    EXPECT_EQ(manager->activeIndicators.size(), 1u);

    manager->RemoveTarget(a);
    // A returned arrow is hidden but keeps its object, ready for the next target.
    EXPECT_FALSE(first->baseObject->activeSelf());
    EXPECT_FALSE(first->arrowObject->activeSelf());
    EXPECT_EQ(manager->indicatorPool.size(), 1u);
    EXPECT_EQ(manager->AddTarget(b, nullptr), first);  // from the pool, not a new clone
    EXPECT_TRUE(manager->indicatorPool.empty());
    EXPECT_TRUE(first->baseObject->activeSelf());
    // The pool is empty again at this point, so a second arrow has to be cloned.
    ArrowIndicator* second = manager->AddTarget(a, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->transform()->parent(), manager->canvasRect->transform());
}

TEST_F(ArrowIndicatorManagerTest, DestroyedTargetGivesItsArrowBack) {
    Transform* t = Target({0, 0, 10});
    ArrowIndicator* a = manager->AddTarget(t, nullptr);
    // RemoveTarget is not called here: the manager has to notice by itself that the target is
    // gone.
    Destroy(t->gameObject());
    Frame();  // destroyed at the end of this frame
    Frame();  // the next pass collects it
    EXPECT_TRUE(manager->activeIndicators.empty());
    ASSERT_EQ(manager->indicatorPool.size(), 1u);
    EXPECT_EQ(manager->indicatorPool.front().Get(), a);
    EXPECT_FALSE(a->baseObject->activeSelf());
    EXPECT_TRUE(a->IsAlive());  // arrows are never destroyed
}

TEST_F(ArrowIndicatorManagerTest, NoTemplateMeansNoArrow) {
    manager->indicatorPrefab = nullptr;
    Log::Capture log;
    EXPECT_EQ(manager->AddTarget(Target({0, 0, 10}), nullptr), nullptr);
    // The missing template is reported exactly once for the one request, and no half-made entry
    // stays in the active list.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(manager->activeIndicators.empty());
}

}  // namespace

namespace {

// An off-screen arrow on the left edge at the height of a HUD button slides clear of it (to
// the nearer side), and one on the top edge slides sideways clear of a marked band.
TEST_F(ArrowIndicatorManagerTest, OffScreenArrowsKeepClearOfHudButtonsAndBands) {
    GameObject* hud = scene().CreateObject("Hud");
    hud->AddComponent<RectTransform>();
    hud->AddComponent<Canvas>();
    auto place = [&](const char* name, glm::vec2 center, glm::vec2 size) {
        GameObject* o = scene().CreateObject(name, hud->transform());
        auto* rt = o->AddComponent<RectTransform>();
        // Anchoring to the lower left corner makes the anchored position a screen pixel, so the
        // rectangles below can be compared with arrow positions directly.
        rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
        rt->anchoredPosition = center;
        rt->sizeDelta = size;
        o->AddComponent<Image>();
        return o;
    };
    // Covers x 30 to 150 and y 640 to 760. An arrow at height 690 is 50 from the lower side and 70
    // from the upper one, so it slides down.
    place("Profile", {90, 700}, {120, 120})->AddComponent<Button>();
    // Covers x 460 to 660 and y 1150 to 1210. An arrow at x 540 is 80 from the left side and 120
    // from the right one, so it slides left. Its centre on the top edge, at 1230, is outside the
    // band, but its clear radius still reaches in.
    place("Band", {560, 1180}, {200, 60})->AddComponent<UiKeepClear>();
    // The rectangles to avoid are gathered while the UI is built, so this must follow the creation
    // of the HUD and precede the placements.
    UiRenderer::Instance().Build();
    ASSERT_EQ(UiRenderer::Instance().keptClear().size(), 2u);

    // The arrow's centre stops this far from the side it slid past, so its whole circle is clear
    // and not just its centre.
    const float r = ArrowIndicatorManager::kArrowClearRadius;
    const glm::vec3 left = manager->OffScreenPlacement({-900, 690, 10}).position;
    EXPECT_NEAR(left.x, 50.0f, 1e-3f) << "still on its edge";
    EXPECT_NEAR(left.y, 640.0f - r, 1e-3f) << "below the button, the nearer side";
    const glm::vec3 top = manager->OffScreenPlacement({540, 3000, 10}).position;
    EXPECT_NEAR(top.y, 1230.0f, 1e-3f);
    EXPECT_NEAR(top.x, 460.0f - r, 1e-3f) << "left of the band, the nearer side";
    const glm::vec3 free = manager->OffScreenPlacement({-900, 300, 10}).position;
    EXPECT_NEAR(free.y, 300.0f, 1e-3f) << "nothing in the way: unchanged";
}

}  // namespace
