#pragma once
// Interface of components that react to pointers. A UI element receives the pointer when
// one of its graphics is the topmost raycast target under the pointer: the handler is the
// nearest component implementing this interface on that graphic's object or an ancestor.
// Pointers that no UI element takes are offered to the world handlers registered with
// UiEventSystem (the joystick), newest first, until one accepts.
//
// For one pointer the calls are: OnPointerDown, OnDrag for each move, OnPointerUp, then
// OnPointerClick when the pointer is released over the same handler it went down on.
#include <string>

#include "ui/PointerEventData.h"
#include "ui/PointerInput.h"

class PointerHandler {
public:
    virtual ~PointerHandler() = default;

    // World handlers only: whether to take a pointer that went down outside every UI element.
    virtual bool AcceptsPointer(const PointerEventData& /*e*/) { return true; }

    virtual void OnPointerDown(const PointerEventData& /*e*/) {}
    virtual void OnDrag(const PointerEventData& /*e*/) {}
    virtual void OnPointerUp(const PointerEventData& /*e*/) {}
    virtual void OnPointerClick(const PointerEventData& /*e*/) {}
    // The pointer went away without being released (app paused, input reset).
    virtual void OnPointerCancel(const PointerEventData& e) { OnPointerUp(e); }
    // Text focus (input fields): selected by a click, deselected when another element or the
    // world is pressed, or when the handler asks (Enter).
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    // Typed text and editing keys, delivered to the selected handler.
    virtual void OnTextInput(const std::string& /*utf8*/) {}
    virtual void OnKey(UiKey /*key*/) {}
};
