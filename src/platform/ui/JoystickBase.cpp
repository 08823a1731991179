/*
 * Turns one pointer at a time into a direction. OnPointerDown claims the pointer id, places a
 * floating background and runs OnDrag, which measures the background on screen and sets the axes
 * and the handle. Release and disabling both end in ResetInput. pointer_ marks the stick as held
 * and also filters out events of other pointers.
 */
#include "ui/JoystickBase.h"

#include <algorithm>
#include <cmath>

#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "ui/RectTransform.h"
#include "ui/RectUtil.h"
#include "ui/UiEventSystem.h"

REGISTER_COMPONENT(JoystickBase, 0, [](auto& t) {
    t.Field("background", &JoystickBase::background);
    t.Field("handle", &JoystickBase::handle);
    t.Field("area", &JoystickBase::area);
    t.Field("handleRange", &JoystickBase::handleRange);
    t.Field("deadZone", &JoystickBase::deadZone);
    t.Field("floating", &JoystickBase::floating);
});

void JoystickBase::OnEnable() { UiEventSystem::Instance().AddWorldHandler(this); }

void JoystickBase::OnDisable() {
    UiEventSystem::Instance().RemoveWorldHandler(this);
    // Leaves no direction or held pointer behind for the next time the stick is enabled.
    ResetInput();
}

void JoystickBase::Start() {
    if (RectTransform* bg = background.Get(); bg && bg->gameObject() == gameObject())
        Log::Warning("Joystick {0}: the background must be a child object; it is not hidden.", name());
    if (floating) SetBackgroundVisible(false);
}

void JoystickBase::SetBackgroundVisible(bool on) {
    RectTransform* bg = background.Get();
    // A background on the stick's own object is left alone, because deactivating it would take
    // this component down too.
    if (!bg || bg->gameObject() == gameObject()) return;
    if (gameObject()->isDestroying() || bg->gameObject()->isDestroying()) return;  // tearing down
    if (bg->gameObject()->activeSelf() != on) bg->gameObject()->SetActive(on);
}

bool JoystickBase::BackgroundOnScreen(glm::vec2& center, float& radius) const {
    RectTransform* bg = background.Get();
    glm::vec2 c[4];
    if (!bg || !bg->GetScreenCorners(c)) return false;
    center = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    // Averages opposite edges, then takes half the mean of width and height: 200 by 100 pixels
    // gives 50 + 25 = 75.
    radius = 0.25f * (glm::length(c[3] - c[0]) + glm::length(c[2] - c[1])) * 0.5f +
             0.25f * (glm::length(c[1] - c[0]) + glm::length(c[2] - c[3])) * 0.5f;
    // OnDrag divides by the radius, so a collapsed background is refused.
    return radius > 1e-3f;
}

bool JoystickBase::AcceptsPointer(const PointerEventData& e) {
    if (isHeld() || !background) return false;
    if (RectTransform* a = area.Get())
        return a->gameObject()->activeInHierarchy() && RectUtil::RectangleContainsScreenPoint(a, e.position);
    return true;
}

void JoystickBase::OnPointerDown(const PointerEventData& e) {
    if (isHeld()) return;
    pointer_ = e.pointerId;
    RectTransform* bg = background.Get();
    if (floating && bg) {
        SetBackgroundVisible(true);
        // Move the background's pivot onto the touch point, in its parent's space.
        if (RectTransform* parent = bg->parentRect()) {
            glm::vec2 local;
            if (RectUtil::ScreenPointToLocalPointInRectangle(parent, e.position, &local)) {
                // localPosition is only current after a layout step, and the shift below is
                // measured from it.
                bg->UpdateLayoutChain();
                glm::vec2 now(bg->transform()->localPosition());
                // Place the centre of the background, not its pivot, under the finger.
                glm::vec2 centreOffset = bg->rect().center();
                // With the pivot at (50, 50), the centre offset (100, 100) and the touch at (300,
                // 300), the shift is (150, 150). The centre then lies on the touch.
                bg->anchoredPosition += local - now - centreOffset;
            }
        }
    }
    // A press away from the centre of a fixed stick deflects it at once, without waiting for a
    // move.
    OnDrag(e);
}

void JoystickBase::OnDrag(const PointerEventData& e) {
    if (e.pointerId != pointer_) return;
    glm::vec2 center;
    float radius;
    if (!BackgroundOnScreen(center, radius)) return;
    glm::vec2 v = (e.position - center) / radius;
    float len = glm::length(v);
    // Only longer offsets are shortened: 100 pixels right with radius 50 gives (2, 0), then (1,
    // 0).
    if (len > 1.0f) v /= len;
    float dz = std::isfinite(deadZone) ? std::clamp(deadZone, 0.0f, 1.0f) : 0.0f;
    // The dead zone cuts without rescaling: at 0.2, a length of 0.19 reads zero and 0.25 stays
    // 0.25.
    input_ = glm::length(v) < dz ? glm::vec2(0.0f) : v;
    if (RectTransform* h = handle.Get()) {
        RectTransform* bg = background.Get();
        glm::vec2 half = bg ? bg->rect().size() * 0.5f : glm::vec2(0.0f);
        float range = std::isfinite(handleRange) ? std::max(0.0f, handleRange) : 1.0f;
        // Uses the half size in canvas units, since the radius above is in screen pixels.
        h->anchoredPosition = input_ * half * range;
    }
}

void JoystickBase::OnPointerUp(const PointerEventData& e) {
    if (e.pointerId != pointer_) return;
    ResetInput();
}

void JoystickBase::ResetInput() {
    input_ = glm::vec2(0.0f);
    pointer_ = kNoPointer;
    if (RectTransform* h = handle.Get()) h->anchoredPosition = glm::vec2(0.0f);
    if (floating) SetBackgroundVisible(false);
}
