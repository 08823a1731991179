/*
 * Keeps the drawing surface's size, insets and DPI as clamped static state. The size and inset
 * setters store the new value before raising onResize, so listeners that read Screen back see it,
 * and they stay silent when nothing changed.
 */
#include "render/Screen.h"

#include <algorithm>
#include <cmath>

void Screen::SetSize(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    onResize();
}

void Screen::SetSafeInsets(const SafeInsets& in) {
    SafeInsets v{std::max(0, in.left), std::max(0, in.top), std::max(0, in.right), std::max(0, in.bottom)};
    if (v == insets_) return;
    insets_ = v;
    onResize();
}

glm::vec4 Screen::safeArea() {
    auto span = [](int size, int a, int b, float& start) {
        const int free = size - a - b;
        if (free >= 1) {
            start = static_cast<float>(a);
            return static_cast<float>(free);
        }
        // Insets larger than the screen: keep their proportion and one pixel between them.
        const float total = static_cast<float>(a + b);
        // With size 100 and insets 90 and 60, start is 99 * 90 / 150 = 59.4, so the one-pixel span
        // ends at 60.4, still on the screen.
        start = total > 0 ? static_cast<float>(size - 1) * static_cast<float>(a) / total : 0.0f;
        return 1.0f;
    };
    float x = 0, y = 0;
    const float w = span(width_, insets_.left, insets_.right, x);
    const float h = span(height_, insets_.bottom, insets_.top, y);
    return {x, y, w, h};
}

// Raises no event: set it before SetSize when onResize listeners need the new DPI.
void Screen::SetDpi(float dpiScale, float dpi) {
    dpiScale_ = std::isfinite(dpiScale) && dpiScale > 0 ? dpiScale : 1.0f;
    dpi_ = std::isfinite(dpi) && dpi > 0 ? dpi : 160.0f * dpiScale_;
}

void Screen::Reset() {
    SetSize(kDefaultWidth, kDefaultHeight);
    SetSafeInsets({});
    dpiScale_ = 1.0f;
    dpi_ = 160.0f;
}
