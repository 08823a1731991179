#pragma once
// Keeps a UI element inside the screen's safe area (see Screen::safeInsets). The element is
// laid out from its anchors in the part of its parent's rectangle that lies inside the safe
// area, so an element that stretches over its parent ends at the notch, the rounded corners
// and the home indicator, an inset keeps its distance from the safe edge rather than from
// the screen's, and children anchored to its edges stay clear of them. With keepSize the
// element is also moved, never resized, to lie wholly inside (one larger than the safe area
// is centred on it): a button or a card of fixed size. Only screen-space canvases have a
// safe area; elsewhere the component does nothing.
//
// Put it on a container that stretches over the screen (the HUD, a panel's frame) or on a
// fixed-size element, not on a full-screen backdrop that should run under the insets.
#include <glm/glm.hpp>

#include "scene/Component.h"
#include "ui/Rect.h"

class RectTransform;

class SafeArea final : public Component {
public:
    bool keepSize = false;

    // The part of `parent` (the parent's rectangle in its local space) inside the safe area;
    // false (and `parent` unchanged) when there is nothing to take away.
    bool SafeParent(const RectTransform& element, Rect& parent) const;
    // With keepSize, moves `localPosition` so `rect` around it lies inside `safeParent`.
    void Keep(const Rect& safeParent, const Rect& rect, glm::vec2& localPosition) const;
};
