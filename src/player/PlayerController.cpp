/*
 * Walks the body in physics steps and dresses the result in frame updates. FixedUpdate turns the
 * joystick axes into a direction, a model turn and a move, and leaves desiredVelocity behind;
 * Update reads that to choose walking or standing, then sets the upper body. Trolley pushing takes
 * the upper body over: SetHandIK stores the two handles and Update keeps the arms on them until
 * RemoveHandIK. The static carrying flags are shared by the whole process.
 */
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "anim/Animator.h"
#include "core/SmoothCounter.h"
#include "items/ItemBatchHandler.h"
#include "log/Log.h"
#include "physics/Rigidbody.h"
#include "player/AnimationController.h"
#include "player/FloatingJoystick.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "time/Time.h"

REGISTER_COMPONENT(PlayerController, 0, [](auto& t) {
    t.Field("playerControllerData", &PlayerController::playerControllerData);
    t.Field("itemBatchHandler", &PlayerController::itemBatchHandler);
    t.Field("sweeper", &PlayerController::sweeper);
    t.Field("velocity", &PlayerController::velocity, kSaveable | kRuntime);
    t.Field("movementDirection", &PlayerController::movementDirection, kSaveable | kRuntime);
    t.Field("animationController", &PlayerController::animationController, kRuntime);
    t.Field("smoothCounter", &PlayerController::smoothCounter, kRuntime);
});

namespace {
constexpr float kHandBlendTime = 0.5f;
constexpr float kCarryBlendTime = 0.5f;
}  // namespace

PlayerController::PlayerController() = default;
PlayerController::~PlayerController() = default;

void PlayerController::Awake() {
    smoothCounter = GetComponent<SmoothCounter>();
    animationController = GetComponentInChildren<AnimationController>(true);
    body = GetComponent<Rigidbody>();
    if (Rigidbody* rb = body.Get()) {
        // FixedUpdate steers only in the horizontal plane, so the fall depends on gravity being
        // on.
        rb->isKinematic = false;
        rb->useGravity = true;
    }
}

bool PlayerController::IsMoving() const {
    // This tests the velocity asked for, not the one the body reached: a player pushing against a
    // wall still counts as moving.
    return glm::dot(desiredVelocity, desiredVelocity) > kMovingSpeedSquared;
}

float PlayerController::GetVelocity() {
    if (FloatingJoystick* stick = playerControllerData.joystick.Get()) {
        horizontal = stick->Horizontal();
        vertical = stick->Vertical();
    }
    // A full diagonal of (1, 1) has length 1.41 and is cut to 1. Without a joystick the axes last
    // stored are used.
    velocity = std::min(1.0f, glm::length(glm::vec2(horizontal, vertical)));
    return velocity;
}

void PlayerController::FixedUpdate() {
    FloatingJoystick* stick = playerControllerData.joystick.Get();
    horizontal = stick ? stick->Horizontal() : 0.0f;
    vertical = stick ? stick->Vertical() : 0.0f;
    Rigidbody* rb = body.Get();

    // One axis beyond the dead zone is enough, and the other then keeps its small value: (0.05,
    // 0.5) walks with both parts intact.
    if (!(std::abs(vertical) > kDeadZone) && !(std::abs(horizontal) > kDeadZone)) {
        desiredVelocity = glm::vec3(0.0f);
        // Standing still stops the walk at once; the fall is left to gravity, so a player put
        // down above the floor still lands.
        if (rb) rb->SetVelocity({0.0f, std::min(0.0f, rb->velocity().y), 0.0f});
        return;
    }

    // Stick right is world right and stick up world forward, both turned to the camera.
    glm::vec3 d = Math::Euler({0.0f, playerControllerData.customAngle, 0.0f}) * glm::vec3(horizontal, 0.0f, vertical);
    // Only longer vectors are shortened, so a half-tilted stick keeps its length of 0.5 and walks
    // at half speed.
    if (glm::dot(d, d) > 1.0f) d = glm::normalize(d);
    movementDirection = d;

    // With a rate of 540 and a step of 0.02 s the model may turn 21.6 degrees.
    RotateTowards(d, playerControllerData.rotationRate * Time::deltaTime() * 2.0f, true);

    desiredVelocity = d * playerControllerData.maxSpeed;
    const glm::vec3 step = desiredVelocity * Time::fixedDeltaTime();
    if (rb)
        rb->MovePosition(transform()->position() + step);
    else
        transform()->Translate(step);
}

