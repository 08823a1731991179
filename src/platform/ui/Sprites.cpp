/*
 * Builds small sprites pixel by pixel and hands them out as shared pointers. Most shapes are a
 * function giving coverage at a pixel centre, usually half a pixel minus the signed distance to
 * the outline; Draw turns it into white pixels with that alpha, and FromPixels wraps the pixels in
 * a texture. The coin fills its own buffer because its grey varies too. ByName maps a name to
 * these shapes, then to icons and registered model icons. Each shape is drawn on its first request
 * and kept in a function-local static.
 */
#include "ui/Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "log/Log.h"
#include "render/ModelIcons.h"
#include "render/Texture.h"
#include "ui/Icons.h"

namespace {

// Coverage (0..1) per pixel centre, from a function of the pixel's centre in [0,size).
std::shared_ptr<Sprite> Draw(int w, int h, glm::vec4 border, const char* name,
                             const std::function<float(float, float)>& alpha) {
    // The cast comes first so the whole product is computed in size_t, not int.
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Shapes return unclamped distances, so clamping leaves a ramp one pixel wide across
            // the outline: 0.5 on the edge, 1 from half a pixel inside, 0 from half a pixel
            // outside.
            float a = std::clamp(alpha(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
            unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(std::lround(a * 255.0f));
        }
    return Sprites::FromPixels(w, h, px.data(), border, name);
}

// Signed distance from a point to a rounded rectangle centred at c with half size hs.
float RoundedBoxDistance(glm::vec2 p, glm::vec2 c, glm::vec2 hs, float radius) {
    // q is the offset from the corner circle's centre. The length term covers points beyond it,
    // the min term points deeper inside. For the panel, the pixel centre (0.5, 32.5) gives q =
    // (22, -9) and distance 22 - 22 = 0, so the outermost column has half coverage.
    glm::vec2 q = glm::abs(p - c) - hs + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Signed distance to a triangle (negative inside).
float TriangleDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    auto edge = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
        glm::vec2 e = b - a, w = p - a;
        // Clamping the projection to 0..1 measures to the segment, not the endless line. The ends
        // must differ, or the division is by zero.
        glm::vec2 proj = a + e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        return glm::length(p - proj);
    };
    auto side = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    float d = std::min({edge(p, a, b), edge(p, b, c), edge(p, c, a)});
    float s1 = side(p, a, b), s2 = side(p, b, c), s3 = side(p, c, a);
    // Either winding is accepted: a point is inside when all three side tests agree in sign, with
    // zero counting as both.
    bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    return inside ? -d : d;
}

}  // namespace

