/*
 * Checks text layout from measuring to geometry: preferred sizes, line breaking, mesh building,
 * alignment, automatic font sizes and the fallback for a font that cannot be loaded. Most tests
 * change fields on one label and ask it again, so they also rely on its answers following the new
 * fields. Results are mostly compared with each other or with the box, not with fixed glyph
 * widths. The text scale is a static setting, so the test that changes it must put it back to 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "ui/Font.h"
#include "ui/Icons.h"
#include "ui/Text.h"
#include "ui/UiMeshBuilder.h"

namespace {

class TextTest : public UiTest {
protected:
    // The size only sets the label's own rectangle; tests that call BuildMesh or ResolvedFontSize
    // pass the box to use.
    Text* MakeText(const char* s, glm::vec2 size = {400, 100}) {
        Canvas* canvas = MakeCanvas();
        RectTransform* rt = MakeRect(canvas->transform(), "Label", {0, 0}, size);
        Text* t = rt->gameObject()->AddComponent<Text>();
        t->text = s;
        return t;
    }
};

TEST_F(TextTest, WidthGrowsWithEveryCharacterAndWithSize) {
    ASSERT_TRUE(Font::Regular().loaded());
    Text* t = MakeText("");
    // Below zero, so that the empty string passes with a width of 0.
    float last = -1;
    for (const char* s : {"", "a", "aa", "aaa", "aaaW", "aaaW 1"}) {
        t->text = s;
        float w = t->preferredWidth();
        EXPECT_GT(w, last) << s;
        last = w;
    }
    t->text = "Money";
    float small = t->preferredWidth();
    t->fontSize *= 2;
    EXPECT_NEAR(t->preferredWidth(), small * 2, small * 0.01f);
    t->bold = true;
    // The font size is still doubled, so bold is compared with the regular width at that same
    // size.
    EXPECT_GT(t->preferredWidth(), small * 2);
    // Lines: the width is the widest line, the height counts lines.
    t->text = "ab\nabcd";
    float h2 = t->preferredHeight();
    t->text = "abcd";
    EXPECT_NEAR(t->preferredHeight() * 2, h2, 1e-3f);
}

TEST_F(TextTest, WrapsAtSpacesWithinTheWidth) {
    const Font& f = Font::Regular();
    std::vector<Text::Line> lines;
    const std::string s = "Buy more shelves for the supermarket";
    // A maximum width of 0 turns wrapping off and gives the natural width of the whole sentence.
    Text::BreakLines(f, s, 30.0f, 0.0f, lines);
    ASSERT_EQ(lines.size(), 1u);
    float full = lines[0].width;
    // Two lines of at most 1/2.5 = 0.4 of the full width would hold only 0.8 of it, so a third is
    // needed. The vector is reused: an old full-width entry left in it would fail the width check
    // below.
    Text::BreakLines(f, s, 30.0f, full / 2.5f, lines);
    EXPECT_GE(lines.size(), 3u);
    for (const Text::Line& l : lines) {
        EXPECT_LE(l.width, full / 2.5f + 1e-3f);
        EXPECT_NE(s[l.begin], ' ');  // no line starts with the breaking space
    }
    // A word wider than the line is split rather than overflowing.
    Text::BreakLines(f, "Supermarket", 30.0f, 40.0f, lines);
    EXPECT_GE(lines.size(), 2u);
    for (const Text::Line& l : lines) EXPECT_LE(l.width, 40.0f + 1e-3f);
}

TEST_F(TextTest, MeshHasAQuadPerVisibleGlyphIncludingIcons) {
    Text* t = MakeText("Hi there");
    UiMeshBuilder mb;
    t->BuildMesh(mb, Rect(0, 0, 400, 100), 1.0f);
    EXPECT_EQ(mb.vertexCount(), 7u * 6u);  // the space draws nothing
    for (const UiVertex& v : mb.vertices()) {
        EXPECT_GE(v.pos.x, 0.0f);
        EXPECT_LE(v.pos.x, 400.0f);
    }
    mb.Clear();
    // The icon takes several bytes in UTF-8 but must give one quad: icon, 2 and 5 make three.
    t->text = Icons::Utf8("money") + " 25";
    t->BuildMesh(mb, Rect(0, 0, 400, 100), 1.0f);
    EXPECT_EQ(mb.vertexCount(), 3u * 6u);
    // The same text again reuses its layout and gives the same geometry.
    std::vector<UiVertex> first = mb.vertices();
    // The vertices were copied into first, so clearing the builder does not touch them.
    mb.Clear();
    t->BuildMesh(mb, Rect(0, 0, 400, 100), 1.0f);
    ASSERT_EQ(mb.vertexCount(), first.size());
    EXPECT_EQ(mb.vertices()[5].pos, first[5].pos);
}

TEST_F(TextTest, AlignmentPlacesTheBlockInsideTheRectangle) {
    Text* t = MakeText("Hello");
    UiMeshBuilder mb;
    // With an empty mesh these two helpers return their far-off start values, which fail the
    // checks below instead of passing unnoticed.
    auto minX = [&] {
        float m = 1e9f;
        for (const UiVertex& v : mb.vertices()) m = std::min(m, v.pos.x);
        return m;
    };
    auto maxX = [&] {
        float m = -1e9f;
        for (const UiVertex& v : mb.vertices()) m = std::max(m, v.pos.x);
        return m;
    };
    const Rect r(0, 0, 400, 100);
    t->alignment = TextAnchor::MiddleLeft;
    t->BuildMesh(mb, r, 1.0f);
    EXPECT_LT(minX(), 10.0f);
    mb.Clear();
    t->alignment = TextAnchor::MiddleRight;
    t->BuildMesh(mb, r, 1.0f);
    EXPECT_GT(maxX(), 390.0f);
    EXPECT_LE(maxX(), 400.0f);
    mb.Clear();
    t->alignment = TextAnchor::MiddleCenter;
    t->BuildMesh(mb, r, 1.0f);
    EXPECT_NEAR((minX() + maxX()) * 0.5f, 200.0f, 5.0f);
}

TEST_F(TextTest, AutoSizeFindsTheLargestFittingSize) {
    Text* t = MakeText("Level 12");
    t->autoSize = true;
    t->minFontSize = 8;
    t->maxFontSize = 200;
    float small = t->ResolvedFontSize(Rect(0, 0, 100, 40));
    // Four times the first box in both directions, so the size must grow whether width or height
    // is the limit.
    float large = t->ResolvedFontSize(Rect(0, 0, 400, 160));
    EXPECT_GT(large, small);
    EXPECT_LE(t->font().LineHeight(small), 40.0f);
    // Without wrapping and with plenty of height, the width of 100 alone decides the size.
    t->wrap = false;
    float s = t->ResolvedFontSize(Rect(0, 0, 100, 400));
    t->fontSize = s;
    t->autoSize = false;
    EXPECT_LE(t->preferredWidth(), 100.0f + 0.01f);
    // One unit more must overflow, which shows that the size found is within one unit of the
    // largest that fits.
    t->fontSize = s + 1;
    EXPECT_GT(t->preferredWidth(), 100.0f);
}

// Larger text: a label grows to fontSize * scale where its box has room, to what fits where
// it has some, and never below the size it was made for.
TEST_F(TextTest, TheTextScaleGrowsLabelsAsFarAsTheirBoxAllows) {
    Text* t = MakeText("Level 12");
    t->wrap = false;
    t->fontSize = 40;
    const float wide = t->preferredWidth();  // the text's width at 40
    struct Case {
        const char* what;
        float boxWidth;
        bool autoSize;
        float expectMin, expectMax;
    };
    // At scale 1.15 the goal is 40 * 1.15 = 46. A box 1.08 times the text's width stops growth
    // near 43.2, and one of 0.8 times leaves the size at 40. The auto-sized label also reaches 46,
    // past its own maximum of 40.
    const Case cases[] = {
        {"a roomy box", wide * 2, false, 46, 46},
        {"a box a little wider than the text", wide * 1.08f, false, 41, 43.5f},
        {"a box the text already overflows", wide * 0.8f, false, 40, 40},
        {"an auto-sized label in a roomy box", wide * 2, true, 46, 46},
    };
    for (const Case& c : cases) {
        t->autoSize = c.autoSize;
        t->minFontSize = 10;
        t->maxFontSize = 40;
        const Rect box(0, 0, c.boxWidth, 200);
        Text::SetScale(1.0f);
        EXPECT_FLOAT_EQ(t->ResolvedFontSize(box), 40.0f) << c.what << ", normal text";
        Text::SetScale(1.15f);
        const float size = t->ResolvedFontSize(box);
        EXPECT_GE(size, c.expectMin) << c.what;
        EXPECT_LE(size, c.expectMax) << c.what;
    }
    // A failed EXPECT does not leave the test, so this reset is reached and later tests start at
    // normal scale.
    Text::SetScale(1.0f);
}

TEST_F(TextTest, MissingFontLogsOnceAndDrawsBoxes) {
    // Capturing must begin before the font is constructed, since the load error is logged there.
    Log::Capture cap;
    Font missing("/nonexistent/NoSuchFont.ttf");
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(cap.ContainsSubstring("/nonexistent/NoSuchFont.ttf"));
    EXPECT_LT(missing.MeasureWidth("ab", 20), missing.MeasureWidth("abc", 20));
    Font::GlyphQuad q;
    EXPECT_TRUE(missing.Glyph('x', 20, 20, q));
    EXPECT_GT(q.pos.width, 0.0f);
    EXPECT_GT(missing.LineHeight(20), 0.0f);
    // Measuring and fetching glyphs after the failed load must not log again.
    EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
}

}  // namespace
