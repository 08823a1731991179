/*
 * Keeps a number within a range, shows it by moving anchors and lets a pointer drag it. Pointer
 * input becomes a position along the parent area, then a 0..1 fraction, then a value through Set,
 * the one path that stores changes after Awake and raises the event. LateUpdate refreshes the
 * anchors, so direct changes to the range or direction show up as well.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "ui/RectTransform.h"
#include "ui/RectUtil.h"

// A named struct rather than code in the registration lambda, because value_ is private and Slider
// befriends this type.
struct SliderFields {
    template <class B>
    static void Describe(B& t) {
        t.template Base<Selectable>();
        t.Field("minValue", &Slider::minValue);
        t.Field("maxValue", &Slider::maxValue);
        t.Field("wholeNumbers", &Slider::wholeNumbers);
        t.Field("value", &Slider::value_);
        t.Field("direction", &Slider::direction);
        t.Field("fillRect", &Slider::fillRect);
        t.Field("handleRect", &Slider::handleRect);
    }
};

REGISTER_ENUM(SliderDirection, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
REGISTER_COMPONENT(Slider, 0, [](auto& t) { SliderFields::Describe(t); });

float Slider::ClampValue(float v) const {
    // The ends may come in either order, as std::clamp requires low before high.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        // Rounding stays inside the range: for 0.5..3.2 the whole limits are 1 and 3, so 0.5 gives
        // 1 and 3.2 gives 3.
        float wlo = std::ceil(lo), whi = std::floor(hi);
        v = whi >= wlo ? std::clamp(std::round(v), wlo, whi) : v;  // a range without a whole number keeps v
    }
    return v;
}

// Clamped on every read because the public range may have changed since value_ was stored.
float Slider::value() const { return ClampValue(value_); }

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    // Compares against the clamped value: with 8 stored and the range cut to 0..5, setting 5
    // raises no event.
    float before = value();
    value_ = ClampValue(v);
    UpdateVisuals();
    if (notify && value_ != before) onValueChanged(value_);
}

float Slider::normalizedValue() const {
    if (std::fabs(maxValue - minValue) < 1e-9f) return 0.0f;
    // Works for a reversed range too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    if (!std::isfinite(n)) return;
    SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::Awake() {
    Selectable::Awake();
    value_ = ClampValue(value_);
    UpdateVisuals();
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    if (RectTransform* f = fillRect.Get()) {
        glm::vec2 mn(0.0f), mx(1.0f);
        // With n = 0.3 the fill spans 0..0.3, or 0.7..1 when reversed; the other axis stays fully
        // stretched.
        if (reverse)
            mn[axis] = 1.0f - n;
        else
            mx[axis] = n;
        f->anchorMin = mn;
        f->anchorMax = mx;
    }
    if (RectTransform* h = handleRect.Get()) {
        glm::vec2 mn(0.0f), mx(1.0f);
        mn[axis] = mx[axis] = reverse ? 1.0f - n : n;
        h->anchorMin = mn;
        h->anchorMax = mx;
    }
}

void Slider::UpdateFromPointer(const PointerEventData& e) {
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.Get()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = fillRect.Get()) area = f->parentRect();
    if (!area) area = rectTransform();
    glm::vec2 local;
    if (!area || !RectUtil::ScreenPointToLocalPointInRectangle(area, e.position, &local)) return;
    Rect r = area->rect();
    int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    float len = r.size()[axis];
    if (len <= 0) return;
    // For an area starting at -100 and 200 long, local 50 gives 0.75, or 0.25 when reversed.
    // Positions past the ends are clamped by SetNormalizedValue.
    float n = (local[axis] - r.min()[axis]) / len;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    // The base call must come first: it records the press and pointer id that OnDrag checks.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateFromPointer(e);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (isPressed() && e.pointerId == pressPointer() && IsInteractable()) UpdateFromPointer(e);
}
