#pragma once
// Root of a UI hierarchy. A screen-space canvas covers the screen and draws over the 3D
// view; a world-space canvas is a flat panel placed in the scene (its RectTransform size is
// in the object's local units) and is drawn by projecting its elements through the main
// camera, before every screen-space canvas.
//
// Draw order: world-space canvases first, then screen-space ones; within each, by
// sortingOrder (lower first), then by the order the canvases were enabled. Inside a canvas,
// elements draw in hierarchy order (parents before children, siblings in order), so later
// elements are on top. Pointer hit testing follows the same order from the front.
//
// A canvas nested inside another is laid out as an ordinary element of its parent; with
// overrideSorting it draws (and is hit tested) as a separate canvas with its own
// sortingOrder, which is how a piece of UI is lifted above others.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Component.h"

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas final : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only

    // Canvas units to screen pixels: from a CanvasScaler on the same object (1 without one)
    // for a screen-space canvas, 1 for a world-space canvas.
    float scaleFactor() const;
    // The outermost enabled canvas at or above this one.
    Canvas* rootCanvas() const;
    bool isRootCanvas() const { return rootCanvas() == this; }
    // Whether this canvas draws as its own layer (a root, or nested with overrideSorting).
    bool isDrawRoot() const;
    // Render mode of the root canvas (nested canvases inherit it).
    CanvasRenderMode effectiveRenderMode() const;
    // Sorting order used for drawing: its own when it is a draw root, else its root's.
    int effectiveSortingOrder() const;
    std::uint64_t enableSequence() const { return enableSeq_; }

    // Screen size in pixels.
    static glm::vec2 ScreenSize();
    // Every enabled canvas whose object is active, in the order they were enabled.
    static const std::vector<Canvas*>& Enabled();
    // Draw roots back to front (see the order above).
    static void DrawRoots(std::vector<Canvas*>& out);
    // Lays out every root canvas's hierarchy now.
    static void ForceUpdateCanvases();
    // Lays out this canvas's hierarchy (from its root canvas).
    void UpdateLayout();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t enableSeq_ = 0;
};
