#pragma once
// The one arrow in the world that guides the player to a single target (a pad to buy, a
// tutorial goal). While the target shows inside `visibleAreaRect` on screen the arrow hovers
// 1 unit above it pointing down; otherwise it waits at `defaultArrowPosition` and this
// object turns about the vertical to face the target.
//
// SetTarget aims at a point `yOffset` above the target: an empty child "ArrowTargetOffset"
// of the target. A target keeps one such child; setting it again moves that child.
#include <glm/glm.hpp>

#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "render/Camera.h"
#include "scene/Transform.h"
#include "tween/Tween.h"
#include "ui/RectTransform.h"

class ArrowIndicator3D : public Component {
public:
    static constexpr int kExecutionOrder = 900;
    static constexpr const char* kOffsetName = "ArrowTargetOffset";
    static constexpr float kMoveTime = 0.5f;
    static constexpr float kHoverHeight = 1.0f;

    // Editor fields.
    Ref<GameObject> arrowIcon;               // the visible arrow
    Ref<Transform> defaultArrowPosition;     // where it waits while the target is not in view
    Ref<RectTransform> visibleAreaRect;      // the screen area where the target counts as in view

    Ref<Transform> target;     // the offset point aimed at, or none
    Ref<Camera> mainCamera;    // the main camera, taken at creation

    void SetTarget(Transform* newTarget, float yOffset);
    // Forgets the target and hides the arrow.
    void RemoveTarget();
    // The same, only when the current target belongs to `targetToRemove`.
    void RemoveTarget(Transform* targetToRemove);
    bool IsTargetInVisibleArea() const;

    void Awake() override;
    void LateUpdate() override;

private:
    void ShowIcon(bool on);
    Tween move_;
};