void PlayerController::RotateTowards(const glm::vec3& worldDirection, float maxDegreesDelta, bool updateYawOnly) {
    Transform* model = playerControllerData.rotaingObj.Get();
    if (!model) return;
    const glm::vec3 n = model->up();
    glm::vec3 dir = worldDirection;
    // Taking away the part along the model's up axis leaves a pure heading, so the model does not
    // tip over.
    if (updateYawOnly) dir -= n * glm::dot(dir, n);
    // A direction along the up axis flattens to nothing and gives no heading to look along.
    if (glm::dot(dir, dir) < 1e-10f) return;

    const glm::quat target = Math::LookRotation(dir, n);
    const glm::quat current = model->rotation();
    // Nearly equal rotations go straight to the target, which also keeps the division below away
    // from an angle of zero.
    const float dot = std::abs(glm::dot(current, target));
    const float angle = Math::Angle(current, target);
    // The fraction is the share of the remaining angle allowed now: 21.6 of 90 degrees gives 0.24.
    // Within reach, the target is taken exactly, with no overshoot.
    glm::quat next = dot > 0.999999f || angle <= maxDegreesDelta ? target
                                                                  : Math::Slerp(current, target, maxDegreesDelta / angle);
    playerControllerData.SetRotation(next);
}

void PlayerController::Update() {
    HandleAnimation();
    ApplyHandTargets();
}

void PlayerController::HandleAnimation() {
    AnimationController* anim = animationController.Get();
    if (!anim) {
        Log::Error("No animation controller found");
        return;
    }
    if (IsMoving()) {
        anim->PlayAnimation(AnimType::Move);
        anim->SetFloat("Velocity", GetVelocity());
    } else {
        anim->PlayAnimation(AnimType::Idle);
    }
    // Leaving here also leaves bIsCarrying at its last value while a trolley is pushed.
    if (bIsCarryingTrolly) return;  // the trolley drives the upper body

    ItemBatchHandler* stack = itemBatchHandler.Get();
    if (stack && stack->itemStackerSetting.CanGive()) {
        bIsCarrying = true;
        anim->SetLayerWeight(AnimLayerState::UpperBody, 1.0f, kCarryBlendTime);
        anim->PlayAnimation(AnimType::Carry);
    } else {
        bIsCarrying = false;
        anim->SetLayerWeight(AnimLayerState::UpperBody, 0.0f, kCarryBlendTime);
    }
}

// The caller has to set bIsCarryingTrolly as well; without it the next HandleAnimation puts the
// upper body back to carrying or to weight zero.
void PlayerController::SetHandIK(Transform* L_Hand_Pos, Transform* R_Hand_Pos) {
    AnimationController* anim = animationController.Get();
    if (anim) {
        anim->SetLayerWeight(AnimLayerState::UpperBody, 1.0f, kHandBlendTime);
        anim->PlayAnimation(AnimType::Trolly);
    }
    L_Hand = L_Hand_Pos;
    R_Hand = R_Hand_Pos;
    handIK_ = true;
    if (Animator* a = anim ? anim->animator.Get() : nullptr) {
        for (HandSide side : {HandSide::Left, HandSide::Right}) {
            a->SetIKPositionWeight(side, 1.0f);
            a->SetIKRotationWeight(side, 1.0f);
        }
    }
    // Full weight is already on, so the targets are given now instead of at the next Update, or
    // the arms could reach for old positions.
    ApplyHandTargets();
}

void PlayerController::RemoveHandIK() {
    AnimationController* anim = animationController.Get();
    // Update stops feeding targets from here on, and the weights are dropped so that the arms
    // return to their animated pose.
    handIK_ = false;
    L_Hand = nullptr;
    R_Hand = nullptr;
    if (Animator* a = anim ? anim->animator.Get() : nullptr) {
        for (HandSide side : {HandSide::Left, HandSide::Right}) {
            a->SetIKPositionWeight(side, 0.0f);
            a->SetIKRotationWeight(side, 0.0f);
        }
    }
    if (anim) anim->SetLayerWeight(AnimLayerState::UpperBody, 0.0f, kHandBlendTime);
}

void PlayerController::ApplyHandTargets() {
    if (!handIK_) return;
    AnimationController* anim = animationController.Get();
    Animator* a = anim ? anim->animator.Get() : nullptr;
    if (!a) return;
    // The handles move with the trolley: the arms follow them every frame, before the
    // animator poses the bones.
    const std::pair<HandSide, Transform*> hands[] = {{HandSide::Left, L_Hand.Get()}, {HandSide::Right, R_Hand.Get()}};
    for (const auto& [side, target] : hands) {
        // An empty handle frees only its own arm; the other keeps following. The weight is raised
        // again only by another SetHandIK.
        if (!target) {
            a->SetIKPositionWeight(side, 0.0f);
            a->SetIKRotationWeight(side, 0.0f);
            continue;
        }
        a->SetIKPosition(side, target->position());
        a->SetIKRotation(side, target->rotation());
    }
}
