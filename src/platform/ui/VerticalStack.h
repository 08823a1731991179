#pragma once
// Stacks the active children of a UI element from its top edge down, each at its own height,
// `spacing` apart, so a row that is switched off leaves no gap. With fitParent the parent
// element grows or shrinks (from its pivot) so this element is just tall enough for the
// stack plus paddingBottom: a panel of task rows is as tall as the rows it shows.
//
// Children are placed by their anchoredPosition.y, so they should be anchored at the top
// (anchorMin.y = anchorMax.y = 1, pivot.y = 1); their x placement is kept.
#include "scene/Component.h"

class RectTransform;

class VerticalStack final : public Component {
public:
    float spacing = 10.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    bool fitParent = false;

    // Places the children of `element` and, with fitParent, resizes and re-lays out its
    // parent. Canvases call it before laying `element` out.
    void Arrange(const RectTransform& element) const;
    // Height the active children take, with the paddings.
    float ContentHeight(const RectTransform& element) const;
};
