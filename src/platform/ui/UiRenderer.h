#pragma once
// Draws every canvas when the renderer draws its overlay (after the 3D pass): lays the
// canvases out, walks them back to front and their elements in hierarchy order, and hands
// the triangles to the renderer in texture batches. Build() does all but the hand-over, so
// the geometry can be inspected headless.
//
// World-space UI keeps clear of the screen's own: before the world-space canvases are laid
// down, the screen rectangles of every shown button on a screen-space canvas and of every
// element marked UiKeepClear (with what is under it) are gathered, and a world-space
// canvas whose drawn rectangle overlaps one of them is left out for the frame.
#include <cstdint>
#include <vector>

#include "ui/Rect.h"
#include "ui/UiMeshBuilder.h"

class Canvas;
class Camera;
class Transform;

class UiRenderer {
public:
    static UiRenderer& Instance();

    // Subscribes to the renderer's overlay pass (once).
    void Hook();
    // Lays out every canvas and rebuilds mesh().
    void Build();
    // Build(), then draws the batches.
    void Draw();
    const UiMeshBuilder& mesh() const { return mesh_; }

    // What the last Build() saw, in screen pixels: the places world-space UI kept clear of
    // (empty when nothing was built this frame or the one before: a scene since unloaded,
    // or a run that draws nothing), and the world-space canvases it drew (with their
    // rectangles).
    struct DrawnWorldCanvas {
        const Canvas* canvas = nullptr;
        Rect screenRect;
    };
    const std::vector<Rect>& keptClear() const;
    const std::vector<DrawnWorldCanvas>& drawnWorldCanvases() const { return drawnWorld_; }

private:
    void Emit(Transform* t, const Canvas* root, bool world, const Camera* camera, float alpha);
    // `marked`: an element above is marked, so this one is kept clear of too.
    void GatherKeepClear(Transform* t, bool marked);
    // The screen rectangle around everything a world-space canvas would draw; false when
    // it draws nothing on screen.
    bool WorldScreenRect(Transform* t, const Canvas* root, const Camera* camera, bool* any, glm::vec2* lo,
                         glm::vec2* hi) const;

    UiMeshBuilder mesh_;
    std::vector<Canvas*> roots_;
    std::vector<Rect> keepClear_;
    std::uint64_t builtFrame_ = 0;
    bool built_ = false;
    std::vector<DrawnWorldCanvas> drawnWorld_;
    bool hooked_ = false;
};
