#pragma once
// Keeps a UI element inside the screen's safe area (see Screen::safeInsets). The element is
// laid out from its anchors as usual, then its rectangle is cut to the part that lies inside
// the safe area, so an element that stretches over its parent ends at the notch, the rounded
// corners and the home indicator, and children anchored to its edges stay clear of them.
// Only screen-space canvases have a safe area; elsewhere the component does nothing.
//
// Put it on a container that stretches over the screen (the HUD, a panel's frame), not on a
// full-screen backdrop that should run under the insets. With keepSize the element is moved
// into the safe area instead of cut (a button or a card of fixed size); one larger than the
// safe area is centred on it.
#include "scene/Component.h"
#include "ui/Rect.h"

class RectTransform;

class SafeArea final : public Component {
public:
    bool keepSize = false;

    // Cuts `rect` (the element's rectangle around its pivot, placed at `localPosition` in its
    // parent's local space) to the safe area; false when nothing is cut.
    bool Cut(const RectTransform& element, Rect& rect, glm::vec2& localPosition) const;
};
