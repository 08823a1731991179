/*
 * Checks the icon lookup and the sprites that are generated in code. An icon name leads to a
 * codepoint, then to a glyph sprite, and the same sprite can be reached by codepoint or through
 * the general sprite lookup with an "icon:" prefix. Pixel checks read the alpha channel and are
 * skipped where a sprite has no texture.
 */
#include <gtest/gtest.h>

#include <string>

#include "log/Log.h"
#include "render/Texture.h"
#include "ui/Icons.h"
#include "ui/Sprites.h"

namespace {

TEST(IconsTest, NamesMapToFontCodepointsAndAliasesAgree) {
    EXPECT_EQ(Icons::Codepoint("money"), 0xF0D6u);
    EXPECT_EQ(Icons::Codepoint("star"), 0xF005u);
    EXPECT_EQ(Icons::Codepoint("gear"), Icons::Codepoint("cog"));
    EXPECT_EQ(Icons::Codepoint("close"), Icons::Codepoint("times"));
    EXPECT_EQ(Icons::Codepoint("no-such-icon"), 0u);
    // In UTF-8, 0xF0D6 splits into the bit groups 1111, 000011 and 010110, which give the bytes
    // EF, 83 and 96.
    EXPECT_EQ(Icons::Utf8("money"), "\xEF\x83\x96");
    EXPECT_EQ(Icons::Utf8("no-such-icon"), "");
}

TEST(IconsTest, EveryNamedIconExistsInTheFont) {
    ASSERT_TRUE(Icons::Available());
    for (const auto& [name, cp] : Icons::Table()) {
        auto s = Icons::Get(name);
        ASSERT_NE(s, nullptr) << name;
        // A glyph that the font lacks shows up as the box sprite, so getting that very object
        // means the table names an icon that cannot be drawn.
        EXPECT_NE(s.get(), Sprites::Box().get()) << name << " is missing from the icon font";
        EXPECT_FLOAT_EQ(s->size().y, static_cast<float>(Icons::kCellPixels)) << name;
        EXPECT_GT(s->size().x, 0.0f) << name;
    }
    // The pointers are compared, not the contents: each route must return the one shared sprite.
    EXPECT_EQ(Icons::Get("star"), Icons::Get("star"));
    EXPECT_EQ(Icons::Get("star"), Icons::Get(char32_t{0xF005}));
    EXPECT_EQ(Sprites::ByName("icon:star"), Icons::Get("star"));
}

TEST(IconsTest, IconPixelsAreInkedInsideTheirCell) {
    auto s = Icons::Get("star");
    ASSERT_NE(s, nullptr);
    if (!s->texture) GTEST_SKIP() << "textures keep no pixels here";
    const auto& px = s->texture->pixels();
    int inked = 0;
    const int w = s->texture->width();
    // pixelRect holds x, y, width and height in x, y, z and w. Pixels have four bytes with alpha
    // last, so the test counts those more than half opaque within the icon's own cell.
    for (int y = static_cast<int>(s->pixelRect.y); y < static_cast<int>(s->pixelRect.y + s->pixelRect.w); ++y)
        for (int x = static_cast<int>(s->pixelRect.x); x < static_cast<int>(s->pixelRect.x + s->pixelRect.z); ++x)
            if (px[(static_cast<std::size_t>(y) * w + x) * 4 + 3] > 128) ++inked;
    EXPECT_GT(inked, 500);
}

TEST(IconsTest, UnknownNamesWarnAndGiveNothing) {
    Log::Capture cap;
    EXPECT_EQ(Icons::Get("definitely-not-an-icon"), nullptr);
    EXPECT_TRUE(cap.ContainsSubstring("definitely-not-an-icon"));
    EXPECT_EQ(Sprites::ByName("icon:definitely-not-an-icon-either"), nullptr);
}

TEST(SpritesTest, ProceduralSpritesAreCachedAndShaped) {
    for (const char* name : {"white", "circle", "ring", "panel", "arrow", "glow", "box"}) {
        auto s = Sprites::ByName(name);
        ASSERT_NE(s, nullptr) << name;
        // The second lookup must return the same object and not a new copy of the sprite.
        EXPECT_EQ(s, Sprites::ByName(name)) << name;
        EXPECT_GT(s->size().x, 0.0f);
    }
    EXPECT_TRUE(Sprites::RoundedPanel()->hasBorder());
    EXPECT_FALSE(Sprites::Circle()->hasBorder());
    auto c = Sprites::Circle();
    if (!c->texture) GTEST_SKIP() << "textures keep no pixels here";
    const auto& px = c->texture->pixels();
    // The row stride is fixed at 128, the width of the generated circle and ring, so (64, 64) is
    // the centre and (0, 0) a corner outside the shape.
    auto alphaAt = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * 128 + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(64, 64), 255);
    EXPECT_EQ(alphaAt(0, 0), 0);
    auto ring = Sprites::Ring();
    const auto& rp = ring->texture->pixels();
    EXPECT_EQ(rp[(64u * 128u + 64u) * 4 + 3], 0);    // hollow centre
    EXPECT_EQ(rp[(64u * 128u + 6u) * 4 + 3], 255);   // on the band
}

}  // namespace
