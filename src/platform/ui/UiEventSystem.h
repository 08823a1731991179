#pragma once
// Routes pointers, text and keys. Every pointer that goes down is first hit tested against
// the UI: canvases from the front (screen-space above world-space, higher sortingOrder
// first, later-enabled first among equals), and inside a canvas the element drawn last wins.
// A graphic is hit when it is enabled with raycastTarget, its object is active, no canvas
// group above it turns blocksRaycasts off, and the point is inside its rectangle. The
// pointer then belongs to the nearest PointerHandler at or above that graphic (a raycast
// target without one, such as a panel background, simply swallows it). Only a pointer that
// hits no UI goes to the world: onWorldPointer* are raised and the world handlers (the
// joystick) are offered it, newest first, until one accepts.
//
// A pointer keeps its owner until it comes up: moves become OnDrag, the release OnPointerUp,
// and a release over the same handler also OnPointerClick.
//
// Input is handled at once, on the caller's thread, between or inside frames.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Object.h"
#include "ui/PointerEventData.h"
#include "ui/PointerInput.h"
#include "util/Event.h"

class Component;
class Graphic;
class PointerHandler;

class UiEventSystem {
public:
    static UiEventSystem& Instance();

    void PointerDown(int id, glm::vec2 px);
    void PointerMove(int id, glm::vec2 px);
    void PointerUp(int id, glm::vec2 px);
    void TextInput(const std::string& utf8);
    void Key(UiKey key);
    void CancelAll();
    bool IsPointerDown(int id) const;
    int PointerDownCount() const { return static_cast<int>(pointers_.size()); }

    // A pointer down and up at one point (a tap), with a pointer id of its own.
    static constexpr int kTapPointerId = -1000;
    void Tap(glm::vec2 px);

    // The topmost raycast-target graphic under a screen pixel, or nullptr (lays canvases out first).
    Graphic* Raycast(glm::vec2 px);
    bool IsPointerOverUi(glm::vec2 px) { return Raycast(px) != nullptr; }
    // Whether a pointer that is down went to the UI.
    bool IsPointerOnUi(int id) const;
    // The component that owns a pointer that is down (UI handler or world handler), or nullptr.
    Component* PointerOwner(int id) const;

    // Text focus.
    Component* selected() const { return selected_.Get(); }
    void Select(Component* handler);  // must implement PointerHandler
    void ClearSelection();

    // World handlers must implement PointerHandler; they are held weakly.
    void AddWorldHandler(Component* handler);
    void RemoveWorldHandler(Component* handler);

    // Pointers no UI element took (raised whether or not a world handler accepts them).
    Event<int, glm::vec2> onWorldPointerDown;
    Event<int, glm::vec2> onWorldPointerMove;
    Event<int, glm::vec2> onWorldPointerUp;

    // Forgets pointers, focus and world handlers.
    void Reset();

private:
    struct Pointer {
        int id = 0;
        bool onUi = false;
        Ref<Component> owner;
        PointerEventData data;
    };
    Pointer* Find(int id);
    const Pointer* Find(int id) const;
    static PointerHandler* AsHandler(Component* c);
    static Component* HandlerFor(Graphic* g);

    std::vector<Pointer> pointers_;
    std::vector<Ref<Component>> worldHandlers_;
    Ref<Component> selected_;
    std::vector<class Canvas*> roots_;
};
