/*
 * Flies the camera to a target on request and, if asked, brings it back to the player. A flight
 * detaches the camera and pauses player control; on arrival it runs the caller's callback, waits,
 * then calls MoveToTarget again with the player as target. BackHome ends that second trip by
 * reattaching the camera and resuming control. Requests arrive through OnMoveToTarget while the
 * component is enabled.
 */
#include "player/CameraController.h"

#include <algorithm>

#include "core/GameManager.h"
#include "player/PlayerController.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"

REGISTER_COMPONENT(CameraController, 0, [](auto& t) {
    t.Field("minMoveTime", &CameraController::minMoveTime);
    t.Field("maxMoveTime", &CameraController::maxMoveTime);
    t.Field("maxDistance", &CameraController::maxDistance);
});

void CameraController::OnEnable() {
    gameManager = GameManager::Instance;
    if (GameManager* hub = gameManager.Get()) playerController = hub->playerController();
    // The listener holds a bare this, so OnDisable has to remove it by the saved token.
    listener_ = OnMoveToTarget.Add([this](Transform* target, float moveTime, float stayTime, bool back, Action done) {
        MoveToTarget(target, moveTime, stayTime, back, std::move(done));
    });
}

void CameraController::OnDisable() {
    OnMoveToTarget.Remove(listener_);
    listener_ = 0;
}

float CameraController::CalculateMoveTime(const glm::vec3& targetPosition) const {
    const float d = glm::distance(transform()->position(), targetPosition);
    // Time grows linearly with distance up to maxDistance. With times 1 to 3 and maxDistance 20, a
    // distance of 5 gives t = 0.25 and 1.5 seconds; a maxDistance of 0 gives minMoveTime.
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

    Ref<CameraController> self = this;
    Tweens::DOMove(transform(), target->position(), moveTime)
        .OnComplete([self, moveTime, stayTime, returnToPlayer, onComplete] {
            // Runs before the check on self, so the caller hears of the arrival even if the
            // controller is gone.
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
                // The way back reuses the outward time and asks for no further return, which ends
                // the chain. If the player is already in view, the flight is skipped and BackHome
                // runs at once.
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
    }
    if (GameManager* hub = gameManager.Get()) hub->ResumePlayerControl(true);
    isCameraBusy_ = false;
}
