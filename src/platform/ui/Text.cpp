/*
 * Breaks a UTF-8 string into lines, picks a font size and emits one textured quad per visible
 * glyph or icon. BuildMesh drives it: ResolvedFontSize settles the size, searching with
 * LargestFitting where needed, Layout places the quads, and the quads are then sent to the mesh
 * builder in the final colour. BreakLines serves measuring, searching and layout alike, so all
 * three agree on where lines end. The size and the quads are cached against the inputs that shape
 * them; colour is not among these, so a fade costs no new layout.
 */
#include "ui/Text.h"

#include <algorithm>
#include <cmath>

#include "render/Texture.h"
#include "scene/Reflection.h"
#include "ui/Icons.h"
#include "ui/UiMeshBuilder.h"
#include "ui/Utf8.h"

REGISTER_ENUM(TextAnchor, {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                           "LowerLeft", "LowerCenter", "LowerRight"});
REGISTER_COMPONENT(Text, 0, [](auto& t) {
    t.template Base<Graphic>();
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("bold", &Text::bold);
    t.Field("wrap", &Text::wrap);
    t.Field("autoSize", &Text::autoSize);
    t.Field("minFontSize", &Text::minFontSize);
    t.Field("maxFontSize", &Text::maxFontSize);
    t.Field("lineSpacing", &Text::lineSpacing);
});

namespace {

// Must match the icon advance in Layout, or measured lines would differ from drawn ones. An icon
// is one size high with a tenth added as padding: a 20x10 sprite at size 30 advances 60 + 3 = 63.
// A missing sprite counts as square.
float CharAdvance(const Font& f, char32_t cp, float size) {
    if (Icons::IsIconCodepoint(cp) && !f.HasGlyph(cp)) {
        const Sprite* s = Icons::Get(cp).get();
        glm::vec2 sz = s ? s->size() : glm::vec2(1.0f);
        return (sz.y > 0 ? sz.x / sz.y : 1.0f) * size + 0.1f * size;
    }
    return f.Advance(cp, size);
}

// NaN, infinity and anything up to 0.5 become 0.5, so later arithmetic gets a finite positive
// size.
float SanitizeSize(float s) { return std::isfinite(s) && s > 0.5f ? std::min(s, 1000.0f) : 0.5f; }

}  // namespace

// Greedy breaking in one pass. With 10-wide characters, no kerning and a limit of 40, "aa bb"
// overflows at the last b (40 + 10), so the first line is bytes 0..2, width 20, and the second
// bytes 3..5, width 20. The newline or space at a break belongs to neither line. At least one line
// comes out, even for empty text.
void Text::BreakLines(const Font& font, const std::string& s, float size, float maxWidth, std::vector<Line>& out) {
    out.clear();
    Line line;
    line.begin = 0;
    float pen = 0;
    std::size_t lastSpace = std::string::npos;  // byte index of the last space on this line
    float widthAtSpace = 0;
    char32_t prev = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t at = i;
        char32_t cp = Utf8::Next(s, i);
        if (cp == '\n') {
            line.end = at;
            line.width = pen;
            out.push_back(line);
            line = Line{i, i, 0};
            pen = 0;
            prev = 0;
            lastSpace = std::string::npos;
            continue;
        }
        float adv = CharAdvance(font, cp, size) + (prev ? font.Kerning(prev, cp, size) : 0.0f);
        // Spaces don't trigger a break, so they may hang past the edge. Requiring at > line.begin
        // gives every line at least one character, even when that character is wider than the
        // limit.
        if (maxWidth > 0 && pen + adv > maxWidth && cp != ' ' && at > line.begin) {
            if (lastSpace != std::string::npos) {
                // Break at the last space: the rest of the word moves down.
                line.end = lastSpace;
                line.width = widthAtSpace;
                out.push_back(line);
                std::size_t next = lastSpace + 1;
                line = Line{next, next, 0};
                // Re-measure the carried part of the word.
                pen = 0;
                prev = 0;
                // Subtracting the old width would keep the kerning against the space, which no
                // longer precedes the word.
                for (std::size_t k = next; k < at;) {
                    char32_t c = Utf8::Next(s, k);
                    pen += CharAdvance(font, c, size) + (prev ? font.Kerning(prev, c, size) : 0.0f);
                    prev = c;
                }
                adv = CharAdvance(font, cp, size) + (prev ? font.Kerning(prev, cp, size) : 0.0f);
            } else {
                // A word wider than the line: split it here.
                line.end = at;
                line.width = pen;
                out.push_back(line);
                line = Line{at, at, 0};
                pen = 0;
                prev = 0;
                adv = CharAdvance(font, cp, size);
            }
            lastSpace = std::string::npos;
        }
        if (cp == ' ') {
            lastSpace = at;
            // Taken before the space is added, so a line broken here is aligned without it.
            widthAtSpace = pen;
        }
        pen += adv;
        prev = cp;
    }
    line.end = s.size();
    line.width = pen;
    out.push_back(line);
}

