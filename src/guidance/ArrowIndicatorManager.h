#pragma once
// Screen arrows that follow world targets: over a target on screen the arrow sits at the
// target's screen point and points down; for a target off screen it sticks to the screen
// edge, `edgeOffsetX`/`edgeOffsetY` pixels in (or, with a `clampArea`, on the edge of that
// rectangle, which keeps the arrows clear of the HUD's buttons and inside the safe area),
// and points toward the target. Arrows are
// pooled: a removed arrow is hidden and reused, never destroyed. A target that is destroyed
// gives its arrow back at the next placement pass.
//
// Placement runs every frame after the other per-frame work, so targets and the camera have
// moved already.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include <glm/glm.hpp>

#include "guidance/ArrowIndicator.h"
#include "render/Camera.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "ui/RectTransform.h"
#include "ui/Sprite.h"

class ArrowIndicatorManager : public Component {
public:
    static constexpr int kExecutionOrder = 900;
    // Half an arrow and a margin, in pixels of a 1280-high screen: how far an off-screen
    // arrow keeps from the HUD's buttons and bands.
    static constexpr float kArrowClearRadius = 56.0f;

    // Editor fields.
    Ref<RectTransform> canvasRect;         // parent of new arrows: a screen-space canvas
    Ref<ArrowIndicator> indicatorPrefab;   // cloned when the pool is empty
    Ref<RectTransform> clampArea;          // optional: off-screen arrows stay inside it
    float edgeOffsetX = 50.0f;
    float edgeOffsetY = 50.0f;

    Ref<Camera> cam;  // the main camera, taken when first enabled

    struct ActiveIndicator {
        Ref<Transform> target;
        Ref<ArrowIndicator> indicator;
    };
    // One arrow per target, by the target's instance id.
    std::map<std::uint64_t, ActiveIndicator> activeIndicators;
    std::deque<Ref<ArrowIndicator>> indicatorPool;

    // An arrow for `target` showing `tragetImage`, or nullptr when the target already has one
    // (or no arrow can be made). Callers keep it to drive its Filler.
    ArrowIndicator* AddTarget(Transform* target, std::shared_ptr<Sprite> tragetImage);
    // Hides the target's arrow and puts it back in the pool; nothing when it has none.
    void RemoveTarget(Transform* target);
    bool HasTarget(const Transform* target) const;

    // The placement of an off-screen arrow for a screen point (x, y, depth z): where the base
    // goes and the arrow's angle about the screen's z axis in degrees.
    struct Placement {
        glm::vec3 position;
        float angle;
    };
    Placement OffScreenPlacement(glm::vec3 screenPoint) const;

    void OnEnable() override;
    void LateUpdate() override;

private:
    ArrowIndicator* TakeArrow();
    void ReturnArrow(ArrowIndicator* arrow);
    void PlaceOffScreen(ArrowIndicator& arrow, const glm::vec3& screenPoint) const;
    bool tookCamera_ = false;
};
