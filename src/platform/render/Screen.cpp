/*
 * Keeps the surface size and density in static state, replacing unusable values before they are
 * stored, and raises onResize only when the clamped size really differs.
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

void Screen::SetDpi(float dpiScale, float dpi) {
    dpiScale_ = std::isfinite(dpiScale) && dpiScale > 0 ? dpiScale : 1.0f;
    dpi_ = std::isfinite(dpi) && dpi > 0 ? dpi : 160.0f * dpiScale_;
}

void Screen::Reset() {
    SetSize(kDefaultWidth, kDefaultHeight);
    dpiScale_ = 1.0f;
    dpi_ = 160.0f;
}
