/*
 * Turns the canvas hierarchies into screen triangles each time the renderer raises its overlay
 * event. Build lays the canvases out, collects the draw roots, gathers the rectangles to keep
 * clear from all screen-space roots, and only then emits the roots in order. Gathering must finish
 * first, because a world-space canvas is tested against screen-space elements that may come later
 * in the list. The recursive walks skip inactive subtrees, and the results stay in members until
 * the next Build.
 */
#include "ui/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "render/Camera.h"
#include "render/Renderer.h"
#include "render/UiDraw.h"
#include "scene/GameObject.h"
#include "time/Time.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "ui/RectUtil.h"
#include "ui/UiKeepClear.h"

UiRenderer& UiRenderer::Instance() {
    // Never destroyed: the renderer's overlay event holds on to it until the very end.
    static auto* r = new UiRenderer();
    return *r;
}

void UiRenderer::Hook() {
    // A second subscription would build and draw the whole UI twice per overlay pass.
    if (hooked_) return;
    hooked_ = true;
    Renderer::Instance().onDrawOverlay.Add([this] { Draw(); });
}

// `alpha` is the combined alpha of the groups above `t`. A plain Transform without a RectTransform
// emits nothing itself but still passes alpha on to its children.
void UiRenderer::Emit(Transform* t, const Canvas* root, bool world, const Camera* camera, float alpha) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    const RectTransform* rt = RectTransform::Of(go);
    const RectTransform::Parts* parts = rt ? &rt->parts() : nullptr;
    const Canvas* canvas = parts ? parts->canvas : go->GetComponent<Canvas>();
    const CanvasGroup* group = parts ? parts->group : go->GetComponent<CanvasGroup>();
    // A nested draw root has its own turn in roots_, so emitting it here would draw it twice. The
    // root being walked is exempt, or it would stop at itself.
    if (t != root->transform() && canvas && canvas->enabled() && canvas->isDrawRoot()) return;
    if (group && group->enabled()) {
        float a = std::isfinite(group->alpha) ? std::clamp(group->alpha, 0.0f, 1.0f) : 1.0f;
        // Under a parent alpha of 0.5, a group of 0.4 gives 0.2, or 0.4 when it ignores parent
        // groups. A non-finite alpha counts as 1.
        alpha = group->ignoreParentGroups ? a : alpha * a;
    }
    if (alpha <= 0.0f) return;  // nothing below is visible
    if (parts) {
        bool placed = false;
        for (Graphic* gr : parts->graphics) {
            if (!gr->enabled()) continue;
            // The matrix is set once per element, and only when an enabled graphic needs it.
            if (!placed) {
                if (world)
                    mesh_.SetWorld(t->localToWorldMatrix(), camera);
                else
                    mesh_.SetOverlay(t->localToWorldMatrix());
                placed = true;
            }
            // Set for each graphic, null included, because the builder keeps the last material it
            // was given.
            mesh_.SetMaterial(gr->activeMaterial());
            gr->BuildMesh(mesh_, rt->cachedRect(), alpha);
        }
    }
    // Children come after the element's own graphics, so they are drawn over it.
    for (Transform* child : t->children()) Emit(child, root, world, camera, alpha);
}

// Unlike Emit, this walk goes on into nested draw roots, so a mark above one still covers it. A
// rectangle gathered twice does not change the overlap test.
void UiRenderer::GatherKeepClear(Transform* t, bool marked) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    const RectTransform* rt = RectTransform::Of(go);
    const UiKeepClear* mark = go->GetComponent<UiKeepClear>();
    marked = marked || (mark && mark->enabled());
    if (rt) {
        const Button* button = go->GetComponent<Button>();
        if ((button && button->enabled()) || marked) {
            glm::vec2 c[4];
            // Fully transparent elements reserve no space. For a rotated element the rectangle is
            // the upright box around its four corners.
            if (CanvasGroup::AlphaAt(go) > 0.0f && RectUtil::ScreenCornersOf(rt, rt->cachedRect(), c)) {
                glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
                glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
                keepClear_.push_back(Rect::MinMax(lo, hi));
            }
        }
    }
    for (Transform* child : t->children()) GatherKeepClear(child, marked);
}