float Text::preferredWidth() const {
    std::vector<Line> lines;
    BreakLines(font(), text, SanitizeSize(fontSize), 0.0f, lines);
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    return w;
}

float Text::preferredHeight() const {
    // Agrees with BreakLines without wrapping: one line more than there are newlines, so empty
    // text still has the height of one line.
    std::size_t n = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    float size = SanitizeSize(fontSize);
    return font().LineHeight(size) * std::max(0.0f, lineSpacing) * static_cast<float>(n);
}

void Text::SetScale(float scale) { scale_ = std::isfinite(scale) ? std::clamp(scale, 0.5f, 2.0f) : 1.0f; }

float Text::ResolvedFontSize(const Rect& r) const {
    if (!autoSize) {
        const float base = SanitizeSize(fontSize);
        if (scale_ == 1.0f) return base;
        const float scaled = SanitizeSize(base * scale_);
        if (scale_ < 1.0f) return scaled;
        // Larger text takes what room the box has, never less than the size it was made for.
        const int lo = static_cast<int>(std::ceil(base)), hi = static_cast<int>(std::floor(scaled));
        if (hi <= lo) return base;
        const float fit = LargestFitting(r, lo, hi);
        // LargestFitting returns lo both when only lo fits and when nothing does, so that answer
        // falls back to the unscaled size.
        return fit > lo ? fit : base;
    }
    int lo = static_cast<int>(std::ceil(SanitizeSize(minFontSize)));
    // Only the upper bound follows the text scale. With sizes 40 to 72 at scale 0.5, hi is 36 and
    // is raised to 40, so the minimum holds.
    int hi = static_cast<int>(std::floor(SanitizeSize(std::max(minFontSize, maxFontSize) * scale_)));
    if (hi < lo) hi = lo;
    return LargestFitting(r, lo, hi);
}

