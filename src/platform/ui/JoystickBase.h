#pragma once
// On-screen thumb stick. It takes pointers that no UI element took (it registers with
// UiEventSystem as a world handler) and that fall inside `area` (the whole screen when
// unset), one pointer at a time.
//
// Floating (the default): on pointer down the background jumps to the touch point and
// shows; while dragging, the handle follows the pointer, clamped to the background's radius
// times handleRange; on release the background hides and the axes return to zero. A fixed
// stick keeps its background where it was laid out and stays visible.
//
// Axes: the offset from the background's centre divided by its radius, clamped to length 1;
// an offset shorter than deadZone reads as zero. Horizontal and Vertical lie in [-1, 1].
//
// The background must be a child object (it is shown and hidden), the handle a child of
// the background with centred anchors. Derived sticks extend OnPointerDown, OnDrag and
// OnPointerUp and call the base versions.
#include <glm/glm.hpp>

#include "scene/Component.h"
#include "scene/Object.h"
#include "ui/PointerHandler.h"
#include "ui/RectTransform.h"

class JoystickBase : public Component, public PointerHandler {
public:
    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    Ref<RectTransform> area;
    float handleRange = 1.0f;
    float deadZone = 0.0f;
    bool floating = true;

    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    glm::vec2 Direction() const { return input_; }
    bool isHeld() const { return pointer_ != kNoPointer; }
    // Zeroes the axes, recentres the handle, lets go of the pointer and (floating) hides.
    void ResetInput();

    bool AcceptsPointer(const PointerEventData& e) override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

protected:
    static constexpr int kNoPointer = -2147483647;
    int pointerId() const { return pointer_; }
    // Background centre and radius in screen pixels, from its current layout.
    bool BackgroundOnScreen(glm::vec2& center, float& radius) const;

private:
    void SetBackgroundVisible(bool on);
    glm::vec2 input_{0.0f};
    int pointer_ = kNoPointer;
};
