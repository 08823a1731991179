#pragma once
// A slider between minValue and maxValue, optionally snapping to whole numbers. The value is
// always kept inside the range; setting it raises onValueChanged when it changes. The fill
// rectangle stretches from the start to the value and the handle sits at the value (both by
// their anchors, inside their parents). Pressing or dragging sets the value from the pointer
// position along the handle's (or else the fill's, or else the slider's own) parent area.
#include "scene/Object.h"
#include "ui/RectTransform.h"
#include "ui/Selectable.h"
#include "util/Event.h"

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    Event<float> onValueChanged;

    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Value mapped to 0..1 over the range (0 for an empty range).
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    // The value `v` becomes: clamped to the range, rounded with wholeNumbers.
    float ClampValue(float v) const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void Awake() override;
    void LateUpdate() override;

private:
    friend struct SliderFields;
    void Set(float v, bool notify);
    void UpdateFromPointer(const PointerEventData& e);
    void UpdateVisuals();
    float value_ = 0.0f;
};
