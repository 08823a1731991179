#pragma once
// Keeps world-space UI (price tags, counters, signs) readable: every frame, after the other
// per-frame work, it turns to face along the camera's view, or toward a target when
// bIsHaveTaget is set.
#include "render/Camera.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"

class BillBoard : public Component {
public:
    static constexpr int kExecutionOrder = 950;

    // Editor fields.
    bool bIsHaveTaget = false;  // face `target` instead of the camera's direction
    Ref<Transform> target;      // empty: the main camera

    Ref<Camera> mainCamera;  // the main camera, taken when first enabled

    void OnEnable() override;
    void LateUpdate() override;

private:
    bool initialised_ = false;
};
