#pragma once
// An on/off switch: a click flips isOn and raises onValueChanged; the check graphic is
// enabled while it is on.
#include "scene/Object.h"
#include "ui/Selectable.h"
#include "util/Event.h"

class Toggle final : public Selectable {
public:
    Ref<Graphic> graphic;  // the check mark
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEventData& e) override;
    void Awake() override;

private:
    friend struct ToggleFields;
    void UpdateGraphic();
    bool isOn_ = false;
};
