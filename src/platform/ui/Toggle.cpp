/*
 * Keeps an on/off value and its graphic in step: whatever sets the value refreshes the graphic
 * too, while listeners are told only of real changes made through SetIsOn, clicks included.
 */
#include "ui/Toggle.h"

#include "scene/Reflection.h"

struct ToggleFields {
    template <class B>
    static void Describe(B& t) {
        t.template Base<Selectable>();
        t.Field("isOn", &Toggle::isOn_);
        t.Field("graphic", &Toggle::graphic);
    }
};

REGISTER_COMPONENT(Toggle, 0, [](auto& t) { ToggleFields::Describe(t); });

void Toggle::Awake() {
    Selectable::Awake();
    UpdateGraphic();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    UpdateGraphic();
    // Raised last, so listeners see the value and graphic already updated.
    onValueChanged(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    UpdateGraphic();
}

void Toggle::OnPointerClick(const PointerEventData& /*e*/) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}
