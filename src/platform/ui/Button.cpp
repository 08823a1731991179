/*
 * Turns a pointer click or a direct Click call into the C++ listeners followed by the scene's
 * calls, provided the button is interactable.
 */
#include "ui/Button.h"

#include "scene/Reflection.h"
#include "ui/RectTransform.h"

REGISTER_COMPONENT(Button, 0, [](auto& t) {
    t.template Base<Selectable>();
    t.Field("onClick", &Button::onClickCalls);
});

void Button::OnPointerClick(const PointerEventData& /*e*/) { Click(); }

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick();
    InvokeAll(onClickCalls);
    return true;
}

glm::vec2 Button::ScreenCenter() const {
    // Stays (-1, -1) without a RectTransform.
    glm::vec2 c(-1.0f);
    if (RectTransform* rt = rectTransform()) rt->GetScreenCenter(c);
    return c;
}
