/*
 * Checks the rectangle layout from the bare arithmetic up to screen pixels. A table tests the
 * solver that turns anchors, pivot, position and size into a placed rectangle. The fixture tests
 * then build nested elements on a canvas and follow them through world corners, canvas scale,
 * rotation and the mapping of screen points back to local ones. Corner arrays run lower-left,
 * upper-left, upper-right, lower-right throughout. Queries made right after a field is edited must
 * see the new value, so no frame is run between the two.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/CanvasScaler.h"
#include "ui/RectUtil.h"

namespace {

// localPosition is where the element's pivot lands, measured from the parent's pivot. rect is
// measured from the element's own pivot, so a centred 50 x 30 element starts at (-25, -15).
struct SolveCase {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    glm::vec2 localPosition;
    Rect rect;
};

class RectSolveCases : public ::testing::TestWithParam<SolveCase> {};

TEST_P(RectSolveCases, PlacesThePivotAndSizesTheRectangle) {
    const SolveCase& c = GetParam();
    const Rect parent(-200, -100, 400, 200);  // a 400x200 parent with a centred pivot
    RectTransform::Solved s =
        RectTransform::Solve(parent, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
    EXPECT_NEAR(s.localPosition.x, c.localPosition.x, 1e-4f) << c.what;
    EXPECT_NEAR(s.localPosition.y, c.localPosition.y, 1e-4f) << c.what;
    EXPECT_NEAR(s.rect.x, c.rect.x, 1e-4f) << c.what;
    EXPECT_NEAR(s.rect.y, c.rect.y, 1e-4f) << c.what;
    EXPECT_NEAR(s.rect.width, c.rect.width, 1e-4f) << c.what;
    EXPECT_NEAR(s.rect.height, c.rect.height, 1e-4f) << c.what;
}

// In the top strip the anchors span the full width at the top edge, so the size is 400 + 0 by 0 +
// 50. The pivot is at the middle of the top, so it lands at (0, 100 - 10) = (0, 90), and the
// rectangle starts at (-0.5 * 400, -1 * 50) = (-200, -50). Where the anchors are apart, sizeDelta
// is added to the distance between them: the margins case gives 400 - 20 = 380 by 200 - 40 = 160.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectSolveCases,
    ::testing::Values(
        SolveCase{"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {50, 30}, {10, 20},
                  Rect(-25, -15, 50, 30)},
        SolveCase{"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {0, 0},
                  Rect(-190, -80, 380, 160)},
        SolveCase{"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {-195, -95}, Rect(0, 0, 10, 10)},
        SolveCase{"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 50}, {0, 90}, Rect(-200, -50, 400, 50)},
        SolveCase{"upper-right pivot", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}, {200, 100},
                  Rect(-100, -100, 100, 100)},
        SolveCase{"left half", {0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0}, {-200, 0}, Rect(0, -100, 200, 200)}));

class RectTransformTest : public UiTest {};

TEST_F(RectTransformTest, WorldCornersFollowNestedLayoutAndLaterEdits) {
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = MakeRect(canvas->transform(), "Panel", {100, 200}, {300, 400});
    GameObject* childGo = scene().CreateObject("Child", panel->transform());
    auto* child = childGo->AddComponent<RectTransform>();
    child->anchorMin = {1, 1};
    child->anchorMax = {1, 1};
    // With the pivot in the upper-right corner, the Transform's position is that corner: (400 -
    // 10, 600 - 10) = (390, 590). The lower-left corner then follows from the size as (340, 570).
    child->pivot = {1, 1};
    child->anchoredPosition = {-10, -10};
    child->sizeDelta = {50, 20};

    glm::vec3 c[4];
    child->GetWorldCorners(c);
    // Upper-right of the panel is (400, 600); the child hangs 10 units inside it.
    EXPECT_NEAR(c[0].x, 340.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, 570.0f, 1e-3f);
    EXPECT_NEAR(c[1].y, 590.0f, 1e-3f);  // upper-left
    EXPECT_NEAR(c[2].x, 390.0f, 1e-3f);  // upper-right
    EXPECT_NEAR(c[3].x, 390.0f, 1e-3f);  // lower-right
    EXPECT_NEAR(c[3].y, 570.0f, 1e-3f);
    // The layout is written into the engine Transform.
    EXPECT_NEAR(child->transform()->position().x, 390.0f, 1e-3f);
    EXPECT_NEAR(child->transform()->position().y, 590.0f, 1e-3f);

    // Editing a parent field is seen by the next query, without a frame.
    panel->anchoredPosition = {0, 0};
    // The panel's upper-right corner is now (100, 100), and the child's is 10 inside it at (90,
    // 90).
    panel->sizeDelta = {100, 100};
    child->GetWorldCorners(c);
    EXPECT_NEAR(c[2].x, 90.0f, 1e-3f);
    EXPECT_NEAR(c[2].y, 90.0f, 1e-3f);

    // The Transform's scale still applies to the element and its children.
    panel->transform()->SetLocalScale({2, 2, 1});
    // The panel scales about its pivot, which lies at the origin, so the child's corner goes from
    // 90 to 180.
    child->GetWorldCorners(c);
    EXPECT_NEAR(c[2].x, 180.0f, 1e-3f);
    EXPECT_NEAR(c[2].y, 180.0f, 1e-3f);
}

TEST_F(RectTransformTest, OffsetsAndSizeSettersKeepTheAnchors) {
    Canvas* canvas = MakeCanvas();
    RectTransform* parent = MakeRect(canvas->transform(), "Parent", {0, 0}, {400, 200});
    GameObject* go = scene().CreateObject("Bar", parent->transform());
    auto* bar = go->AddComponent<RectTransform>();
    bar->anchorMin = {0, 0};
    bar->anchorMax = {1, 0};
    bar->pivot = {0.5f, 0};
    // Offsets are distances from the anchors to the lower-left and upper-right corners. The bar
    // runs from x = 10 to 400 - 30 = 370, which is 360 wide. Both vertical anchors sit at the
    // bottom, so its height is 25 - 5 = 20.
    bar->SetOffsetMin({10, 5});
    bar->SetOffsetMax({-30, 25});
    Rect r = bar->rect();
    EXPECT_NEAR(r.width, 360.0f, 1e-3f);
    EXPECT_NEAR(r.height, 20.0f, 1e-3f);
    // Read back after the second setter, to show that moving the upper-right corner left the
    // lower-left one in place.
    EXPECT_NEAR(bar->offsetMin().x, 10.0f, 1e-3f);
    EXPECT_NEAR(bar->offsetMax().y, 25.0f, 1e-3f);
    glm::vec3 c[4];
    bar->GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, 10.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, 5.0f, 1e-3f);
    EXPECT_NEAR(c[2].x, 370.0f, 1e-3f);

    // Axis 0 is the width. The anchors still span the parent's 400 units, so a width of 100 takes
    // a sizeDelta.x of -300.
    bar->SetSizeWithCurrentAnchors(0, 100);
    EXPECT_NEAR(bar->rect().width, 100.0f, 1e-3f);
    EXPECT_EQ(bar->anchorMax, glm::vec2(1, 0));
}

TEST_F(RectTransformTest, ScreenPointsMapToLocalPointsOnScaledAndRotatedElements) {
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    scaler->constantScaleFactor = 2.0f;
    RectTransform* box = MakeRect(canvas->transform(), "Box", {50, 50}, {100, 40});
    // Canvas units are 2 px: the box spans pixels (100,100)-(300,180).
    glm::vec2 local;
    // Pixel (200, 140) is (100, 70) in canvas units. Less the box's pivot at (50, 50), that leaves
    // (50, 20).
    ASSERT_TRUE(RectUtil::ScreenPointToLocalPointInRectangle(box, {200, 140}, &local));
    EXPECT_NEAR(local.x, 50.0f, 1e-3f);
    EXPECT_NEAR(local.y, 20.0f, 1e-3f);
    EXPECT_TRUE(RectUtil::RectangleContainsScreenPoint(box, {101, 101}));
    EXPECT_FALSE(RectUtil::RectangleContainsScreenPoint(box, {99, 140}));
    EXPECT_FALSE(RectUtil::RectangleContainsScreenPoint(box, {200, 181}));

    // Turned a quarter about its pivot (its lower-left corner), the box points up.
    box->transform()->SetLocalEulerAngles({0, 0, 90});
    glm::vec2 sc[4];
    ASSERT_TRUE(box->GetScreenCorners(sc));
    // The corner is 100 units right of the pivot before the turn and 100 above it after, at (50,
    // 150) in units or (100, 300) in pixels.
    EXPECT_NEAR(sc[3].x, 100.0f, 1e-2f);  // lower-right corner went above the pivot
    EXPECT_NEAR(sc[3].y, 300.0f, 1e-2f);
    // Pixel (60, 200) is (30, 100) in units, or (-20, 50) from the pivot. Turning that back a
    // quarter gives (50, 20), the same local point as before.
    ASSERT_TRUE(RectUtil::ScreenPointToLocalPointInRectangle(box, {60, 200}, &local));
    EXPECT_NEAR(local.x, 50.0f, 1e-2f);
    EXPECT_NEAR(local.y, 20.0f, 1e-2f);
    EXPECT_TRUE(RectUtil::RectangleContainsScreenPoint(box, {60, 200}));
    // This pixel was the centre of the box before the turn. The box now covers x from 20 to 100
    // and y from 100 to 300, so it lies outside.
    EXPECT_FALSE(RectUtil::RectangleContainsScreenPoint(box, {200, 140}));
}

TEST_F(RectTransformTest, ProjectiveQuadMappingIsExactForAPerspectiveQuad) {
    // A trapezoid, as a rectangle seen tilted away: its centre is not the midpoint of the
    // screen quad, and the mapping must still return the corners and their diagonals' meeting.
    const glm::vec2 quad[4] = {{0, 0}, {40, 100}, {160, 100}, {200, 0}};
    // The result is a fraction of the rectangle: (0, 0) at the first corner and (1, 1) at the
    // third.
    glm::vec2 n;
    ASSERT_TRUE(RectUtil::ScreenToQuad(quad, {0, 0}, &n));
    EXPECT_NEAR(n.x, 0.0f, 1e-4f);
    EXPECT_NEAR(n.y, 0.0f, 1e-4f);
    ASSERT_TRUE(RectUtil::ScreenToQuad(quad, {160, 100}, &n));
    EXPECT_NEAR(n.x, 1.0f, 1e-4f);
    EXPECT_NEAR(n.y, 1.0f, 1e-4f);
    // Diagonals (0,0)-(160,100) and (40,100)-(200,0) cross at (100, 62.5).
    ASSERT_TRUE(RectUtil::ScreenToQuad(quad, {100, 62.5f}, &n));
    EXPECT_NEAR(n.x, 0.5f, 1e-4f);
    EXPECT_NEAR(n.y, 0.5f, 1e-4f);
    // With its four corners in one point the quad has no area and no mapping to invert, so the
    // call must report failure.
    const glm::vec2 flat[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_FALSE(RectUtil::ScreenToQuad(flat, {1, 1}, &n));
}

TEST_F(RectTransformTest, WorldSpaceCanvasUsesItsOwnUnitsAndNeedsACameraForTheScreen) {
    Canvas* canvas = MakeCanvas("WorldCanvas");
    canvas->renderMode = CanvasRenderMode::WorldSpace;
    auto* root = canvas->GetComponent<RectTransform>();
    root->sizeDelta = {200, 100};
    canvas->transform()->SetPosition({5, 2, 0});
    // At 0.01 per unit, the 200 x 100 canvas is 2 x 1 in the world. Centred on (5, 2), its
    // lower-left corner is (5 - 1, 2 - 0.5) = (4, 1.5), and the 50-unit label reaches 0.5 further
    // each way.
    canvas->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
    RectTransform* label = MakeRect(canvas->transform(), "Label", {0, 0}, {50, 50});
    glm::vec3 c[4];
    label->GetWorldCorners(c);
    // The canvas's lower-left corner is 100 x 50 units left of and below its centre.
    EXPECT_NEAR(c[0].x, 4.0f, 1e-4f);
    EXPECT_NEAR(c[0].y, 1.5f, 1e-4f);
    EXPECT_NEAR(c[2].x, 4.5f, 1e-4f);
    EXPECT_NEAR(c[2].y, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    glm::vec2 sc[4];
    EXPECT_FALSE(label->GetScreenCorners(sc));  // no camera in this scene
}

TEST_F(RectTransformTest, ElementOffCanvasHasNoScreenCorners) {
    GameObject* go = scene().CreateObject("Loose");
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = {10, 20};
    // An element without a parent or canvas still has a rectangle, made from its size and its
    // centred pivot. It is the step to the screen that fails.
    EXPECT_EQ(rt->rect(), Rect(-5, -10, 10, 20));
    glm::vec2 sc[4];
    EXPECT_FALSE(rt->GetScreenCorners(sc));
    glm::vec2 local;
    EXPECT_FALSE(RectUtil::ScreenPointToLocalPointInRectangle(rt, {0, 0}, &local));
    // A null element is a valid argument here and gives false.
    EXPECT_FALSE(RectUtil::ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, &local));
}

}  // namespace
