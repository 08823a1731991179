#include "player/FloatingJoystick.h"

#include "core/GameManager.h"
#include "player/PlayerController.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"

REGISTER_COMPONENT(FloatingJoystick, 0, [](auto& t) { t.template Base<JoystickBase>(); });

void FloatingJoystick::SetBackgroundShown(bool on) {
    RectTransform* bg = background.Get();
    if (!bg || bg->gameObject() == gameObject() || bg->gameObject()->isDestroying()) return;
    if (bg->gameObject()->activeSelf() != on) bg->gameObject()->SetActive(on);
}

void FloatingJoystick::Start() {
    JoystickBase::Start();
    SetBackgroundShown(false);
}

void FloatingJoystick::OnDisable() {
    bIsOnHold = false;
    JoystickBase::OnDisable();
}

void FloatingJoystick::OnPointerDown(const PointerEventData& e) {
    if (isHeld()) return;
    bIsOnHold = true;
    // Touching the stick always gives control back, whatever paused it.
    if (GameManager* hub = GameManager::Instance)
        if (PlayerController* player = hub->playerController()) player->SetEnabled(true);
    // The base moves the background under the thumb, shows it and takes the first drag, so
    // the handle follows at once.
    JoystickBase::OnPointerDown(e);
    SetBackgroundShown(true);
}

void FloatingJoystick::OnPointerUp(const PointerEventData& e) {
    if (e.pointerId != pointerId()) return;
    bIsOnHold = false;
    OnHoldOff.Invoke();
    SetBackgroundShown(false);
    JoystickBase::OnPointerUp(e);
}

void FloatingJoystick::ResetJoystick() {
    bIsOnHold = false;
    ResetInput();
    SetBackgroundShown(false);
    OnHoldOff.Invoke();
}
