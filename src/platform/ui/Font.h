#pragma once
// A TrueType font baked into a glyph atlas, for text labels. The printable ASCII and
// Latin-1 ranges (and a few symbols: bullet, ellipsis, euro, arrows, check mark) are baked
// at two pixel sizes; text is drawn from the bake nearest above its on-screen size and
// scaled, with linear filtering.
//
// Sizes are em sizes in pixels (or canvas units): the height of the font's em square.
//
// If the font file is missing or unreadable an error is logged once and the font falls back
// to drawing every character as a box, with plausible metrics, so text still lays out.
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "ui/Rect.h"

class Texture;

class Font {
public:
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr float kSmallBake = 32.0f;
    static constexpr float kLargeBake = 80.0f;

    // The game's two faces, loaded on first use and kept for the process.
    static Font& Regular();
    static Font& Bold();
    static Font& Get(bool bold) { return bold ? Bold() : Regular(); }

    // Loads and bakes at once.
    explicit Font(std::string path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool loaded() const;
    const std::string& path() const { return path_; }

    float Ascent(float size) const;   // above the baseline, positive
    float Descent(float size) const;  // below the baseline, negative
    float LineHeight(float size) const;
    float Advance(char32_t cp, float size) const;
    float Kerning(char32_t a, char32_t b, float size) const;
    // Width of the widest line of `utf8` (lines split at '\n'), kerning included.
    float MeasureWidth(std::string_view utf8, float size) const;
    // Whether the code point is in the atlas (or the font is missing and boxes stand in).
    bool HasGlyph(char32_t cp) const;

    // Quad of one glyph: its rectangle relative to the pen on the baseline (y up) and its
    // texture coordinates (u left, v bottom, u right, v top). False for blank glyphs and
    // code points outside the atlas. `pixelSize` is the on-screen size, to pick the bake.
    struct GlyphQuad {
        Rect pos;
        glm::vec4 uv{0.0f};
    };
    bool Glyph(char32_t cp, float size, float pixelSize, GlyphQuad& out) const;
    // Whether glyphs drawn `pixelSize` pixels high come from the small bake.
    static bool UsesSmallBake(float pixelSize) { return pixelSize <= kSmallBake * 1.15f; }

    // Atlas texture (the plain white texture for the box fallback); may be null headless.
    const Texture* texture() const;

private:
    struct Impl;
    std::string path_;
    std::unique_ptr<Impl> impl_;
};
