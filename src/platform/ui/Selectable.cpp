/*
 * Tracks one pointer press on an interactive element and shows it on the target graphic. Pointer
 * events set or clear the pressed flag, and LateUpdate reapplies the visuals, so changes to the
 * public fields or to a canvas group show without a notification. The Scale transition alters a
 * transform, so the original scale is kept until RestoreScale puts it back.
 */
#include "ui/Selectable.h"

#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"

REGISTER_ENUM(SelectableTransition, {"None", "ColorTint", "Scale"});
REGISTER_COMPONENT(Selectable, 0, [](auto& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("transition", &Selectable::transition);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
    t.Field("pressedScale", &Selectable::pressedScale);
});

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(gameObject());
}

RectTransform* Selectable::rectTransform() const { return GetComponent<RectTransform>(); }

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEventData& e) {
    if (!IsInteractable()) return;
    pressed_ = true;
    pressPointer_ = e.pointerId;
    UpdateVisual();
}

void Selectable::OnPointerUp(const PointerEventData& e) {
    // Only the pointer that pressed last can release; another finger lifting is ignored.
    if (!pressed_ || e.pointerId != pressPointer_) return;
    pressed_ = false;
    UpdateVisual();
}

void Selectable::OnDisable() {
    pressed_ = false;
    RestoreScale();
    if (Graphic* g = targetGraphic.Get()) g->tint = Color::White();
}

void Selectable::LateUpdate() {
    // Losing interactability cancels the press for good: becoming interactable again needs a new
    // pointer down.
    if (pressed_ && !IsInteractable()) pressed_ = false;
    UpdateVisual();
}

void Selectable::RestoreScale() {
    if (!scaled_) return;
    scaled_ = false;
    // The transform was remembered when scaled, so the right object is restored even if
    // targetGraphic has changed since.
    if (Transform* t = scaledTransform_.Get()) t->SetLocalScale(baseScale_);
}

void Selectable::UpdateVisual() {
    Graphic* g = targetGraphic.Get();
    bool on = IsInteractable();
    switch (transition) {
        case SelectableTransition::None:
            // The transition can be switched during a press, so a scale left by the Scale case is
            // undone first.
            RestoreScale();
            if (g) g->tint = Color::White();
            break;
        case SelectableTransition::ColorTint:
            RestoreScale();
            if (g) g->tint = !on ? disabledColor : pressed_ ? pressedColor : normalColor;
            break;
        case SelectableTransition::Scale: {
            if (g) g->tint = on ? Color::White() : disabledColor;
            Transform* t = g ? g->transform() : transform();
            // scaled_ makes the shrink happen once per press. Without it, repeated updates would
            // compound: 0.92, then 0.8464, and so on.
            if (pressed_ && !scaled_ && t) {
                scaledTransform_ = t;
                baseScale_ = t->localScale();
                t->SetLocalScale(baseScale_ * pressedScale);
                scaled_ = true;
            } else if (!pressed_) {
                RestoreScale();
            }
            break;
        }
    }
}
