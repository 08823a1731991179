/*
 * Computes small white textures whose shape lies in the alpha channel, so that a vertex or
 * material colour can tint them. Each shape function maps a point in -1..1 to an alpha, which Make
 * samples at every pixel centre and uploads. The results sit in function-local statics, built on
 * the first call and shared by later callers.
 */
#include "render/RenderTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "render/Texture.h"

namespace {

constexpr int kSize = 64;

// White pixels whose alpha comes from `alpha(x, y)` with x, y in -1..1 (y up).
std::shared_ptr<Texture> Make(const std::function<float(float, float)>& alpha) {
    std::vector<std::uint8_t> px(kSize * kSize * 4);
    for (int row = 0; row < kSize; ++row)
        for (int col = 0; col < kSize; ++col) {
            // Pixel centres: column 0 gives -0.984 and column 63 gives 0.984, so the picture is
            // symmetric about 0.
            float x = (col + 0.5f) / kSize * 2 - 1;
            // Row 0 is the top of the picture, hence the flip.
            float y = 1 - (row + 0.5f) / kSize * 2;
            float a = std::clamp(alpha(x, y), 0.0f, 1.0f);
            std::uint8_t* p = &px[(row * kSize + col) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    return Texture::Create(kSize, kSize, px.data(), true);
}

// The edges must differ, as their difference is the divisor.
float SmoothStep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Distance from point p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    // The projection of p on the line, clamped to the segment's ends; a and b must not coincide.
    float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

std::shared_ptr<Texture> RenderTextures::White() {
    // The pointer is never deleted, so the static's own reference outlives program teardown.
    static auto* t = new std::shared_ptr<Texture>([] {
        const std::uint8_t px[4] = {255, 255, 255, 255};
        return Texture::Create(1, 1, px, false);
    }());
    return *t;
}

std::shared_ptr<Texture> RenderTextures::Blob() {
    static auto* t = new std::shared_ptr<Texture>(Make([](float x, float y) {
        float r = std::sqrt(x * x + y * y);
        // Full alpha up to radius 0.2, half at 0.6, none from 1.
        return 1 - SmoothStep(0.2f, 1.0f, r);
    }));
    return *t;
}

std::shared_ptr<Texture> RenderTextures::SoftCircle() {
    static auto* t = new std::shared_ptr<Texture>(Make([](float x, float y) {
        float r = std::sqrt(x * x + y * y);
        float a = 1 - SmoothStep(0.0f, 1.0f, r);
        // Lowers the middle of the curve while keeping 0 and 1: 0.5 becomes 0.375.
        return a * a * (2 - a);
    }));
    return *t;
}

std::shared_ptr<Texture> RenderTextures::Circle() {
    static auto* t = new std::shared_ptr<Texture>(Make([](float x, float y) {
        float r = std::sqrt(x * x + y * y);
        return 1 - SmoothStep(0.88f, 0.97f, r);
    }));
    return *t;
}

std::shared_ptr<Texture> RenderTextures::Star() {
    static auto* t = new std::shared_ptr<Texture>(Make([](float x, float y) {
        // Absolute values mirror one quadrant into all four.
        float ax = std::abs(x), ay = std::abs(y);
        // Two thin diamonds crossed, plus a bright core.
        float arms = std::max(1 - (ax * 6 + ay), 1 - (ay * 6 + ax));
        float core = 1 - SmoothStep(0.0f, 0.35f, std::sqrt(x * x + y * y));
        return std::max(SmoothStep(0.0f, 0.25f, arms), core);
    }));
    return *t;
}

std::shared_ptr<Texture> RenderTextures::LetterZ() {
    static auto* t = new std::shared_ptr<Texture>(Make([](float x, float y) {
        const float w = 0.17f;  // half the stroke width
        float d = std::min({SegmentDistance(x, y, -0.6f, 0.65f, 0.6f, 0.65f),
                            SegmentDistance(x, y, 0.6f, 0.65f, -0.6f, -0.65f),
                            SegmentDistance(x, y, -0.6f, -0.65f, 0.6f, -0.65f)});
        // Opaque up to 0.12 from the stroke's centre line, clear from 0.20.
        return 1 - SmoothStep(w - 0.05f, w + 0.03f, d);
    }));
    return *t;
}
