/*
 * Narrows a parent rectangle to the part inside the screen's safe area and nudges an element back
 * into that part. SafeParent runs first, since its result is the safeParent that Keep measures
 * against. Both leave their in-out argument alone while the component is disabled.
 */
#include "ui/SafeArea.h"

#include <algorithm>

#include "render/Screen.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

REGISTER_COMPONENT(SafeArea, 0, [](auto& t) { t.Field("keepSize", &SafeArea::keepSize); });

bool SafeArea::SafeParent(const RectTransform& element, Rect& parent) const {
    if (!enabled()) return false;
    if (Screen::safeInsets() == SafeInsets{}) return false;
    Canvas* canvas = element.canvas();
    if (!canvas || canvas->effectiveRenderMode() != CanvasRenderMode::ScreenSpaceOverlay) return false;
    Transform* p = element.transform()->parent();
    if (!p) return false;
    // A screen-space canvas's world space is screen pixels: the safe area goes into the
    // parent's local space, where the parent's rectangle lives.
    const glm::vec4 safe = Screen::safeArea();
    const glm::mat4 toLocal = glm::inverse(p->localToWorldMatrix());
    const glm::vec4 a = toLocal * glm::vec4(safe.x, safe.y, 0.0f, 1.0f);
    const glm::vec4 b = toLocal * glm::vec4(safe.x + safe.z, safe.y + safe.w, 0.0f, 1.0f);
    // Sorting the two mapped corners per axis copes with a parent of negative scale. The outer max
    // stops hi falling below lo: parent 0..100 with safe 120..200 gives 120..120, an empty
    // rectangle instead of a negative width.
    const glm::vec2 lo = glm::max(glm::min(glm::vec2(a), glm::vec2(b)), parent.min());
    const glm::vec2 hi = glm::max(glm::min(glm::max(glm::vec2(a), glm::vec2(b)), parent.max()), lo);
    const Rect cut = Rect::MinMax(lo, hi);
    if (cut == parent) return false;
    parent = cut;
    return true;
}

void SafeArea::Keep(const Rect& safeParent, const Rect& rect, glm::vec2& localPosition) const {
    if (!enabled() || !keepSize) return;
    const glm::vec2 lo = safeParent.min(), hi = safeParent.max();
    const glm::vec2 min = localPosition + rect.min(), max = localPosition + rect.max();
    glm::vec2 shift(0.0f);
    for (int k = 0; k < 2; ++k) {
        // Too large to fit, so the centres are matched: safe 0..100 and element 20..160 give a
        // shift of -40, ending at -20..120.
        if (max[k] - min[k] > hi[k] - lo[k]) shift[k] = (lo[k] + hi[k] - min[k] - max[k]) * 0.5f;
        else if (min[k] < lo[k]) shift[k] = lo[k] - min[k];
        else if (max[k] > hi[k]) shift[k] = hi[k] - max[k];
    }
    localPosition += shift;
}
