#include "autoplay/VirtualThumb.h"

#include <algorithm>
#include <cmath>

#include "player/FloatingJoystick.h"
#include "render/Screen.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "ui/Button.h"
#include "ui/Graphic.h"
#include "ui/PointerInput.h"
#include "ui/RectTransform.h"
#include "ui/RectUtil.h"
#include "ui/UiEventSystem.h"

namespace {

// Where a right-handed player rests the thumb on a portrait phone, as fractions of the
// screen, best first: low in the middle, then a little to either side and higher.
constexpr glm::vec2 kThumbPlaces[] = {
    {0.50f, 0.22f}, {0.50f, 0.30f}, {0.35f, 0.22f}, {0.65f, 0.22f}, {0.50f, 0.40f},
    {0.30f, 0.35f}, {0.70f, 0.35f}, {0.50f, 0.50f}, {0.25f, 0.50f}, {0.75f, 0.50f},
};

}  // namespace

glm::vec2 VirtualThumb::AxesFor(const glm::vec3& worldDirection, float customAngleDegrees, float deflection) {
    glm::vec3 flat(worldDirection.x, 0.0f, worldDirection.z);
    const float len = glm::length(flat);
    if (!(len > 1e-6f) || !std::isfinite(len)) return glm::vec2(0.0f);
    flat /= len;
    // The controller walks along Euler(0, customAngle, 0) * (h, 0, v); undo that turn.
    const glm::vec3 stick = glm::inverse(Math::Euler({0.0f, customAngleDegrees, 0.0f})) * flat;
    const float d = std::isfinite(deflection) ? std::clamp(deflection, 0.0f, 1.0f) : 0.0f;
    return glm::vec2(stick.x, stick.z) * d;
}

bool VirtualThumb::isDown() const { return down_ && PointerInput::IsDown(kThumbId); }

bool VirtualThumb::Steers(const FloatingJoystick* stick) const {
    return isDown() && stick && stick->isHeld() &&
           UiEventSystem::Instance().PointerOwner(kThumbId) == static_cast<const Component*>(stick);
}

void VirtualThumb::Lift() {
    if (PointerInput::IsDown(kThumbId)) PointerInput::Up(kThumbId, at_);
    down_ = false;
    axes_ = glm::vec2(0.0f);
}

float VirtualThumb::RadiusOf(const FloatingJoystick* stick) {
    RectTransform* bg = stick ? stick->background.Get() : nullptr;
    glm::vec2 c[4];
    if (!bg || !bg->GetScreenCorners(c)) return kFallbackRadius * Screen::dpiScale();
    const float r = 0.25f * (glm::length(c[3] - c[0]) + glm::length(c[2] - c[1]) + glm::length(c[1] - c[0]) +
                             glm::length(c[2] - c[3])) *
                    0.5f;
    return r > 1.0f && std::isfinite(r) ? r : kFallbackRadius * Screen::dpiScale();
}

bool VirtualThumb::FreeForThumb(const FloatingJoystick* stick, glm::vec2 px) {
    // A thumb on a button would press the button, not the stick.
    if (UiEventSystem::Instance().IsPointerOverUi(px)) return false;
    if (RectTransform* area = stick->area.Get())
        return area->gameObject()->activeInHierarchy() && RectUtil::RectangleContainsScreenPoint(area, px);
    return true;
}

bool VirtualThumb::PutDown(FloatingJoystick* stick) {
    const glm::vec2 size(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    for (glm::vec2 place : kThumbPlaces) {
        const glm::vec2 px = place * size;
        if (!FreeForThumb(stick, px)) continue;
        PointerInput::Down(kThumbId, px);
        if (UiEventSystem::Instance().PointerOwner(kThumbId) != static_cast<Component*>(stick) || !stick->isHeld()) {
            // Something else took the touch: take the thumb off again and try elsewhere.
            PointerInput::Up(kThumbId, px);
            continue;
        }
        rest_ = at_ = px;
        radius_ = RadiusOf(stick);
        down_ = true;
        axes_ = glm::vec2(0.0f);
        return true;
    }
    return false;
}

bool VirtualThumb::Hold(FloatingJoystick* stick, glm::vec2 axes) {
    if (!stick || !stick->isActiveAndEnabled()) {
        Lift();
        return false;
    }
    // A stick that let go of the thumb (the player was paused) follows it no more: lift and
    // touch again, as a person would.
    if (isDown() && !Steers(stick)) Lift();
    if (!isDown() && !PutDown(stick)) {
        down_ = false;
        return false;
    }
    const float len = glm::length(axes);
    if (len > 1.0f) axes /= len;
    const glm::vec2 want = rest_ + axes * radius_;
    if (glm::distance(want, at_) > 0.25f) {
        PointerInput::Move(kThumbId, want);
        at_ = want;
    }
    axes_ = axes;
    return true;
}

bool VirtualThumb::CanTap(Button* button) {
    if (!button || !button->isActiveAndEnabled() || !button->IsInteractable()) return false;
    const glm::vec2 px = button->ScreenCenter();
    if (px.x < 0.0f || px.y < 0.0f || px.x > static_cast<float>(Screen::width()) ||
        px.y > static_cast<float>(Screen::height()))
        return false;
    // The press goes to whatever is topmost there: only when that is the button itself.
    Graphic* hit = UiEventSystem::Instance().Raycast(px);
    return hit && hit->transform()->IsChildOf(button->transform());
}

bool VirtualThumb::Tap(Button* button) {
    if (!CanTap(button)) return false;
    const glm::vec2 px = button->ScreenCenter();
    PointerInput::Down(kTapId, px);
    PointerInput::Up(kTapId, px);
    return true;
}