float Text::LargestFitting(const Rect& r, int lo, int hi) const {
    const Font& f = font();
    std::vector<Line> lines;
    auto fits = [&](int size) {
        float s = static_cast<float>(size);
        BreakLines(f, text, s, wrap ? r.width : 0.0f, lines);
        float h = f.LineHeight(s) * std::max(0.0f, lineSpacing) * static_cast<float>(lines.size());
        if (h > r.height) return false;
        for (const Line& l : lines)
            if (l.width > r.width + 0.01f) return false;
        return true;
    };
    if (!fits(lo)) return static_cast<float>(lo);
    while (lo < hi) {
        // Binary search, taking it that text which fits at one size fits at smaller ones. Rounding
        // up is what ends it: for 10..11 mid is 11, whereas rounding down would give 10 and leave
        // lo unchanged forever.
        int mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return static_cast<float>(lo);
}

void Text::Layout(const Rect& r, float size, float pixelSize) {
    quads_.clear();
    iconRefs_.clear();
    const Font& f = font();
    BreakLines(f, text, size, wrap ? r.width : 0.0f, lines_);
    float lineH = f.LineHeight(size) * std::max(0.0f, lineSpacing);
    float blockH = lineH * static_cast<float>(lines_.size());
    int row = static_cast<int>(alignment) / 3, col = static_cast<int>(alignment) % 3;
    // Y grows upwards. In a rectangle from 0 to 100 with a block 60 high, the top lies at 100, 80
    // or 60 for upper, middle and lower.
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + blockH * 0.5f : r.y + blockH;
    // The line box is ascent plus descent; extra line spacing goes below.
    float boxH = f.Ascent(size) - f.Descent(size);
    // The font's own gap beyond ascent and descent is split evenly above and below the glyphs.
    float baseline = top - f.Ascent(size) - (f.LineHeight(size) - boxH) * 0.5f;
    for (const Line& line : lines_) {
        float x = col == 0 ? r.x : col == 1 ? r.center().x - line.width * 0.5f : r.xMax() - line.width;
        char32_t prev = 0;
        for (std::size_t i = line.begin; i < line.end;) {
            char32_t cp = Utf8::Next(text, i);
            if (prev) x += f.Kerning(prev, cp, size);
            if (Icons::IsIconCodepoint(cp) && !f.HasGlyph(cp)) {
                std::shared_ptr<Sprite> s = Icons::Get(cp);
                glm::vec2 sz = s ? s->size() : glm::vec2(1.0f);
                float w = (sz.y > 0 ? sz.x / sz.y : 1.0f) * size;
                float y0 = baseline - Icons::DescentFraction() * size;
                if (s) {
                    quads_.push_back({Rect(x + 0.05f * size, y0, w, size), s->uvRect(), true, s.get()});
                    // The quad holds a raw sprite pointer; this reference keeps the sprite alive
                    // for as long as the cached quads are reused.
                    iconRefs_.push_back(s);
                }
                // Advances even without a sprite, since the line was measured with that width.
                x += w + 0.1f * size;
            } else {
                Font::GlyphQuad g;
                if (f.Glyph(cp, size, pixelSize, g))
                    quads_.push_back({Rect(x + g.pos.x, baseline + g.pos.y, g.pos.width, g.pos.height), g.uv, false,
                                      nullptr});
                // A glyph that yields no quad still moves the pen.
                x += f.Advance(cp, size);
            }
            prev = cp;
        }
        baseline -= lineH;
    }
}

void Text::BuildMesh(UiMeshBuilder& mb, const Rect& r, float groupAlpha) {
    if (text.empty()) return;
    Color c = FinalColor(groupAlpha);
    if (c.a <= 0.0f) return;
    // Auto-sizing and larger text search font sizes; reuse the last answer while its inputs hold.
    const bool searches = autoSize || scale_ > 1.0f;
    bool autoSame = searches && cached_ && key_.autoSized == autoSize && key_.scale == scale_ &&
                    key_.requested == fontSize && autoMin_ == minFontSize && autoMax_ == maxFontSize &&
                    key_.x == r.x && key_.y == r.y && key_.width == r.width && key_.height == r.height &&
                    key_.lineSpacing == lineSpacing && key_.bold == bold && key_.wrap == wrap && key_.text == text;
    float size = autoSame ? key_.size : ResolvedFontSize(r);
    // Kept apart from key_ so that new bounds force a fresh search, yet the layout is reused if
    // the resolved size comes out the same.
    autoMin_ = minFontSize;
    autoMax_ = maxFontSize;
    float pixelSize = size * mb.PixelsPerUnit();
    bool smallBake = Font::UsesSmallBake(pixelSize);  // the layout is redone when the bake changes
    // Most frames reuse the previous layout; the text is compared, not copied.
    bool same = cached_ && key_.size == size && key_.x == r.x && key_.y == r.y && key_.width == r.width &&
                key_.height == r.height && key_.lineSpacing == lineSpacing && key_.alignment == alignment &&
                key_.bold == bold && key_.wrap == wrap && key_.small == smallBake && key_.autoSized == autoSize &&
                key_.text == text;
    if (!same) {
        Layout(r, size, pixelSize);
        // Filled by position, so the values must follow the member order of CacheKey. A new input
        // that shapes the text also belongs in the comparison above.
        key_ = CacheKey{text, fontSize, scale_, size, r.x, r.y, r.width, r.height, lineSpacing, alignment, bold, wrap, smallBake, autoSize};
        cached_ = true;
    }
    const Texture* atlas = font().texture();
    for (const Quad& q : quads_) {
        mb.SetTexture(q.icon ? q.iconSprite->texture.get() : atlas);
        mb.AddRect(q.pos, q.uv, c);
    }
}
