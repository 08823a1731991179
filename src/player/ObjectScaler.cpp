/*
 * Grows and shrinks a target by running a scale tween and a position tween side by side. Start
 * records the rest pose, the trigger callbacks and the two registered operations pick a goal, and
 * TweenTo carries it out. Start has to run before a revert, which otherwise leads to scale one at
 * the world origin.
 */
#include "player/ObjectScaler.h"

#include "physics/Collider.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "tween/TransformTweens.h"

REGISTER_ENUM_NAMED(ObjectScaler::LockAxis, LockAxis, {"None", "Left", "Right", "Top", "Bottom", "Front", "Back"});

REGISTER_COMPONENT(ObjectScaler, 0, [](auto& t) {
    t.Field("targetTransform", &ObjectScaler::targetTransform);
    t.Field("targetScale", &ObjectScaler::targetScale);
    t.Field("localScale", &ObjectScaler::localScale);
    t.Field("bCanUseLocalScale", &ObjectScaler::bCanUseLocalScale);
    t.Field("scaleDuration", &ObjectScaler::scaleDuration);
    t.Field("scaleEase", &ObjectScaler::scaleEase);
    t.Field("lockX", &ObjectScaler::lockX);
    t.Field("lockY", &ObjectScaler::lockY);
    t.Field("lockZ", &ObjectScaler::lockZ);
    t.Operation("ScleSmooth", &ObjectScaler::ScleSmooth);
    t.Operation("RevertSmooth", &ObjectScaler::RevertSmooth);
});

namespace {

bool IsPlayer(const Collider* other) { return other && other->gameObject() && other->gameObject()->CompareTag("Player"); }

}  // namespace

void ObjectScaler::Start() {
    if (!targetTransform) targetTransform = transform();
    Transform* target = targetTransform.Get();
    // With bCanUseLocalScale the rest scale is the editor value, and the object itself first takes
    // it on a revert, not here.
    restScale_ = bCanUseLocalScale ? localScale : target->localScale();
    restPosition_ = target->position();
}

void ObjectScaler::OnTriggerEnter(Collider* other) {
    if (IsPlayer(other)) ScaleSmooth(targetScale, lockX, lockY, lockZ);
}

void ObjectScaler::OnTriggerExit(Collider* other) {
    if (IsPlayer(other)) RevertSmooth();
}

void ObjectScaler::ScleSmooth() { ScaleSmooth(targetScale, lockX, lockY, lockZ); }

void ObjectScaler::ScaleSmooth(const glm::vec3& newScale, LockAxis lx, LockAxis ly, LockAxis lz) {
    Transform* target = targetTransform.Get();
    if (!target) return;
    const glm::vec3 present = target->localScale();
    glm::vec3 offset(0.0f);
    // A centred object grows by half the difference on both sides, so shifting it by that half
    // holds one edge still. From scale 1 to 2 with Right, a unit-wide object moves 0.5 and spans
    // -0.5 to 1.5: the left edge has not moved.
    const float a = (newScale.x - present.x) * 0.5f;
    if (lx == LockAxis::Right) offset += a * target->right();
    if (lx == LockAxis::Left) offset -= a * target->right();
    const float b = (newScale.y - present.y) * 0.5f;
    if (ly == LockAxis::Top) offset += b * target->up();
    if (ly == LockAxis::Bottom) offset -= b * target->up();
    const float c = (newScale.z - present.z) * 0.5f;
    if (lz == LockAxis::Front) offset += c * target->forward();
    if (lz == LockAxis::Back) offset -= c * target->forward();
    TweenTo(newScale, target->position() + offset);
}

// The goal is the recorded pose, not a step back from the present one, so interrupted changes do
// not add up to a drift.
void ObjectScaler::RevertSmooth() { TweenTo(restScale_, restPosition_); }

void ObjectScaler::TweenTo(const glm::vec3& scale, const glm::vec3& position) {
    Transform* target = targetTransform.Get();
    if (!target) return;
    // A new change replaces the one under way; both would write the same values.
    scaling_.Kill();
    moving_.Kill();
    // Equal duration and ease keep shift and growth in proportion, so the locked edge holds still
    // during the tween as well as at its end.
    scaling_ = Tweens::DOScale(target, scale, scaleDuration).SetEase(scaleEase);
    moving_ = Tweens::DOMove(target, position, scaleDuration).SetEase(scaleEase);
}
