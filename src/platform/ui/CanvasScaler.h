#pragma once
// Scales a screen-space canvas with the screen. In ScaleWithScreenSize mode the canvas is
// laid out for referenceResolution; the scale factor blends the width ratio and the height
// ratio in log space, so matchWidthOrHeight 0 follows the width, 1 the height and 0.5 sits
// halfway without favouring either (a screen twice as wide and half as tall gives 1).
// ConstantPixelSize uses a fixed factor.
#include <glm/glm.hpp>

#include "scene/Component.h"

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler final : public Component {
public:
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;
    float constantScaleFactor = 1.0f;  // ConstantPixelSize mode

    // Canvas units to pixels for the current screen size.
    float scaleFactor() const;
    // The blend for a given screen; degenerate sizes give 1.
    static float Compute(const glm::vec2& screen, const glm::vec2& reference, float match);
};