std::shared_ptr<Sprite> Sprites::FromPixels(int width, int height, const unsigned char* rgba, glm::vec4 border,
                                            std::string name) {
    // The sprite covers the whole texture, so its uvRect is (0, 1, 1, 0).
    std::shared_ptr<Texture> tex = Texture::Create(width, height, rgba, true);
    return Sprite::Create(std::move(tex), {static_cast<float>(width), static_cast<float>(height)},
                          {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, border, std::move(name));
}

// Every cache below is created once and never freed: textures may outlive the drawing
// context at exit, so they are left to the operating system.
std::shared_ptr<Sprite> Sprites::White() {
    static auto* s = new std::shared_ptr<Sprite>([] {
        std::vector<unsigned char> px(4 * 4 * 4, 255);
        return FromPixels(4, 4, px.data(), {0, 0, 0, 0}, "white");
    }());
    return *s;
}

std::shared_ptr<Sprite> Sprites::Circle() {
    static auto* s = new std::shared_ptr<Sprite>(Draw(128, 128, {0, 0, 0, 0}, "circle", [](float x, float y) {
        // Radius 63 in a half size of 64 leaves room for the soft edge before the image border:
        // alpha is 1 at distance 62.5 and 0 at 63.5.
        return 63.0f - glm::length(glm::vec2(x, y) - glm::vec2(64.0f)) + 0.5f;
    }));
    return *s;
}

std::shared_ptr<Sprite> Sprites::Ring() {
    static auto* s = new std::shared_ptr<Sprite>(Draw(128, 128, {0, 0, 0, 0}, "ring", [](float x, float y) {
        float d = glm::length(glm::vec2(x, y) - glm::vec2(64.0f));
        // The smaller of the distances to the outer and inner edge decides, so both edges get the
        // same soft ramp.
        return std::min(63.0f - d, d - 50.0f) + 0.5f;  // 13 px wide band
    }));
    return *s;
}

std::shared_ptr<Sprite> Sprites::RoundedPanel() {
    static auto* s = new std::shared_ptr<Sprite>(Draw(64, 64, {24, 24, 24, 24}, "panel", [](float x, float y) {
        // The 24 px border must stay larger than the corner, whose curve runs from 0.5 to 22.5;
        // otherwise slicing would stretch part of the curve.
        return 0.5f - RoundedBoxDistance({x, y}, {32.0f, 32.0f}, {31.5f, 31.5f}, 22.0f);
    }));
    return *s;
}

std::shared_ptr<Sprite> Sprites::Arrow() {
    static auto* s = new std::shared_ptr<Sprite>(Draw(128, 128, {0, 0, 0, 0}, "arrow", [](float x, float y) {
        // Pixel rows go down the image, so the tip (up on screen) is at small y.
        glm::vec2 p(x, y);
        float head = TriangleDistance(p, {64.0f, 6.0f}, {14.0f, 62.0f}, {114.0f, 62.0f});
        // The shaft spans y 58 to 122 and overlaps the head, whose base is at 62, so no seam
        // shows. Taking the smaller distance below joins the two shapes.
        float shaft = RoundedBoxDistance(p, {64.0f, 90.0f}, {18.0f, 32.0f}, 4.0f);
        return 0.5f - std::min(head, shaft);
    }));
    return *s;
}

std::shared_ptr<Sprite> Sprites::Glow() {
    static auto* s = new std::shared_ptr<Sprite>(Draw(128, 128, {0, 0, 0, 0}, "glow", [](float x, float y) {
        // Distance is scaled so the glow reaches zero at the middle of each side; squaring softens
        // the fall, leaving a quarter of full alpha halfway out.
        float d = glm::length(glm::vec2(x, y) - glm::vec2(64.0f)) / 64.0f;
        float a = std::max(0.0f, 1.0f - d);
        return a * a;
    }));
    return *s;
}

std::shared_ptr<Sprite> Sprites::Coin() {
    static auto* s = new std::shared_ptr<Sprite>([] {
        constexpr int n = 96;
        std::vector<unsigned char> px(static_cast<std::size_t>(n) * n * 4);
        const glm::vec2 c(n * 0.5f);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const glm::vec2 p(x + 0.5f, y + 0.5f);
                const float d = glm::length(p - c);
                // Reduces to 48 - d: half coverage at radius 47.5, the same soft edge as the other
                // round shapes.
                const float a = std::clamp(n * 0.5f - 0.5f - d + 0.5f, 0.0f, 1.0f);
                // Rim darker, face bright, a thin inner ring, a soft shine to the upper left
                // (pixel rows go down the image).
                float shade = d > n * 0.40f ? 0.72f : 1.0f;
                if (std::abs(d - n * 0.31f) < 1.6f) shade = 0.8f;
                const float shine = std::max(0.0f, 1.0f - glm::length(p - glm::vec2(n * 0.36f, n * 0.32f)) / (n * 0.18f));
                // The cap keeps the grey within a byte when the shine adds up to 0.25.
                shade = std::min(1.0f, shade + 0.25f * shine);
                unsigned char* o = &px[(static_cast<std::size_t>(y) * n + x) * 4];
                o[0] = o[1] = o[2] = static_cast<unsigned char>(std::lround(shade * 255.0f));
                o[3] = static_cast<unsigned char>(std::lround(a * 255.0f));
            }
        return FromPixels(n, n, px.data(), {0, 0, 0, 0}, "coin");
    }());
    return *s;
}

std::shared_ptr<Sprite> Sprites::Box() {
    static auto* s = new std::shared_ptr<Sprite>(Draw(32, 32, {6, 6, 6, 6}, "box", [](float x, float y) {
        // Distance to the nearest side. The 4 px frame ends on a pixel boundary, so hard 0 or 1
        // alpha is enough, and it fits inside the 6 px border, which keeps its thickness when
        // sliced.
        float d = std::min(std::min(x, 32.0f - x), std::min(y, 32.0f - y));
        return d < 4.0f ? 1.0f : 0.0f;
    }));
    return *s;
}

std::shared_ptr<Sprite> Sprites::ByName(std::string_view name) {
    if (name == "white") return White();
    if (name == "circle") return Circle();
    if (name == "ring") return Ring();
    if (name == "panel") return RoundedPanel();
    if (name == "arrow") return Arrow();
    if (name == "glow") return Glow();
    if (name == "box") return Box();
    if (name == "coin") return Coin();
    if (name.starts_with("icon:")) {
        std::string_view icon = name.substr(5);
        // An unknown icon falls through with its full name, so it can still match a model icon or
        // else reach the warning.
        if (Icons::Codepoint(icon) != 0) return Icons::Get(icon);
    }
    if (std::shared_ptr<Sprite> s = ModelIcons::Get(name)) return s;
    // The transparent comparator lets find take the string_view without building a string on
    // repeated misses.
    static auto* warned = new std::set<std::string, std::less<>>();
    if (warned->find(name) == warned->end()) {
        warned->insert(std::string(name));
        Log::Warning("Unknown sprite name \"{0}\"; expected white, circle, ring, panel, arrow, glow, box, icon:<name> "
                     "or a registered model icon.",
                     name);
    }
    return nullptr;
}
