#pragma once
// A zone that smoothly enlarges an object (a pad, a sign) while the player is inside and
// shrinks it back when the player leaves. Each local axis may be locked to one side: the
// object then grows only toward that side, so the opposite edge stays where it was (for an
// object whose pivot is its centre).
#include <glm/glm.hpp>

#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "tween/Ease.h"
#include "tween/Tween.h"

class Collider;

class ObjectScaler : public Component {
public:
    enum class LockAxis { None = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, Front = 5, Back = 6 };

    // Editor fields.
    Ref<Transform> targetTransform;            // empty: this object
    glm::vec3 targetScale{2.0f, 1.0f, 1.0f};   // scale while the player is inside
    glm::vec3 localScale{1.3f, 1.3f, 1.3f};    // rest scale when bCanUseLocalScale
    bool bCanUseLocalScale = false;
    float scaleDuration = 0.5f;
    Ease scaleEase = Ease::OutBack;
    LockAxis lockX = LockAxis::None;
    LockAxis lockY = LockAxis::None;
    LockAxis lockZ = LockAxis::None;

    // Grows (or shrinks) the target to `newScale`, moving it so that each locked axis grows
    // toward its side only.
    void ScaleSmooth(const glm::vec3& newScale, LockAxis lx, LockAxis ly, LockAxis lz);
    // The same with the editor values.
    void ScleSmooth();
    // Back to the rest scale and position.
    void RevertSmooth();

    const glm::vec3& restScale() const { return restScale_; }
    const glm::vec3& restPosition() const { return restPosition_; }

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    void TweenTo(const glm::vec3& scale, const glm::vec3& position);

    glm::vec3 restScale_{1.0f};
    glm::vec3 restPosition_{0.0f};
    Tween scaling_;
    Tween moving_;
};
