#pragma once
// The camera rig. Normally it rides on the player (a child at local position zero; the
// camera itself sits above and behind the rig). On request it flies to a point of interest
// that is off screen, lingers there, and flies back, pausing the player's control meanwhile.
//
// Requests arrive through OnMoveToTarget(target, move time, stay time, return to player,
// on done). A target already on screen completes at once without moving anything. A move
// time of 0 or less is worked out from the distance (CalculateMoveTime). A request made
// during a flight starts a second, overlapping flight; nothing queues.
//
// Framing: while it rides on the player the rig leans off the player's feet, by `shopBias`
// (towards the shop, so the floor ahead fills the screen rather than the street behind) and
// part of the way towards the guide arrow's target, so that the next thing to do comes into
// view where it can; the lean follows smoothly and is at most `maxLean` metres.
#include <functional>

#include <glm/glm.hpp>

#include "core/GameManager.h"
#include "player/PlayerController.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "util/Event.h"

class CameraController : public Component {
public:
    using Action = std::function<void()>;

    // The request channel.
    static inline Event<Transform*, float, float, bool, Action> OnMoveToTarget;

    // Editor fields.
    float minMoveTime = 1.0f;   // shortest computed flight, seconds
    float maxMoveTime = 3.0f;   // longest computed flight, seconds
    float maxDistance = 50.0f;  // distance at which a flight takes maxMoveTime
    glm::vec3 shopBias{0.0f};   // world offset of the view from the player
    float targetLean = 0.0f;    // share of the way to the guide arrow's target the view leans
    float maxLean = 0.0f;       // longest lean towards the target, metres
    float leanTime = 0.5f;      // smoothing time of the lean, seconds

    // Taken from the hub when enabled.
    Ref<GameManager> gameManager;
    Ref<PlayerController> playerController;

    bool IsCameraBusy() const { return isCameraBusy_; }

    void MoveToTarget(Transform* target, float overrideMoveTime, float stayTime, bool returnToPlayer,
                      Action onComplete);
    float CalculateMoveTime(const glm::vec3& targetPosition) const;

    // Where the rig rests on the player now (shopBias plus the lean towards the target).
    glm::vec3 WantedLean() const;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void BackHome();
    glm::vec3 leanVelocity_{0.0f};

    bool isCameraBusy_ = false;
    EventToken listener_ = 0;
};
