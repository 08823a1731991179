/*
 * Fades what hides the player and undoes it, as a mark and sweep over two lists. Each LateUpdate
 * clears the seen marks, collects the drawn objects crossed by the line from eye to chest and the
 * nearer canvases covering the chest on screen, and passes them to FadeRenderer and FadeCanvas,
 * which mark a known entry or save its look and add one. Entries left unmarked are restored and
 * dropped. RestoreAll does this for the whole of both lists when the player or camera is missing
 * or the component is disabled.
 */
#include "player/CameraOccluderFader.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "player/PlayerController.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/Bounds.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"
#include "ui/RectUtil.h"

REGISTER_COMPONENT(CameraOccluderFader, CameraOccluderFader::kExecutionOrder, [](auto& t) {
    t.Field("fadedAlpha", &CameraOccluderFader::fadedAlpha);
    t.Field("minSize", &CameraOccluderFader::minSize);
    t.Field("chestHeight", &CameraOccluderFader::chestHeight);
});

namespace {

// Whether the segment a..b crosses the box (slab test).
bool SegmentCrosses(const Bounds& box, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = b - a;
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float lo = box.center[i] - box.extents[i], hi = box.center[i] + box.extents[i];
        // The segment runs parallel to this pair of faces, so the division below would blow up; it
        // misses unless it starts between them.
        if (std::abs(d[i]) < 1e-7f) {
            if (a[i] < lo || a[i] > hi) return false;
            continue;
        }
        // u and v are where the line meets the two faces, as shares of the segment. Going from x =
        // -3 to 1 against a box from -1 to 1 they are 0.5 and 1, so t0..t1 shrinks to 0.5..1. The
        // box is crossed if that range is still not empty after the three axes.
        float u = (lo - a[i]) / d[i], v = (hi - a[i]) / d[i];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

// Shows a drawn object as it was before its fade. Game code that took the object's own
// material while it was faded got a copy of the faded one: that copy is made solid again.
void Unfade(MeshRenderer* r, const std::shared_ptr<Material>& own, const std::shared_ptr<Material>& faded) {
    if (!r) return;
    if (r->sharedMaterial() == faded) {
        r->SetSharedMaterial(own);
        return;
    }
    if (std::shared_ptr<Material> m = r->sharedMaterial()) {
        m->SetShader(own->shader());
        m->SetRenderQueue(own->renderQueue());
        m->SetFloat("_MaxAlpha", own->GetFloat("_MaxAlpha"));
    }
}

bool IsUnder(const Transform* t, const Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

}  // namespace

void CameraOccluderFader::Occluders(const glm::vec3& from, const glm::vec3& to, float minSize,
                                    std::vector<MeshRenderer*>& out) {
    out.clear();
    const glm::vec3 d = to - from;
    const float dd = glm::dot(d, d);
    for (MeshRenderer* r : MeshRenderer::all()) {
        if (!r->gameObject()->activeInHierarchy()) continue;
        // The bounding sphere (kept up to date by the renderer) rules most things out
        // cheaply: too small to fade, or nowhere near the line.
        const MeshRenderer::Placement& near = r->placement();
        if (near.radius * 2.0f < minSize) continue;
        // u marks the segment's point nearest the sphere's centre. For a line from (0,0,0) to
        // (10,0,0) and a centre at (4,3,0) it is 0.4, leaving an offset of 3, so a sphere of
        // radius 2 is skipped. Equal end points give u = 0 instead of a division by zero.
        const float u = dd > 0.0f ? std::clamp(glm::dot(near.center - from, d) / dd, 0.0f, 1.0f) : 0.0f;
        const glm::vec3 off = near.center - (from + u * d);
        if (glm::dot(off, off) > near.radius * near.radius) continue;
        const Bounds b = r->bounds();
        if (!std::isfinite(b.center.x) || !std::isfinite(b.extents.x)) continue;
        // The sphere test lets more through: a cube of side 0.4 fits in a sphere 0.69 across,
        // which passes a minSize of 0.5, while its longest side fails here.
        if (std::max({b.extents.x, b.extents.y, b.extents.z}) * 2.0f < minSize) continue;
        // The ground the player stands on (and anything the player is inside) hides nothing.
        if (b.Contains(to)) continue;
        if (SegmentCrosses(b, from, to)) out.push_back(r);
    }
}

bool CameraOccluderFader::IsFaded(const MeshRenderer* renderer) const {
    return std::any_of(renderers_.begin(), renderers_.end(),
                       [renderer](const FadedRenderer& f) { return f.renderer.Get() == renderer; });
}

bool CameraOccluderFader::IsFaded(const Canvas* canvas) const {
    return std::any_of(canvases_.begin(), canvases_.end(),
                       [canvas](const FadedCanvas& f) { return f.canvas.Get() == canvas; });
}

void CameraOccluderFader::FadeRenderer(MeshRenderer* r) {
    // A known entry is just marked; fading it again would save the faded copy as its own material.
    for (FadedRenderer& f : renderers_)
        if (f.renderer.Get() == r) {
            f.seen = true;
            return;
        }
    std::shared_ptr<Material> own = r->sharedMaterial();
    if (!own) return;
    // A copy, because other objects may share the material.
    std::shared_ptr<Material> faded = own->Instantiate();
    // Other shader kinds are kept and get just the lower _MaxAlpha.
    if (faded->shader() == ShaderKind::Lit) faded->SetShader(ShaderKind::TransparentLit);
    else if (faded->shader() == ShaderKind::Unlit) faded->SetShader(ShaderKind::TransparentUnlit);
    faded->SetFloat("_MaxAlpha", std::clamp(fadedAlpha, 0.0f, 1.0f) * own->GetFloat("_MaxAlpha"));
    r->SetSharedMaterial(faded);
    renderers_.push_back({Ref<MeshRenderer>(r), std::move(own), std::move(faded), true});
}

void CameraOccluderFader::FadeCanvas(Canvas* c) {
    for (FadedCanvas& f : canvases_)
        if (f.canvas.Get() == c) {
            f.seen = true;
            return;
        }
    CanvasGroup* group = c->gameObject()->GetComponent<CanvasGroup>();
    const bool added = !group;
    if (added) group = c->gameObject()->AddComponent<CanvasGroup>();
    FadedCanvas f;
    f.group = group;
    f.canvas = c;
    f.alpha = added ? 1.0f : group->alpha;
    f.added = added;
    f.seen = true;
    // The alpha is scaled from its former value, so a group at 0.5 goes to 0.15 with the default
    // fadedAlpha, and f.alpha keeps the 0.5 for later.
    group->alpha = f.alpha * std::clamp(fadedAlpha, 0.0f, 1.0f);
    canvases_.push_back(f);
}

void CameraOccluderFader::LateUpdate() {
    GameManager* hub = GameManager::Instance.Get();
    PlayerController* player = hub ? hub->playerController() : nullptr;
    Camera* cam = Camera::main();
    if (!player || !cam) return RestoreAll();
    const glm::vec3 eye = cam->transform()->position();
    const glm::vec3 chest = player->transform()->position() + glm::vec3(0.0f, chestHeight, 0.0f);
    if (!std::isfinite(eye.x) || !std::isfinite(chest.x)) return RestoreAll();

    for (FadedRenderer& f : renderers_) f.seen = false;
    for (FadedCanvas& f : canvases_) f.seen = false;

    Occluders(eye, chest, minSize, scratch_);
    // The player's own meshes, and what hangs under the player, stay solid.
    for (MeshRenderer* r : scratch_)
        if (!IsUnder(r->transform(), player->transform())) FadeRenderer(r);

    const glm::vec3 s = cam->WorldToScreenPoint(chest);
    const float playerDistance = glm::distance(eye, chest);
    for (Canvas* c : Canvas::Enabled()) {
        if (!c->isDrawRoot() || c->effectiveRenderMode() != CanvasRenderMode::WorldSpace) continue;
        const RectTransform* rt = RectTransform::Of(c->gameObject());
        if (!rt || !c->gameObject()->activeInHierarchy()) continue;
        if (glm::distance(eye, c->transform()->position()) >= playerDistance) continue;
        glm::vec2 k[4];
        if (!RectUtil::ScreenCornersOf(rt, rt->cachedRect(), k)) continue;
        // The upright box around the four corners stands in for the outline, so a tilted canvas
        // also fades when the chest is just beside its edge.
        const glm::vec2 lo = glm::min(glm::min(k[0], k[1]), glm::min(k[2], k[3]));
        const glm::vec2 hi = glm::max(glm::max(k[0], k[1]), glm::max(k[2], k[3]));
        if (s.x >= lo.x && s.x <= hi.x && s.y >= lo.y && s.y <= hi.y) FadeCanvas(c);
    }

    // What no longer stands in the way is shown as it was.
    std::erase_if(renderers_, [](FadedRenderer& f) {
        if (f.seen) return false;
        Unfade(f.renderer.Get(), f.own, f.faded);
        return true;
    });
    std::erase_if(canvases_, [](FadedCanvas& f) {
        if (f.seen) return false;
        if (CanvasGroup* g = f.group.Get()) {
            // A group added for the fade goes away again; one that was there before gets its alpha
            // back.
            if (f.added) Destroy(g);
            else g->alpha = f.alpha;
        }
        return true;
    });
}

void CameraOccluderFader::RestoreAll() {
    for (FadedRenderer& f : renderers_) Unfade(f.renderer.Get(), f.own, f.faded);
    for (FadedCanvas& f : canvases_)
        if (CanvasGroup* g = f.group.Get()) {
            if (f.added) Destroy(g);
            else g->alpha = f.alpha;
        }
    renderers_.clear();
    canvases_.clear();
}

// No LateUpdate follows to sweep the lists while disabled, so without this things would stay
// faded.
void CameraOccluderFader::OnDisable() { RestoreAll(); }