// `any`, `lo` and `hi` accumulate over the whole recursion. The first drawn element replaces lo
// and hi instead of merging, so their starting zeros do not stretch the box to the screen origin.
bool UiRenderer::WorldScreenRect(Transform* t, const Canvas* root, const Camera* camera, bool* any, glm::vec2* lo,
                                 glm::vec2* hi) const {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return *any;
    const RectTransform* rt = RectTransform::Of(go);
    const RectTransform::Parts* parts = rt ? &rt->parts() : nullptr;
    const Canvas* canvas = parts ? parts->canvas : go->GetComponent<Canvas>();
    if (t != root->transform() && canvas && canvas->enabled() && canvas->isDrawRoot()) return *any;
    bool drawn = false;
    if (parts)
        for (const Graphic* gr : parts->graphics) drawn = drawn || gr->enabled();
    glm::vec2 c[4];
    if (drawn && RectUtil::ProjectCorners(t->localToWorldMatrix(), rt->cachedRect(), true, camera, c)) {
        const glm::vec2 a = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
        const glm::vec2 b = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
        *lo = *any ? glm::min(*lo, a) : a;
        *hi = *any ? glm::max(*hi, b) : b;
        *any = true;
    }
    for (Transform* child : t->children()) WorldScreenRect(child, root, camera, any, lo, hi);
    return *any;
}

const std::vector<Rect>& UiRenderer::keptClear() const {
    static const std::vector<Rect> none;
    const std::uint64_t now = Time::frameCount();
    // A build in frame 10 is reported in frames 10 and 11 and is empty from 12 on. Without built_,
    // frame 0 would pass as built, since builtFrame_ starts at 0.
    return built_ && (now == builtFrame_ || now == builtFrame_ + 1) ? keepClear_ : none;
}

void UiRenderer::Build() {
    mesh_.Clear();
    Canvas::ForceUpdateCanvases();
    Canvas::DrawRoots(roots_);
    keepClear_.clear();
    drawnWorld_.clear();
    built_ = true;
    builtFrame_ = Time::frameCount();
    for (Canvas* c : roots_)
        if (c->effectiveRenderMode() != CanvasRenderMode::WorldSpace) GatherKeepClear(c->transform(), false);
    Camera* camera = nullptr;
    // The camera is looked up at most once per build, and only if a world-space canvas exists;
    // this flag also remembers a null result.
    bool cameraLooked = false;
    for (Canvas* c : roots_) {
        bool world = c->effectiveRenderMode() == CanvasRenderMode::WorldSpace;
        if (world) {
            if (!cameraLooked) {
                camera = Camera::main();
                cameraLooked = true;
            }
            if (!camera) continue;
            bool any = false;
            glm::vec2 lo(0.0f), hi(0.0f);
            if (WorldScreenRect(c->transform(), c, camera, &any, &lo, &hi)) {
                const Rect r = Rect::MinMax(lo, hi);
                const bool covered = std::any_of(keepClear_.begin(), keepClear_.end(), [&r](const Rect& k) {
                    // Strict comparisons: rectangles that merely share an edge, such as one ending
                    // at x = 100 and one starting there, do not overlap.
                    return r.x < k.xMax() && k.x < r.xMax() && r.y < k.yMax() && k.y < r.yMax();
                });
                if (covered) continue;
                drawnWorld_.push_back({c, r});
            }
        }
        Transform* parent = c->transform()->parent();
        // Starts from the parent because Emit applies the canvas's own group itself; starting at
        // the canvas would count a 0.5 group twice, giving 0.25.
        float alpha = parent ? CanvasGroup::AlphaAt(parent->gameObject()) : 1.0f;
        Emit(c->transform(), c, world, camera, alpha);
    }
}

void UiRenderer::Draw() {
    Build();
    const auto& v = mesh_.vertices();
    for (const UiMeshBuilder::Batch& b : mesh_.batches())
        if (b.count) UiDraw::Triangles(b.texture, b.material, v.data() + b.first, b.count);
}
