#pragma once
// A text label in DejaVu Sans (regular or bold). Lines break at '\n' and, with wrap, at
// spaces to fit the rectangle's width (a word wider than the line is split). Alignment
// places the block of lines inside the rectangle. With autoSize the font size is the
// largest whole size between minFontSize and maxFontSize at which the text fits the
// rectangle. Icon code points (Font Awesome, see Icons::Utf8) may appear inside the text and
// are drawn from the icon atlas, one em high, sitting on the baseline.
//
// Every label follows one text scale (the player's "larger text"): at a scale above 1 a label
// grows up to fontSize * scale, as far as the text still fits its rectangle, never below
// fontSize; an auto-sized label may grow up to maxFontSize * scale.
//
// Labels are not raycast targets by default, so text never blocks the pointer by itself.
#include <memory>
#include <string>
#include <vector>

#include "ui/Font.h"
#include "ui/Sprite.h"
#include "ui/Graphic.h"

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class Text final : public Graphic {
public:
    std::string text;
    float fontSize = 36.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool wrap = true;
    bool autoSize = false;
    float minFontSize = 10.0f;
    float maxFontSize = 72.0f;
    float lineSpacing = 1.0f;

    Text() { raycastTarget = false; }

    // The scale every label follows; 1 by default, values outside 0.5..2 are clamped.
    static void SetScale(float scale);
    static float scale() { return scale_; }

    void SetText(std::string s) { text = std::move(s); }
    const Font& font() const { return Font::Get(bold); }

    // Width of the widest line and height of every line at fontSize, without wrapping.
    float preferredWidth() const;
    float preferredHeight() const;
    // Font size in use for a rectangle (autoSize and the text scale resolved).
    float ResolvedFontSize(const Rect& r) const;

    // One line of the laid-out text: byte range in `text` and width.
    struct Line {
        std::size_t begin = 0, end = 0;
        float width = 0;
    };
    // Breaks `s` into lines at `size` for a maximum width (<= 0: no wrapping).
    static void BreakLines(const Font& font, const std::string& s, float size, float maxWidth, std::vector<Line>& out);

    void BuildMesh(UiMeshBuilder& mb, const Rect& r, float groupAlpha) override;

private:
    // Glyph quads of the last layout, reused while nothing that shapes the text changes.
    struct Quad {
        Rect pos;
        glm::vec4 uv;
        bool icon;
        const Sprite* iconSprite;
    };
    struct CacheKey {
        std::string text;
        float requested = 0, scale = 1;
        float size = 0, x = 0, y = 0, width = 0, height = 0, lineSpacing = 0;
        TextAnchor alignment = TextAnchor::MiddleCenter;
        bool bold = false, wrap = false, small = false, autoSized = false;
    };
    void Layout(const Rect& r, float size, float pixelSize);
    // The largest whole size in lo..hi at which the text fits `r`; lo when none does.
    float LargestFitting(const Rect& r, int lo, int hi) const;

    static inline float scale_ = 1.0f;

    CacheKey key_;
    bool cached_ = false;
    float autoMin_ = 0, autoMax_ = 0;
    std::vector<Quad> quads_;
    std::vector<Line> lines_;
    std::vector<std::shared_ptr<Sprite>> iconRefs_;
};
