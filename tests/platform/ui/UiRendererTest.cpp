/*
 * Builds UI scenes and inspects the mesh that the renderer makes from them: draw order, colours,
 * positions, batches and what is left out. Elements are appended back to front, so the position of
 * a vertex in the mesh shows when it is drawn. One test follows the mesh on to the draw commands,
 * and a separate parameterised suite checks that the UI component types are registered with the
 * fields scenes need.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "render/UiDraw.h"
#include "scene/Reflection.h"
#include "ui/CanvasGroup.h"
#include "ui/Sprites.h"
#include "ui/UiRenderer.h"

namespace {

class UiRendererTest : public UiTest {
protected:
    // This and LastColor need a mesh that is not empty, since front() and back() are undefined on
    // an empty vertex list.
    Color FirstColor() { return UiRenderer::Instance().mesh().vertices().front().color; }
    Color LastColor() { return UiRenderer::Instance().mesh().vertices().back().color; }
    std::size_t Vertices() { return UiRenderer::Instance().mesh().vertexCount(); }
};

TEST_F(UiRendererTest, CanvasesDrawBackToFrontAndElementsInHierarchyOrder) {
    Canvas* a = MakeCanvas("A", 0);
    Canvas* b = MakeCanvas("B", 1);
    MakeImage(a->transform(), "Red", {0, 0}, {50, 50})->color = Color(1, 0, 0);
    MakeImage(b->transform(), "Blue", {0, 0}, {50, 50})->color = Color(0, 0, 1);
    UiRenderer::Instance().Build();
    // A plain image is two triangles, six vertices, so two images make 12.
    ASSERT_EQ(Vertices(), 12u);
    EXPECT_EQ(FirstColor(), Color(1, 0, 0));
    EXPECT_EQ(LastColor(), Color(0, 0, 1));

    a->sortingOrder = 2;
    UiRenderer::Instance().Build();
    EXPECT_EQ(FirstColor(), Color(0, 0, 1));
    EXPECT_EQ(LastColor(), Color(1, 0, 0));

    // A child draws after its parent.
    MakeImage(b->transform()->GetChild(0), "Green", {0, 0}, {10, 10})->color = Color(0, 1, 0);
    UiRenderer::Instance().Build();
    ASSERT_EQ(Vertices(), 18u);
    // Canvas B now sorts below A, which gives Blue vertices 0 to 5, its child Green 6 to 11 and
    // Red 12 to 17. Index 6 is therefore the first green one.
    EXPECT_EQ(UiRenderer::Instance().mesh().vertices()[6].color, Color(0, 1, 0));
}

TEST_F(UiRendererTest, GroupsFadeBranchesAndHiddenThingsDrawNothing) {
    Canvas* c = MakeCanvas();
    RectTransform* panel = MakeRect(c->transform(), "Panel", {0, 0}, {100, 100});
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    Image* img = MakeImage(panel->transform(), "Icon", {0, 0}, {10, 10});
    img->color = Color(1, 1, 1, 0.5f);
    UiRenderer::Instance().Build();
    ASSERT_EQ(Vertices(), 6u);
    // The group's alpha multiplies the image's own: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(FirstColor().a, 0.25f, 1e-6f);

    // A fully faded group must add no vertices at all, rather than transparent ones. The steps
    // below undo each way of hiding before trying the next, so every zero has a single cause.
    group->alpha = 0.0f;
    UiRenderer::Instance().Build();
    EXPECT_EQ(Vertices(), 0u);
    group->alpha = 1.0f;
    img->SetEnabled(false);
    UiRenderer::Instance().Build();
    EXPECT_EQ(Vertices(), 0u);
    img->SetEnabled(true);
    panel->gameObject()->SetActive(false);
    UiRenderer::Instance().Build();
    EXPECT_EQ(Vertices(), 0u);
    panel->gameObject()->SetActive(true);
    c->SetEnabled(false);
    UiRenderer::Instance().Build();
    EXPECT_EQ(Vertices(), 0u);
}

TEST_F(UiRendererTest, WorldCanvasWithoutACameraIsSkipped) {
    Canvas* w = MakeCanvas("World");
    w->renderMode = CanvasRenderMode::WorldSpace;
    MakeImage(w->transform(), "Sign", {0, 0}, {10, 10});
    UiRenderer::Instance().Build();
    EXPECT_EQ(Vertices(), 0u);
}

TEST_F(UiRendererTest, ScreenCanvasVerticesArePixels) {
    Canvas* c = MakeCanvas();
    MakeImage(c->transform(), "Box", {10, 20}, {30, 40});
    UiRenderer::Instance().Build();
    ASSERT_EQ(Vertices(), 6u);
    float minX = 1e9f, maxY = -1e9f;
    for (const UiVertex& v : UiRenderer::Instance().mesh().vertices()) {
        minX = std::min(minX, v.pos.x);
        maxY = std::max(maxY, v.pos.y);
    }
    EXPECT_NEAR(minX, 10.0f, 1e-3f);
    // The top edge is the lower-left y plus the height: 20 + 40 = 60.
    EXPECT_NEAR(maxY, 60.0f, 1e-3f);
}

TEST_F(UiRendererTest, DrawHandsTheBatchesToTheRenderer) {
    Canvas* c = MakeCanvas();
    MakeImage(c->transform(), "Plain", {0, 0}, {10, 10});
    Image* ring = MakeImage(c->transform(), "Ring", {20, 0}, {10, 10});
    ring->spriteName = "ring";
    UiDraw::Clear();
    // Build() is not called first: Draw() is expected to fill the mesh itself.
    UiRenderer::Instance().Draw();
    const auto& mesh = UiRenderer::Instance().mesh();
    ASSERT_EQ(mesh.batches().size(), 2u);  // two textures, two batches
    EXPECT_EQ(UiDraw::Vertices().size(), 12u);
    std::size_t drawn = 0;
    for (const UiDraw::Command& cmd : UiDraw::Commands()) drawn += cmd.count;
    // The command counts must add up to the whole mesh, 6 for the plain image and 6 for the ring,
    // so that nothing is dropped or drawn twice.
    EXPECT_EQ(drawn, 12u);
    EXPECT_EQ(UiDraw::Commands().back().texture, Sprites::Ring()->texture.get());
    UiDraw::Clear();
}

struct FieldCase {
    const char* type;
    const char* field;
};

// Needs no scene or UI fixture, because it only queries the type registry.
class UiRegistrationCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(UiRegistrationCases, SceneFilesCanCreateTheComponentAndSetTheField) {
    const FieldCase& c = GetParam();
    const ComponentType* t = TypeRegistry::Get().Find(c.type);
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_TRUE(t->factory) << c.type;
    EXPECT_NE(t->FindField(c.field), nullptr) << c.type << "." << c.field;
}

INSTANTIATE_TEST_SUITE_P(
    Types, UiRegistrationCases,
    ::testing::Values(FieldCase{"Canvas", "sortingOrder"}, FieldCase{"CanvasScaler", "matchWidthOrHeight"},
                      FieldCase{"RectTransform", "anchorMin"}, FieldCase{"Image", "fillAmount"},
                      FieldCase{"Image", "color"}, FieldCase{"Text", "text"}, FieldCase{"CanvasGroup", "alpha"},
                      FieldCase{"Button", "interactable"}, FieldCase{"Slider", "value"},
                      FieldCase{"Slider", "handleRect"}, FieldCase{"Toggle", "isOn"},
                      FieldCase{"InputField", "contentType"}, FieldCase{"UiBurst", "count"},
                      FieldCase{"JoystickBase", "handleRange"}));

}  // namespace
