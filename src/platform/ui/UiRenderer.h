#pragma once
// Draws every canvas when the renderer draws its overlay (after the 3D pass): lays the
// canvases out, walks them back to front and their elements in hierarchy order, and hands
// the triangles to the renderer in texture batches. Build() does all but the hand-over, so
// the geometry can be inspected headless.
#include <vector>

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

private:
    void Emit(Transform* t, const Canvas* root, bool world, const Camera* camera, float alpha);

    UiMeshBuilder mesh_;
    std::vector<Canvas*> roots_;
    bool hooked_ = false;
};
