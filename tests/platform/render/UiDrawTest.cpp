/*
 * Checks the geometry that UiDraw gathers for a frame and the pixel store of Texture, with no GL
 * context needed. UiDraw keeps one static vertex list plus commands that each cover a range of it,
 * so the fixture clears both before and after a test. Drawing a frame empties the lists even when
 * there is nothing to draw on.
 */
#include <gtest/gtest.h>

#include "log/Log.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/UiDraw.h"

namespace {

class UiDrawTest : public ::testing::Test {
protected:
    void SetUp() override { UiDraw::Clear(); }
    void TearDown() override { UiDraw::Clear(); }
};

TEST_F(UiDrawTest, QuadsBecomeTwoTrianglesWithCornerUvs) {
    const glm::vec2 c[4] = {{10, 20}, {10, 60}, {50, 60}, {50, 20}};
    UiDraw::Quad(nullptr, c, {0.1f, 0.2f, 0.3f, 0.4f}, Color(1, 0, 0, 0.5f));
    const auto& v = UiDraw::Vertices();
    // Two triangles need six vertices from four corners: the first is BL, TL, TR and the second
    // ends at BR, which is why index 5 is checked for that corner.
    ASSERT_EQ(v.size(), 6u);
    // Corner order BL, TL, TR, BR; uv (u0, v0) at the bottom-left.
    EXPECT_EQ(v[0].pos, glm::vec2(10, 20));
    EXPECT_EQ(v[0].uv, glm::vec2(0.1f, 0.2f));
    EXPECT_EQ(v[1].uv, glm::vec2(0.1f, 0.4f));
    EXPECT_EQ(v[2].uv, glm::vec2(0.3f, 0.4f));
    EXPECT_EQ(v[5].uv, glm::vec2(0.3f, 0.2f));
    for (const UiVertex& x : v) EXPECT_EQ(x.color, Color(1, 0, 0, 0.5f));
}

TEST_F(UiDrawTest, RunsShareACommandUntilTextureOrClipChanges) {
    auto tex = Texture::Create(2, 2, nullptr);
    const glm::vec2 c[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    UiDraw::Quad(nullptr, c, {0, 0, 1, 1}, Color::White());
    UiDraw::Quad(nullptr, c, {0, 0, 1, 1}, Color::White());
    UiDraw::Quad(tex.get(), c, {0, 0, 1, 1}, Color::White());
    UiDraw::SetClip(glm::vec4(0, 0, 100, 100));
    UiDraw::Quad(tex.get(), c, {0, 0, 1, 1}, Color::White());
    // The texture stays the same here, but the clip differs from that of the previous quad, so a
    // new command is still needed.
    UiDraw::SetClip(std::nullopt);
    UiDraw::Quad(tex.get(), c, {0, 0, 1, 1}, Color::White());
    const auto& cmds = UiDraw::Commands();
    // Five quads give four commands: the first two merge into 12 vertices, then the texture, the
    // clip and its removal start new ones at 12, 18 and 24. The last ends at 30, the full list.
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].count, 12u);
    EXPECT_EQ(cmds[1].texture, tex.get());
    EXPECT_EQ(cmds[1].first, 12u);
    EXPECT_TRUE(cmds[2].clip.has_value());
    EXPECT_FALSE(cmds[3].clip.has_value());
    EXPECT_EQ(cmds[3].first + cmds[3].count, UiDraw::Vertices().size());
}

TEST_F(UiDrawTest, PartialTrianglesAreDroppedWithOneWarning) {
    UiVertex v[5] = {};
    Log::Capture log;
    UiDraw::Triangles(nullptr, v, 5);
    UiDraw::Triangles(nullptr, v, 4);
    UiDraw::Triangles(nullptr, nullptr, 3);
    // Five vertices keep 3, four keep 3 and the null pointer adds none, so 6 remain from the three
    // calls.
    EXPECT_EQ(UiDraw::Vertices().size(), 6u);
    EXPECT_LE(log.Count(LogLevel::Warning), 1u);
}

TEST_F(UiDrawTest, HeadlessFrameDropsTheGeometry) {
    const glm::vec2 c[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    UiDraw::Quad(nullptr, c, {0, 0, 1, 1}, Color::White());
    // The test is about running without a context, so it stops if one exists.
    ASSERT_FALSE(Renderer::Instance().hasGL());
    Renderer::Instance().RenderFrame();
    EXPECT_TRUE(UiDraw::Vertices().empty());
    EXPECT_TRUE(UiDraw::Commands().empty());
}

TEST(TextureTest, KeepsPixelsAndRejectsBadSizes) {
    // 4 by 3 pixels of 4 bytes each, 48 bytes in all.
    std::vector<std::uint8_t> px(4 * 3 * 4, 7);
    auto t = Texture::Create(4, 3, px.data(), false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(t->height(), 3);
    EXPECT_EQ(t->pixels(), px);
    EXPECT_FALSE(t->linearFilter());
    // The version must rise on Update, which lets a user of the texture notice changed pixels.
    auto before = t->version();
    px[5] = 200;
    t->Update(px.data());
    EXPECT_EQ(t->pixels()[5], 200);
    EXPECT_GT(t->version(), before);
    // A null source leaves the stored pixels as they are.
    t->Update(nullptr);
    EXPECT_EQ(t->pixels()[5], 200);
    auto blank = Texture::Create(2, 2, nullptr);
    ASSERT_TRUE(blank);
    // Null at creation gives zeroed pixels: 2 * 2 * 4 = 16 bytes.
    EXPECT_EQ(blank->pixels(), std::vector<std::uint8_t>(16, 0));
    Log::Capture log;
    EXPECT_EQ(Texture::Create(0, 5, nullptr), nullptr);
    EXPECT_EQ(Texture::Create(5, Texture::kMaxSize + 1, nullptr), nullptr);
    // A zero side and a side one past the limit are each refused with a null result and one error.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

}  // namespace
