/*
 * Steers the arrow mainly by changing its parent: LateUpdate hangs the icon under the target's
 * offset point or under the default spot, and a short local-space tween does the gliding.
 * SetTarget and RemoveTarget change `target` and the icon's visibility, and a new target's
 * placement waits for the next LateUpdate. `target` holds the offset child and not the transform
 * the caller passed, so the removal overload has to map it back to its parent.
 */
#include "guidance/ArrowIndicator3D.h"

#include <cmath>

#include "render/Camera.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "tween/TransformTweens.h"
#include "ui/RectTransform.h"

REGISTER_COMPONENT(ArrowIndicator3D, ArrowIndicator3D::kExecutionOrder, [](auto& t) {
    t.Field("arrowIcon", &ArrowIndicator3D::arrowIcon);
    t.Field("defaultArrowPosition", &ArrowIndicator3D::defaultArrowPosition);
    t.Field("visibleAreaRect", &ArrowIndicator3D::visibleAreaRect);
});

namespace {

// Gives 1 for a divisor near zero, so a parent flattened to scale 0 on an axis leaves the icon at
// local scale 1 there instead of infinity.
float SafeDivide(float a, float b) { return std::abs(b) > 0.0001f ? a / b : 1.0f; }

}  // namespace

void ArrowIndicator3D::Awake() {
    if (!mainCamera) mainCamera = Camera::main();
}

void ArrowIndicator3D::ShowIcon(bool on) {
    if (GameObject* icon = arrowIcon.Get())
        if (icon->activeSelf() != on) icon->SetActive(on);
}

void ArrowIndicator3D::SetTarget(Transform* newTarget, float yOffset) {
    if (!newTarget) return;
    // One offset point per target: pads that are pointed at again and again reuse theirs.
    Transform* offset = nullptr;
    // A child already being destroyed is passed over, since `target` would soon refer to nothing.
    for (Transform* child : newTarget->children())
        if (child->gameObject()->name() == kOffsetName && !child->gameObject()->isDestroying()) {
            offset = child;
            break;
        }
    if (!offset) offset = newTarget->scene()->CreateObject(kOffsetName, newTarget)->transform();
    offset->SetLocalPosition({0.0f, yOffset, 0.0f});
    offset->SetLocalScale(glm::vec3(1.0f));
    target = offset;
    ShowIcon(true);
}

void ArrowIndicator3D::RemoveTarget() {
    target = nullptr;
    // The tween must stop first, or it would go on writing the local position that is reset below.
    move_.Kill();
    // Back to its own spot: a target that is later destroyed must not take the arrow with it.
    if (GameObject* icon = arrowIcon.Get())
        if (Transform* spot = defaultArrowPosition.Get(); spot && icon->transform()->parent() != spot) {
            icon->transform()->SetParent(spot, true);
            icon->transform()->SetLocalPosition(glm::vec3(0.0f));
            icon->transform()->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
    ShowIcon(false);
}

void ArrowIndicator3D::RemoveTarget(Transform* targetToRemove) {
    Transform* t = target.Get();
    if (!t) return;
    // Callers know the transform they gave to SetTarget, so an offset point is compared by its
    // parent.
    Transform* owner = t->gameObject()->name() == kOffsetName && t->parent() ? t->parent() : t;
    if (owner == targetToRemove) RemoveTarget();
}

bool ArrowIndicator3D::IsTargetInVisibleArea() const {
    const RectTransform* area = visibleAreaRect.Get();
    const Camera* cam = mainCamera.Get();
    const Transform* t = target.Get();
    if (!area || !cam || !t) return false;
    const glm::vec3 vp = cam->WorldToViewportPoint(t->position());
    // Depth is tested too because a point behind the camera can still project into 0..1.
    if (vp.x < 0.0f || vp.x > 1.0f || vp.y < 0.0f || vp.y > 1.0f || !(vp.z > 0.0f)) return false;
    const glm::vec3 sp = cam->ViewportToScreenPoint(vp);
    glm::vec3 corners[4];
    area->GetWorldCorners(corners);
    // Corner 0 gives the lower bounds and corner 2 the upper ones, which are exclusive. The
    // corners are compared directly with screen pixels, so the area must lie on a canvas whose
    // world units are pixels.
    return corners[0].x <= sp.x && sp.x < corners[2].x && corners[0].y <= sp.y && sp.y < corners[2].y;
}

void ArrowIndicator3D::LateUpdate() {
    // At scene load the arrow may wake before the camera has registered itself.
    if (!mainCamera) mainCamera = Camera::main();
    Transform* t = target.Get();
    GameObject* icon = arrowIcon.Get();
    if (!t) {
        ShowIcon(false);
        return;
    }
    if (!icon) return;
    ShowIcon(true);
    Transform* it = icon->transform();
    // Each frame restarts the ease toward the arrow's spot, so it glides after a moving
    // target and settles when the target stops.
    move_.Kill();
    if (IsTargetInVisibleArea()) {
        if (it->parent() != t) it->SetParent(t, true);
        move_ = Tweens::DOLocalMove(it, {0.0f, kHoverHeight, 0.0f}, kMoveTime);
        it->SetLocalRotation(Math::Euler({90.0f, 0.0f, 0.0f}));
    } else {
        Transform* spot = defaultArrowPosition.Get();
        if (it->parent() != spot) it->SetParent(spot, true);
        move_ = Tweens::DOLocalMove(it, glm::vec3(0.0f), kMoveTime);
        it->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        glm::vec3 d = t->position() - transform()->position();
        d.y = 0.0f;
        // With the target straight above or below there is no horizontal direction, so the last
        // rotation stays.
        if (glm::dot(d, d) > 1e-6f) transform()->SetRotation(Math::LookRotation(d));
    }
    // Cancels the parent's scale to keep the icon one size under either parent: a parent scale of
    // (2, 0.5, 1) gives a local scale of (0.5, 2, 1).
    const glm::vec3 s = it->parent() ? it->parent()->lossyScale() : glm::vec3(1.0f);
    it->SetLocalScale({SafeDivide(1.0f, s.x), SafeDivide(1.0f, s.y), SafeDivide(1.0f, s.z)});
}
