#pragma once
// Base of the interactive elements (button, slider, toggle, input field). It reacts while
// interactable (its own flag and every canvas group above it) and shows its state on its
// target graphic: ColorTint multiplies the graphic's colour by normal, pressed or disabled
// colour; Scale shrinks the graphic's object while pressed. A non-interactable element is
// still a raycast target: it blocks pointers from what lies behind it but does not react.
#include <glm/glm.hpp>

#include "scene/Color.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "ui/Graphic.h"
#include "ui/PointerHandler.h"

class RectTransform;

enum class SelectableTransition { None, ColorTint, Scale };

class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // defaults to a graphic on the same object
    SelectableTransition transition = SelectableTransition::ColorTint;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.92f;

    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    RectTransform* rectTransform() const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

protected:
    // Applies the transition for the current state.
    void UpdateVisual();
    int pressPointer() const { return pressPointer_; }

private:
    void RestoreScale();
    bool pressed_ = false;
    int pressPointer_ = 0;
    bool scaled_ = false;
    glm::vec3 baseScale_{1.0f};
    Ref<Transform> scaledTransform_;
};
