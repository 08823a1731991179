#include "ui/SafeArea.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "render/Screen.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

REGISTER_COMPONENT(SafeArea, 0, [](auto& t) { t.Field("keepSize", &SafeArea::keepSize); });

bool SafeArea::Cut(const RectTransform& element, Rect& rect, glm::vec2& localPosition) const {
    if (!enabled()) return false;
    const SafeInsets& in = Screen::safeInsets();
    if (in == SafeInsets{}) return false;
    Canvas* canvas = element.canvas();
    if (!canvas || canvas->effectiveRenderMode() != CanvasRenderMode::ScreenSpaceOverlay) return false;
    Transform* parent = element.transform()->parent();
    if (!parent) return false;
    // A screen-space canvas's world space is screen pixels: the safe area goes into the
    // parent's local space, where the element's rectangle lives.
    const glm::vec4 safe = Screen::safeArea();
    const glm::mat4 toLocal = glm::inverse(parent->localToWorldMatrix());
    const glm::vec4 a = toLocal * glm::vec4(safe.x, safe.y, 0.0f, 1.0f);
    const glm::vec4 b = toLocal * glm::vec4(safe.x + safe.z, safe.y + safe.w, 0.0f, 1.0f);
    const glm::vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y));
    const glm::vec2 hi(std::max(a.x, b.x), std::max(a.y, b.y));
    const glm::vec2 pivot = element.pivot;
    glm::vec2 min = localPosition + glm::vec2(rect.x, rect.y);
    glm::vec2 max = min + glm::vec2(rect.width, rect.height);
    if (keepSize) {
        glm::vec2 shift(0.0f);
        for (int k = 0; k < 2; ++k) {
            if (max[k] - min[k] > hi[k] - lo[k]) shift[k] = (lo[k] + hi[k] - min[k] - max[k]) * 0.5f;
            else if (min[k] < lo[k]) shift[k] = lo[k] - min[k];
            else if (max[k] > hi[k]) shift[k] = hi[k] - max[k];
        }
        if (shift == glm::vec2(0.0f)) return false;
        localPosition += shift;
        return true;
    }
    const glm::vec2 cutMin = glm::max(min, lo);
    const glm::vec2 cutMax = glm::max(glm::min(max, hi), cutMin);
    if (cutMin == min && cutMax == max) return false;
    const glm::vec2 size = cutMax - cutMin;
    localPosition = cutMin + size * pivot;
    rect = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    return true;
}
