/*
 * Keeps one screen arrow for each tracked target, in a map keyed by the target's instance id.
 * AddTarget takes an arrow from the pool, or makes one from the prefab, and LateUpdate places it
 * anew each time: on the target while that is in view, otherwise where OffScreenPlacement puts it
 * near the border. RemoveTarget and the sweep at the end of LateUpdate hide arrows and hand them
 * back to the pool for reuse.
 */
#include "guidance/ArrowIndicatorManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "guidance/ArrowIndicator.h"
#include "log/Log.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "ui/Image.h"
#include "ui/Rect.h"
#include "ui/RectTransform.h"
#include "ui/Sprite.h"
#include "ui/UiRenderer.h"

REGISTER_COMPONENT(ArrowIndicatorManager, ArrowIndicatorManager::kExecutionOrder, [](auto& t) {
    t.Field("canvasRect", &ArrowIndicatorManager::canvasRect);
    t.Field("indicatorPrefab", &ArrowIndicatorManager::indicatorPrefab);
    t.Field("clampArea", &ArrowIndicatorManager::clampArea);
    t.Field("edgeOffsetX", &ArrowIndicatorManager::edgeOffsetX);
    t.Field("edgeOffsetY", &ArrowIndicatorManager::edgeOffsetY);
});

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

glm::quat AboutScreenZ(float degrees) { return Math::Euler({0.0f, 0.0f, degrees}); }

// Clamps into [lo, hi], or to the middle when the screen is narrower than both margins.
float ClampToEdges(float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) * 0.5f; }

}  // namespace

void ArrowIndicatorManager::OnEnable() {
    // The lookup here happens on the first enable only and keeps a camera already set; AddTarget
    // and LateUpdate look again whenever there is none.
    if (!tookCamera_) {
        tookCamera_ = true;
        if (!cam) cam = Camera::main();
    }
}

bool ArrowIndicatorManager::HasTarget(const Transform* target) const {
    return target && activeIndicators.contains(target->InstanceId());
}

ArrowIndicator* ArrowIndicatorManager::TakeArrow() {
    // An arrow can be destroyed while it waits in the pool, so dead entries are dropped until a
    // live one turns up.
    while (!indicatorPool.empty()) {
        Ref<ArrowIndicator> arrow = indicatorPool.front();
        indicatorPool.pop_front();
        if (ArrowIndicator* a = arrow.Get()) {
            a->SetActive(true);
            return a;
        }
    }
    ArrowIndicator* prefab = indicatorPrefab.Get();
    if (!prefab) {
        Log::Error("ArrowIndicatorManager has no indicatorPrefab; no arrow is shown.");
        return nullptr;
    }
    RectTransform* canvas = canvasRect.Get();
    return Instantiate(prefab, canvas ? canvas->transform() : nullptr);
}

void ArrowIndicatorManager::ReturnArrow(ArrowIndicator* arrow) {
    if (!arrow) return;
    arrow->SetActive(false);
    indicatorPool.emplace_back(arrow);
}

ArrowIndicator* ArrowIndicatorManager::AddTarget(Transform* target, std::shared_ptr<Sprite> tragetImage) {
    // A target already tracked also gives nullptr: the call neither takes a second arrow nor
    // changes the icon of the first.
    if (!target || HasTarget(target)) return nullptr;
    ArrowIndicator* arrow = TakeArrow();
    if (!arrow) return nullptr;
    if (Image* icon = arrow->tagetImage.Get()) icon->SetSprite(std::move(tragetImage));
    activeIndicators[target->InstanceId()] = {target, arrow};
    if (!cam) cam = Camera::main();
    // Placed at once, so a reused arrow does not appear where its last target left it. The
    // off-screen form is used even for a target in view; LateUpdate then makes that choice.
    if (Camera* c = cam.Get()) PlaceOffScreen(*arrow, c->WorldToScreenPoint(target->position()));
    arrow->SetActive(true);
    return arrow;
}

void ArrowIndicatorManager::RemoveTarget(Transform* target) {
    if (!target) return;
    auto it = activeIndicators.find(target->InstanceId());
    if (it == activeIndicators.end()) return;
    ReturnArrow(it->second.indicator.Get());
    activeIndicators.erase(it);
}

