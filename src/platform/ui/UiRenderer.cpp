/*
 * Rebuilds the whole UI mesh for each overlay draw and submits it batch by batch. Build walks the
 * draw roots in order, Emit descends each hierarchy while carrying the group alpha down, and the
 * graphics write their own geometry into the shared mesh_. Batches are submitted in the order they
 * were built, so later elements cover earlier ones.
 */
#include "ui/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "render/Camera.h"
#include "render/Renderer.h"
#include "render/UiDraw.h"
#include "scene/GameObject.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

UiRenderer& UiRenderer::Instance() {
    // Never destroyed: the renderer's overlay event holds on to it until the very end.
    static auto* r = new UiRenderer();
    return *r;
}

void UiRenderer::Hook() {
    // A second subscription would build and draw the UI twice per event.
    if (hooked_) return;
    hooked_ = true;
    Renderer::Instance().onDrawOverlay.Add([this] { Draw(); });
}

void UiRenderer::Emit(Transform* t, const Canvas* root, bool world, const Camera* camera, float alpha) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    const RectTransform* rt = RectTransform::Of(go);
    const RectTransform::Parts* parts = rt ? &rt->parts() : nullptr;
    const Canvas* canvas = parts ? parts->canvas : go->GetComponent<Canvas>();
    const CanvasGroup* group = parts ? parts->group : go->GetComponent<CanvasGroup>();
    if (t != root->transform() && canvas && canvas->enabled() && canvas->isDrawRoot()) return;
    if (group && group->enabled()) {
        float a = std::isfinite(group->alpha) ? std::clamp(group->alpha, 0.0f, 1.0f) : 1.0f;
        // Alpha is passed by value, so a group affects only its own subtree. A group at 0.5 under
        // a parent at 0.5 gives 0.25, or 0.5 with ignoreParentGroups.
        alpha = group->ignoreParentGroups ? a : alpha * a;
    }
    if (alpha <= 0.0f) return;  // nothing below is visible
    if (parts) {
        bool placed = false;
        for (Graphic* gr : parts->graphics) {
            if (!gr->enabled()) continue;
            // Placement is set once per element, and only if it has an enabled graphic.
            if (!placed) {
                if (world)
                    mesh_.SetWorld(t->localToWorldMatrix(), camera);
                else
                    mesh_.SetOverlay(t->localToWorldMatrix());
                placed = true;
            }
            // Set for each graphic, even to null, because the builder would otherwise keep the
            // previous one's material.
            mesh_.SetMaterial(gr->activeMaterial());
            gr->BuildMesh(mesh_, rt->cachedRect(), alpha);
        }
    }
    for (Transform* child : t->children()) Emit(child, root, world, camera, alpha);
}

void UiRenderer::Build() {
    mesh_.Clear();
    // Layout runs before the walk because Emit reads cached rectangles.
    Canvas::ForceUpdateCanvases();
    Canvas::DrawRoots(roots_);
    Camera* camera = nullptr;
    bool cameraLooked = false;
    for (Canvas* c : roots_) {
        bool world = c->effectiveRenderMode() == CanvasRenderMode::WorldSpace;
        if (world) {
            if (!cameraLooked) {
                camera = Camera::main();
                cameraLooked = true;
            }
            if (!camera) continue;
        }
        Transform* parent = c->transform()->parent();
        // Emit starts at the canvas, so groups above a nested root must be counted here.
        float alpha = parent ? CanvasGroup::AlphaAt(parent->gameObject()) : 1.0f;
        Emit(c->transform(), c, world, camera, alpha);
    }
}

void UiRenderer::Draw() {
    Build();
    // Taken after Build, when the vertex list has stopped growing and pointers into it stay valid.
    const auto& v = mesh_.vertices();
    for (const UiMeshBuilder::Batch& b : mesh_.batches())
        if (b.count) UiDraw::Triangles(b.texture, b.material, v.data() + b.first, b.count);
}
