/*
 * Works out how many pixels one canvas unit takes, from a fixed factor or from the current screen
 * size against the reference resolution.
 */
#include "ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "scene/Reflection.h"
#include "ui/Canvas.h"

REGISTER_ENUM(CanvasScaleMode, {"ConstantPixelSize", "ScaleWithScreenSize"});
REGISTER_COMPONENT(CanvasScaler, 0, [](auto& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
    t.Field("referenceResolution", &CanvasScaler::referenceResolution);
    t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    t.Field("scaleFactor", &CanvasScaler::constantScaleFactor);
});

float CanvasScaler::Compute(const glm::vec2& screen, const glm::vec2& reference, float match) {
    // Written as a negated test so that NaN sizes also end here, before the divisions and
    // logarithms.
    if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1.0f;
    float m = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
    float lw = std::log2(screen.x / reference.x);
    float lh = std::log2(screen.y / reference.y);
    // A 2160x1920 screen against 1080x1920 gives lw = 1 and lh = 0; a match of 0.5 then yields
    // 2^0.5, about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

float CanvasScaler::scaleFactor() const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize)
        return constantScaleFactor > 0 && std::isfinite(constantScaleFactor) ? constantScaleFactor : 1.0f;
    return Compute(Canvas::ScreenSize(), referenceResolution, matchWidthOrHeight);
}
