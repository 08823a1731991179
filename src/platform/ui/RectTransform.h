#pragma once
// Layout of a UI element inside its parent's rectangle. The engine's Transform stays the
// object's placement; a RectTransform on the same object computes the element's rectangle
// from its anchors and pivot and writes the resulting local position into the Transform, so
// child transforms, world corners and tweens of the Transform all keep working.
//
// Units are canvas units: pixels divided by the canvas scale factor on a screen-space canvas,
// the canvas object's local units on a world-space canvas.
//
//   anchorMin/anchorMax  normalised points of the parent rectangle the element is tied to;
//                        equal anchors pin the element to a point, different ones stretch it
//   pivot                normalised point of the element that sits at its position; the
//                        element's rectangle is expressed relative to it
//   anchoredPosition     offset of the pivot from the anchor reference point (the anchors'
//                        box interpolated at the pivot)
//   sizeDelta            size minus the size of the anchors' box (the size itself when the
//                        anchors are equal)
//
// Layout is lazy: canvases lay their hierarchies out before drawing and hit testing, and the
// queries below bring the element and its ancestors up to date first.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Component.h"
#include "ui/Rect.h"

class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
class SafeArea;
class VerticalStack;

class RectTransform final : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Rectangle in this object's local space: its lower-left corner relative to the pivot.
    Rect rect() const;

    // Corners lower-left, upper-left, upper-right, lower-right.
    void GetLocalCorners(glm::vec3 corners[4]) const;
    void GetWorldCorners(glm::vec3 corners[4]) const;
    // Screen pixels of the corners. False (corners left unchanged) when the element is not on
    // a canvas, or on a world-space canvas without a camera or behind it.
    bool GetScreenCorners(glm::vec2 corners[4]) const;
    // Screen pixel of the rectangle's centre; false as for GetScreenCorners.
    bool GetScreenCenter(glm::vec2& center) const;

    // Offsets of the lower-left and upper-right corners from their anchors.
    glm::vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 offsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
    void SetOffsetMin(const glm::vec2& v);
    void SetOffsetMax(const glm::vec2& v);
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    void SetSize(const glm::vec2& size);
    // Anchors at the parent's corners with no offsets: the element fills its parent.
    void Stretch();
    // Anchors and pivot at one normalised point of the parent, sized and offset as given.
    void Pin(const glm::vec2& point, const glm::vec2& size, const glm::vec2& position = {0, 0});

    // The nearest canvas at or above this element (nested canvases included), or nullptr.
    Canvas* canvas() const;
    // The RectTransform of the parent object, or nullptr.
    RectTransform* parentRect() const;

    // Brings this element and its ancestors up to date: recomputes their rectangles and
    // writes their Transforms. Queries call it themselves.
    void UpdateLayoutChain() const;

    // The rectangle and local position of a child laid out in `parent`.
    struct Solved {
        Rect rect;
        glm::vec2 localPosition;
    };
    static Solved Solve(const Rect& parent, const glm::vec2& anchorMin, const glm::vec2& anchorMax,
                        const glm::vec2& pivot, const glm::vec2& anchoredPosition, const glm::vec2& sizeDelta);

    // Layout step used by canvases: sets this element's rectangle from its parent's rectangle
    // (or from the screen or its own size when it has no parent rectangle) and writes the
    // Transform. Returns the rectangle.
    const Rect& ApplyLayout(const Rect* parent) const;
    // Rectangle from the last layout step.
    const Rect& cachedRect() const { return rect_; }

    // The UI components on this element's object, for the canvas walks. Refreshed when the
    // object's component list changes, so a walk does not search every component each frame.
    struct Parts {
        Canvas* canvas = nullptr;
        CanvasGroup* group = nullptr;
        SafeArea* safeArea = nullptr;
        VerticalStack* stack = nullptr;
        std::vector<Graphic*> graphics;
    };
    const Parts& parts() const;
    // The RectTransform of an object, or nullptr (a quick search).
    static RectTransform* Of(const GameObject* go);

private:
    mutable Rect rect_;
    mutable Parts parts_;
    mutable std::vector<std::uint64_t> seen_;  // instance ids of the object's components
};
