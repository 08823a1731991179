#pragma once
// The player's thumb stick. It appears where the thumb touches, hands control back to the
// player on every touch (a paused player walks again as soon as it is touched) and announces
// every release, and every reset, through OnHoldOff.
#include "ui/JoystickBase.h"
#include "util/Event.h"

class FloatingJoystick : public JoystickBase {
public:
    // Raised when the thumb is lifted and when the joystick is reset.
    static inline Event<> OnHoldOff;

    bool bIsOnHold = false;  // the thumb is down

    // Lets go: no input, handle centred, background hidden; raises OnHoldOff.
    void ResetJoystick();

    void Start() override;
    // A hidden stick lets go of its thumb.
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

private:
    void SetBackgroundShown(bool on);
};
