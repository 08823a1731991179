#pragma once
// Walking for every non-player character. A caller names a target transform and a callback;
// 0.2 s later the character's navigation agent starts towards where the target is then, the
// walking animation plays and follows the agent's speed, and on arrival the agent stops, the
// character turns to the target's facing (targets are placed and rotated in the scene so
// that an arriving character faces the right way) and the callback runs, exactly once.
//
// Walking characters are stepped by NpcUpdater's once-per-frame broadcast, subscribed only
// while they walk. A walk whose 0.2 s start is still pending is dropped by StopNpc, by
// disabling the component (pooling the character) and by a newer MoveToTarget, so a stopped
// character never walks off later to call back a job that no longer exists. Arrival is not a
// stop from outside: a walk ordered in the last 0.2 s of another still starts after it.
#include <functional>

#include "nav/NavMeshAgent.h"
#include "player/AnimType.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "tween/Tween.h"
#include "util/Event.h"

class AnimationController;
class Transform;

class NPCMovement : public Component {
public:
    static constexpr float kStartDelay = 0.2f;
    static constexpr float kTurnTime = 0.5f;
    static constexpr float kTransition = 0.1f;
    static constexpr float kMaxVelocityParameter = 1.0f;
    // A walker held up this close to its target (a neighbour standing on it or pushing it
    // back) for this long without getting nearer has arrived.
    static constexpr float kHeldUpReach = NavMeshAgent::kResumeSlack;
    static constexpr float kHeldUpTime = 1.0f;
    static constexpr float kProgressStep = 0.05f;

    Ref<NavMeshAgent> navmeshAgent;   // the same object's agent when empty
    Ref<AnimationController> animator;  // found among the children when empty
    std::function<void()> onCompleteAction;
    AnimType idleAnimType = AnimType::Idle;
    AnimType walkingAnimType = AnimType::Move;
    bool isInitialized = false;
    bool isMoving = false;
    Ref<Transform> lastTarget;
    Ref<Transform> yoyo;  // a fixed test destination for StartMove

    float moveSpeed() const;
    void SetMoveSpeed(float speed);

    // Fills in the agent and the animation facade; without an agent the component is
    // disabled with an error.
    void Init();
    // Walks to where `target` is 0.2 s from now and calls `onComplete` once on arrival.
    void MoveToTarget(Transform* target, std::function<void()> onComplete);
    // Stops where it stands; the stored callback is not invoked. Drops a pending start.
    void StopNpc();
    void PlayAnimation(AnimType animationType);
    void RestartNPC();
    void StartMove();

    bool isSubscribed() const { return updateToken_ != 0; }
    bool hasPendingStart() const { return pendingStart_.IsActive(); }

    void OnDisable() override;
    void OnDestroy() override;

private:
    void BeginWalk(Transform* target, std::function<void()> onComplete);
    void PerformUpdate();
    bool IsValid();
    bool HasReachedDestination() const;
    // Follows how close the walk has come, for the held-up test.
    void NoteProgress();
    void CompleteMovement();
    // Stops the agent where it stands; a pending start is left alone. False when there is no
    // enabled agent on the mesh to stop.
    bool Halt();
    void Subscribe();
    void Unsubscribe();
    void CancelPendingStart();

    EventToken updateToken_ = 0;
    float closest_ = 0.0f;      // the least remaining distance of this walk so far
    float sinceCloser_ = 0.0f;  // seconds since it last came closer
    Tween pendingStart_;
    Tween turn_;
};
