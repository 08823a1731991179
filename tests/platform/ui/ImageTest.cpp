/*
 * Checks the triangles an image produces for its fill, slicing and aspect settings. The tests
 * mostly call BuildMesh directly with a chosen rectangle and group alpha, then measure the
 * vertices in the builder, so neither a canvas nor a rendered frame is involved. Meshes are plain
 * triangle lists, which makes each full quad six vertices. The builder is cleared between builds
 * so that each one is measured alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "UiFixture.h"
#include "ui/Sprites.h"
#include "ui/UiMeshBuilder.h"

namespace {

struct FillCase {
    FillMethod method;
    float amount;
    std::size_t vertices;
};

// UiTest is already a test fixture, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second test base.
class ImageFillCases : public UiTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFillCases, FillBuildsTheExpectedGeometryInsideTheRectangle) {
    const FillCase& c = GetParam();
    GameObject* go = scene().CreateObject("Fill");
    go->AddComponent<RectTransform>();
    Image* img = go->AddComponent<Image>();
    img->type = ImageType::Filled;
    img->fillMethod = c.method;
    img->fillAmount = c.amount;
    UiMeshBuilder mb;
    const Rect r(0, 0, 100, 50);
    img->BuildMesh(mb, r, 1.0f);
    EXPECT_EQ(mb.vertexCount(), c.vertices) << "amount " << c.amount;
    // The small tolerance allows for rounding where a cut meets an edge. With an amount of 0 there
    // are no vertices and the loop has nothing to check.
    for (const UiVertex& v : mb.vertices()) {
        EXPECT_GE(v.pos.x, -1e-3f);
        EXPECT_LE(v.pos.x, 100.0f + 1e-3f);
        EXPECT_GE(v.pos.y, -1e-3f);
        EXPECT_LE(v.pos.y, 50.0f + 1e-3f);
    }
}

// The radial sweep is a fan around the centre that gains a triangle at each corner it passes. A
// quarter runs from the bottom middle past one corner to the left middle, so 2 triangles or 6
// vertices; 0.9 passes all four corners, so 5 triangles or 15. A full circle falls back to the
// plain quad with 6.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ImageFillCases,
    ::testing::Values(FillCase{FillMethod::Horizontal, 0.0f, 0}, FillCase{FillMethod::Horizontal, 0.3f, 6},
                      FillCase{FillMethod::Horizontal, 1.0f, 6}, FillCase{FillMethod::Vertical, 0.5f, 6},
                      // Radial from the bottom, clockwise: one triangle per stretch of edge swept.
                      FillCase{FillMethod::Radial360, 0.0f, 0}, FillCase{FillMethod::Radial360, 0.1f, 3},
                      FillCase{FillMethod::Radial360, 0.125f, 3}, FillCase{FillMethod::Radial360, 0.25f, 6},
                      FillCase{FillMethod::Radial360, 0.4f, 9}, FillCase{FillMethod::Radial360, 0.5f, 9},
                      FillCase{FillMethod::Radial360, 0.75f, 12}, FillCase{FillMethod::Radial360, 0.9f, 15},
                      FillCase{FillMethod::Radial360, 1.0f, 6}));

class ImageTest : public UiTest {
protected:
    // The object has no canvas above it, which is enough because the tests pass the rectangle in
    // themselves.
    Image* MakeLoose() {
        GameObject* go = scene().CreateObject("Image");
        go->AddComponent<RectTransform>();
        return go->AddComponent<Image>();
    }
    static float MaxX(const UiMeshBuilder& mb) {
        // An empty mesh returns this start value, so an EXPECT_NEAR against a real edge fails
        // instead of passing by chance.
        float m = -1e9f;
        for (const UiVertex& v : mb.vertices()) m = std::max(m, v.pos.x);
        return m;
    }
    static float MinX(const UiMeshBuilder& mb) {
        float m = 1e9f;
        for (const UiVertex& v : mb.vertices()) m = std::min(m, v.pos.x);
        return m;
    }
};

TEST_F(ImageTest, HorizontalFillShortensTheQuadAndItsTextureCoordinates) {
    Image* img = MakeLoose();
    img->SetSprite(Sprites::Circle());
    img->type = ImageType::Filled;
    img->fillAmount = 0.3f;
    UiMeshBuilder mb;
    img->BuildMesh(mb, Rect(0, 0, 100, 50), 1.0f);
    EXPECT_NEAR(MaxX(mb), 30.0f, 1e-3f);
    glm::vec4 uv = Sprites::Circle()->uvRect();
    float maxU = -1;
    for (const UiVertex& v : mb.vertices()) maxU = std::max(maxU, v.uv.x);
    // The texture is cut at the same 0.3 as the quad, so the picture is cropped and not squeezed.
    EXPECT_NEAR(maxU, uv.x + (uv.z - uv.x) * 0.3f, 1e-5f);

    mb.Clear();
    img->fillOrigin = 1;  // from the right
    img->BuildMesh(mb, Rect(0, 0, 100, 50), 1.0f);
    // Filling from the right keeps the last 0.3 of the width, from 70 to 100.
    EXPECT_NEAR(MinX(mb), 70.0f, 1e-3f);
    EXPECT_NEAR(MaxX(mb), 100.0f, 1e-3f);
}

TEST_F(ImageTest, RadialFillSweepsFromTheChosenOriginInTheChosenDirection) {
    Image* img = MakeLoose();
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Radial360;
    img->fillAmount = 0.25f;  // from the bottom, clockwise: the lower-left quarter
    UiMeshBuilder mb;
    img->BuildMesh(mb, Rect(0, 0, 100, 100), 1.0f);
    EXPECT_NEAR(MaxX(mb), 50.0f, 1e-3f);
    mb.Clear();
    img->fillClockwise = false;  // the lower-right quarter
    img->BuildMesh(mb, Rect(0, 0, 100, 100), 1.0f);
    EXPECT_NEAR(MinX(mb), 50.0f, 1e-3f);
    // Every triangle is counter-clockwise on screen.
    const auto& v = mb.vertices();
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        // This is twice the signed area of the triangle, positive for counter-clockwise order with
        // y pointing up. Zero is accepted for a triangle that collapses to a line. The mesh is the
        // one swept counter-clockwise, where the order could easily flip.
        float area = (v[i + 1].pos.x - v[i].pos.x) * (v[i + 2].pos.y - v[i].pos.y) -
                     (v[i + 2].pos.x - v[i].pos.x) * (v[i + 1].pos.y - v[i].pos.y);
        EXPECT_GE(area, 0.0f);
    }
}

TEST_F(ImageTest, SlicedKeepsCornersAndDropsTheCentreOnRequest) {
    Image* img = MakeLoose();
    img->SetSprite(Sprites::RoundedPanel());  // 24 px borders
    img->type = ImageType::Sliced;
    UiMeshBuilder mb;
    img->BuildMesh(mb, Rect(0, 0, 300, 100), 1.0f);
    // Nine pieces of six vertices each. The pieces start at the lower left, which is why the first
    // six vertices below are that corner.
    EXPECT_EQ(mb.vertexCount(), 9u * 6u);
    // The lower-left corner piece keeps its 24 unit size.
    float cornerMaxX = 0;
    for (std::size_t i = 0; i < 6; ++i) cornerMaxX = std::max(cornerMaxX, mb.vertices()[i].pos.x);
    EXPECT_NEAR(cornerMaxX, 24.0f, 1e-3f);
    mb.Clear();
    img->fillCenter = false;
    img->BuildMesh(mb, Rect(0, 0, 300, 100), 1.0f);
    EXPECT_EQ(mb.vertexCount(), 8u * 6u);
    // Borders wider than the rectangle shrink to fit.
    mb.Clear();
    img->BuildMesh(mb, Rect(0, 0, 20, 20), 1.0f);
    // Two 24 unit borders need 48 units but only 20 are there, so unshrunk corners would stick out
    // of the rectangle.
    EXPECT_LE(MaxX(mb), 20.0f + 1e-3f);
}

TEST_F(ImageTest, FilledBorderedSpriteIsSlicedAndCutOff) {
    Image* img = MakeLoose();
    img->SetSprite(Sprites::RoundedPanel());  // 24 px borders
    img->type = ImageType::Filled;
    img->fillAmount = 0.5f;
    UiMeshBuilder mb;
    img->BuildMesh(mb, Rect(0, 0, 300, 100), 1.0f);
    // The columns are 0 to 24, 24 to 276 and 276 to 300. A cut at 150 drops the last one and
    // shortens the middle one, leaving 2 columns of 3 rows.
    EXPECT_EQ(mb.vertexCount(), 6u * 6u);  // the left and middle columns of the nine
    EXPECT_NEAR(MaxX(mb), 150.0f, 1e-3f);
    // The rounded left end keeps its size: its texture coordinates span the whole border.
    glm::vec4 uv = Sprites::RoundedPanel()->uvRect();
    // The border is 24 of the sprite's 64 pixels, so the texture coordinate at x = 24 must lie
    // 24/64 of the way across the sprite. Stretching the whole sprite over the fill would put a
    // different one there.
    float borderU = uv.x + (uv.z - uv.x) * (24.0f / 64.0f);
    bool sawBorderEdge = false;
    for (const UiVertex& v : mb.vertices())
        if (std::fabs(v.pos.x - 24.0f) < 1e-3f) sawBorderEdge = sawBorderEdge || std::fabs(v.uv.x - borderU) < 1e-5f;
    EXPECT_TRUE(sawBorderEdge);
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteAndColourCarriesGroupAlpha) {
    Image* img = MakeLoose();
    // The sprite is 64 by 32, so in a 100 by 100 rectangle it becomes 100 by 50 and is centred,
    // from y = 25 to 75.
    auto wide = Sprite::Create(nullptr, {64, 64}, {0, 0, 64, 32});
    img->SetSprite(wide);
    img->preserveAspect = true;
    img->color = Color(1, 0, 0, 0.8f);
    UiMeshBuilder mb;
    img->BuildMesh(mb, Rect(0, 0, 100, 100), 0.5f);
    ASSERT_EQ(mb.vertexCount(), 6u);
    float minY = 1e9f, maxY = -1e9f;
    for (const UiVertex& v : mb.vertices()) {
        minY = std::min(minY, v.pos.y);
        maxY = std::max(maxY, v.pos.y);
        // The image's own alpha is multiplied by the group alpha, 0.8 * 0.5 = 0.4, and the red
        // channel is left as it was.
        EXPECT_NEAR(v.color.a, 0.4f, 1e-6f);
        EXPECT_FLOAT_EQ(v.color.r, 1.0f);
    }
    EXPECT_NEAR(minY, 25.0f, 1e-3f);
    EXPECT_NEAR(maxY, 75.0f, 1e-3f);
}

TEST_F(ImageTest, SpriteNameResolvesAndUnknownNamesDrawAPlainRectangle) {
    Image* img = MakeLoose();
    img->spriteName = "ring";
    EXPECT_EQ(img->activeSprite(), Sprites::Ring().get());
    Log::Capture cap;
    img->spriteName = "no-such-sprite";
    EXPECT_EQ(img->activeSprite(), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("no-such-sprite"));
    UiMeshBuilder mb;
    img->BuildMesh(mb, Rect(0, 0, 10, 10), 1.0f);
    // Without a sprite the image still draws one quad, so a wrong name stays visible on screen as
    // well as in the log.
    EXPECT_EQ(mb.vertexCount(), 6u);
}

}  // namespace
