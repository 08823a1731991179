/*
 * Moves the camera rig in two modes. While the rig is a child of the player, LateUpdate eases its
 * local position towards WantedLean. A request through OnMoveToTarget that needs a flight detaches
 * it, pauses control and tweens it to the target; if a return is asked for, a delayed second
 * MoveToTarget flies to the player and BackHome reattaches the rig. isCameraBusy_ keeps the lean
 * off during a flight.
 */
#include "player/CameraController.h"

#include <algorithm>

#include <cmath>

#include "core/GameManager.h"
#include "guidance/ArrowIndicator3D.h"
#include "time/Time.h"
#include "player/PlayerController.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"

REGISTER_COMPONENT(CameraController, 0, [](auto& t) {
    t.Field("minMoveTime", &CameraController::minMoveTime);
    t.Field("maxMoveTime", &CameraController::maxMoveTime);
    t.Field("maxDistance", &CameraController::maxDistance);
    t.Field("shopBias", &CameraController::shopBias);
    t.Field("targetLean", &CameraController::targetLean);
    t.Field("maxLean", &CameraController::maxLean);
    t.Field("leanTime", &CameraController::leanTime);
});

glm::vec3 CameraController::WantedLean() const {
    glm::vec3 lean = shopBias;
    GameManager* hub = gameManager.Get();
    PlayerController* player = playerController.Get();
    ArrowIndicator3D* arrow = hub ? hub->arrowIndicator3D() : nullptr;
    Transform* target = arrow ? arrow->target.Get() : nullptr;
    if (player && target && target->gameObject()->activeInHierarchy() && targetLean > 0.0f && maxLean > 0.0f) {
        glm::vec3 d = target->position() - player->transform()->position();
        d.y = 0.0f;
        glm::vec3 toward = d * targetLean;
        const float len = glm::length(toward);
        // The cap scales the whole vector, so its direction stays. With targetLean 0.2, maxLean 2
        // and a target 30 m away, the share is 6 m and is cut to 2 m.
        if (len > maxLean) toward *= maxLean / len;
        if (std::isfinite(toward.x) && std::isfinite(toward.z)) lean += toward;
    }
    lean.y = 0.0f;
    return lean;
}

void CameraController::LateUpdate() {
    if (isCameraBusy_) return;
    PlayerController* player = playerController.Get();
    // The lean is a local position, so it makes sense only under the player; a rig left at a
    // target by a flight without return stays put.
    if (!player || transform()->parent() != player->transform()) return;
    if (shopBias == glm::vec3(0.0f) && (targetLean <= 0.0f || maxLean <= 0.0f)) return;
    const glm::vec3 want = WantedLean();
    glm::vec3 at = transform()->localPosition();
    const float dt = Time::deltaTime();
    // The step of 2 visits x and z and leaves the height alone. leanVelocity_ carries the
    // smoothing speed from frame to frame.
    for (int i = 0; i < 3; i += 2) at[i] = Math::SmoothDamp(at[i], want[i], leanVelocity_[i], leanTime, dt);
    if (std::isfinite(at.x) && std::isfinite(at.z)) transform()->SetLocalPosition(at);
}

void CameraController::OnEnable() {
    gameManager = GameManager::Instance;
    if (GameManager* hub = gameManager.Get()) playerController = hub->playerController();
    listener_ = OnMoveToTarget.Add([this](Transform* target, float moveTime, float stayTime, bool back, Action done) {
        MoveToTarget(target, moveTime, stayTime, back, std::move(done));
    });
}

void CameraController::OnDisable() {
    OnMoveToTarget.Remove(listener_);
    listener_ = 0;
}

// Interpolates between the two times by distance: with the defaults 25 m gives 2 s, and from 50 m
// on it stays at 3 s. A maxDistance of 0 gives minMoveTime.
float CameraController::CalculateMoveTime(const glm::vec3& targetPosition) const {
    const float d = glm::distance(transform()->position(), targetPosition);
    const float t = maxDistance != 0.0f ? std::clamp(d / maxDistance, 0.0f, 1.0f) : 0.0f;
    return minMoveTime + t * (maxMoveTime - minMoveTime);
}

void CameraController::MoveToTarget(Transform* target, float overrideMoveTime, float stayTime, bool returnToPlayer,
                                    Action onComplete) {
    GameManager* hub = gameManager.Get();
    // Nothing to fly to, or it is in view already: done at once, control untouched.
    if (!target || !hub || !hub->IsObjectOffScreen(target)) {
        if (onComplete) onComplete();
        return;
    }
    isCameraBusy_ = true;
    const float moveTime = overrideMoveTime > 0.0f ? overrideMoveTime : CalculateMoveTime(target->position());

    transform()->SetParent(nullptr, true);
    hub->PausePlayerControl(true);

    // The callbacks run later, when the component may be gone, so they hold a Ref and test it.
    // onComplete comes before that test and does not depend on the rig.
    Ref<CameraController> self = this;
    Tweens::DOMove(transform(), target->position(), moveTime)
        .OnComplete([self, moveTime, stayTime, returnToPlayer, onComplete] {
            if (onComplete) onComplete();
            CameraController* cam = self.Get();
            if (!cam) return;
            if (!returnToPlayer) {
                cam->isCameraBusy_ = false;
                return;
            }
            Tweens::DelayedCall(stayTime, [self, moveTime, stayTime] {
                CameraController* c = self.Get();
                if (!c) return;
                PlayerController* player = c->playerController.Get();
                if (!player) {
                    c->BackHome();
                    return;
                }
                // The way back reuses moveTime and passes false, so it does not schedule another
                // return. If the player is in view already, BackHome runs without a flight.
                c->MoveToTarget(player->transform(), moveTime, stayTime, false, [self] {
                    if (CameraController* home = self.Get()) home->BackHome();
                });
            }).SetTarget(cam);
        });
}

void CameraController::BackHome() {
    if (PlayerController* player = playerController.Get()) {
        transform()->SetParent(player->transform(), true);
        transform()->SetLocalPosition(glm::vec3(0.0f));
        // The next lean starts from rest, not with the speed from before the flight.
        leanVelocity_ = glm::vec3(0.0f);
    }
    if (GameManager* hub = gameManager.Get()) hub->ResumePlayerControl(true);
    isCameraBusy_ = false;
}