ArrowIndicatorManager::Placement ArrowIndicatorManager::OffScreenPlacement(glm::vec3 p) const {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // Behind the camera the projection is mirrored.
    if (p.z < 0.0f) {
        p.x = -p.x;
        p.y = -p.y;
    }
    // The arrows' area: the visible part of the screen (inside the safe area, under the HUD
    // band) when the scene names one, else the screen less the edge offsets.
    float loX = edgeOffsetX, hiX = w - edgeOffsetX, loY = edgeOffsetY, hiY = h - edgeOffsetY;
    glm::vec2 c[4];
    if (const RectTransform* area = clampArea.Get(); area && area->GetScreenCorners(c)) {
        // Taking the extremes over all four corners makes the bounds independent of the order in
        // which the corners come.
        const glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
        const glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
        loX = lo.x, hiX = hi.x, loY = lo.y, hiY = hi.y;
    }
    p.x = ClampToEdges(p.x, loX, hiX);
    p.y = ClampToEdges(p.y, loY, hiY);
    // Keep clear of the HUD's buttons and bands (as last drawn): an arrow that would cover
    // one slides along its edge to the nearer free side of it.
    const float radius = kArrowClearRadius * h / 1280.0f;
    const std::vector<Rect>& clear = UiRenderer::Instance().keptClear();
    // Sliding clear of one rectangle can put the arrow onto another, so the list is gone through
    // again. The limit of four stops two neighbours from pushing it back and forth forever.
    for (int pass = 0; pass < 4; ++pass) {
        bool moved = false;
        for (const Rect& r : clear) {
            if (p.x < r.x - radius || p.x > r.xMax() + radius || p.y < r.y - radius || p.y > r.yMax() + radius) continue;
            // An arrow on the left or right border slides up or down, any other slides sideways,
            // so it stays on the border it was clamped to. Half a pixel of tolerance absorbs
            // rounding; a corner counts as a side border.
            const bool sideEdge = p.x <= loX + 0.5f || p.x >= hiX - 0.5f;
            const int axis = sideEdge ? 1 : 0;
            const float lo = axis ? loY : loX, hi = axis ? hiY : hiX;
            const float before = (axis ? r.y : r.x) - radius, after = (axis ? r.yMax() : r.xMax()) + radius;
            const bool beforeFits = before >= lo, afterFits = after <= hi;
            // With no room on either side inside the arrows' area, the arrow stays over the
            // rectangle rather than leaving the area.
            if (!beforeFits && !afterFits) continue;
            const float v = p[axis];
            // For a rectangle from y 200 to 300 and a radius of 20, before is 180 and after is
            // 320. An arrow at 240 is 60 from one and 80 from the other, so it goes to 180 if that
            // fits, else to 320. A tie goes to after.
            p[axis] = !afterFits || (beforeFits && v - before < after - v) ? before : after;
            moved = true;
        }
        if (!moved) break;
    }
    // Measured from the screen centre to the final position, after clamping and sliding, so the
    // arrow points outward from where it really stands.
    glm::vec2 d = glm::vec2(p.x, p.y) - glm::vec2(w, h) * 0.5f;
    const float len = glm::length(d);
    d = len > 0.00001f ? d / len : glm::vec2(0.0f);
    // Angle 0 is the arrow pointing along +y, hence the 90 taken off: a place straight right of
    // the centre gives 0 - 90 = -90, and one straight above gives 90 - 90 = 0.
    const float angle = std::atan2(d.y, d.x) * kRadToDeg - 90.0f;
    return {{p.x, p.y, 0.0f}, angle};
}

void ArrowIndicatorManager::PlaceOffScreen(ArrowIndicator& arrow, const glm::vec3& screenPoint) const {
    const Placement place = OffScreenPlacement(screenPoint);
    arrow.SetPosition(place.position);
    arrow.SetRotation(AboutScreenZ(place.angle));
}

void ArrowIndicatorManager::LateUpdate() {
    if (!cam) cam = Camera::main();
    Camera* c = cam.Get();
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // Ids are gathered first because erasing from the map inside the loop would invalidate the
    // iterator it runs on.
    std::vector<std::uint64_t> gone;
    for (auto& [id, entry] : activeIndicators) {
        Transform* target = entry.target.Get();
        ArrowIndicator* arrow = entry.indicator.Get();
        if (!target || !arrow) {
            gone.push_back(id);
            continue;
        }
        // Without a camera live arrows stay where they are, yet dead entries are still collected
        // above.
        if (!c) continue;
        const glm::vec3 p = c->WorldToScreenPoint(target->position());
        arrow->SetActive(true);
        // The depth test comes with the bounds because a point behind the camera can still project
        // to coordinates inside the screen.
        const bool onScreen = p.z > 0.0f && p.x >= 0.0f && p.x <= w && p.y >= 0.0f && p.y <= h;
        if (onScreen) {
            arrow->SetPosition({p.x, p.y, 0.0f});
            // Half a turn from +y makes the arrow point down at the target.
            arrow->SetRotation(AboutScreenZ(180.0f));
        } else {
            PlaceOffScreen(*arrow, p);
        }
    }
    for (std::uint64_t id : gone) {
        auto it = activeIndicators.find(id);
        if (it == activeIndicators.end()) continue;
        // When only the target died, its arrow goes back to the pool; when the arrow died,
        // ReturnArrow ignores the null, and the target can be added again.
        ReturnArrow(it->second.indicator.Get());
        activeIndicators.erase(it);
    }
}
