#include "shoppers/NPCMovement.h"

#include <algorithm>
#include <limits>

#include "log/Log.h"
#include "nav/NavMeshAgent.h"
#include "player/AnimationController.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/NpcUpdater.h"
#include "time/Time.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"

float NPCMovement::moveSpeed() const { return navmeshAgent ? navmeshAgent->speed : 0.0f; }

void NPCMovement::SetMoveSpeed(float speed) {
    if (navmeshAgent) navmeshAgent->SetSpeed(speed);
}

void NPCMovement::Init() {
    if (!navmeshAgent) navmeshAgent.Reset(GetComponent<NavMeshAgent>());
    if (!animator) animator.Reset(GetComponentInChildren<AnimationController>(true));
    if (!navmeshAgent) {
        Log::Error("NPCMovement on " + name() + " is missing required components!");
        SetEnabled(false);
    }
}

void NPCMovement::MoveToTarget(Transform* target, std::function<void()> onComplete) {
    // The newest order wins: an older start still waiting is dropped.
    CancelPendingStart();
    // The character or the target may be destroyed during the delay, so the lambda holds Refs it
    // can test and not raw pointers.
    Ref<NPCMovement> self(this);
    Ref<Transform> to(target);
    pendingStart_ = Tweens::DelayedCall(kStartDelay, [self, to, cb = std::move(onComplete)]() mutable {
                        if (!self) return;
                        // Cleared before the walk begins, so hasPendingStart no longer reports a
                        // start that has already fired.
                        self->pendingStart_ = Tween();
                        self->BeginWalk(to.Get(), std::move(cb));
                    }).SetTarget(this);
}

void NPCMovement::BeginWalk(Transform* target, std::function<void()> onComplete) {
    onCompleteAction = nullptr;
    onCompleteAction = std::move(onComplete);
    lastTarget.Reset(target);
    // The agent turns the character while it walks; a turn left from the last arrival ends.
    turn_.Kill();
    isInitialized = true;
    if (navmeshAgent) {
        navmeshAgent->SetEnabled(true);
        navmeshAgent->SetIsStopped(false);
    }
    isMoving = true;
    PlayAnimation(walkingAnimType);
    if (navmeshAgent && target) navmeshAgent->SetDestination(target->position());
    closest_ = std::numeric_limits<float>::infinity();
    sinceCloser_ = 0.0f;
    Subscribe();
}

void NPCMovement::StopNpc() {
    const bool hadPending = hasPendingStart();
    CancelPendingStart();
    if (Halt() || hadPending) return;
    Log::Warning("NavMeshAgent of {0} cannot be stopped: it is not on the NavMesh or not enabled.", name());
}

bool NPCMovement::Halt() {
    if (!navmeshAgent || !navmeshAgent->isActiveAndEnabled() || !navmeshAgent->isOnNavMesh()) return false;
    navmeshAgent->SetIsStopped(true);
    navmeshAgent->SetEnabled(false);
    isMoving = false;
    Unsubscribe();
    PlayAnimation(idleAnimType);
    return true;
}

void NPCMovement::PlayAnimation(AnimType animationType) {
    if (!animator) {
        Log::Warning("Animator is null on {0}. Cannot play animation: {1}", name(), AnimTypeName(animationType));
        return;
    }
    animator->PlayAnimation(animationType, kTransition);
}

void NPCMovement::RestartNPC() {
    isInitialized = true;
    if (navmeshAgent) navmeshAgent->SetEnabled(true);
}

// Sends the agent to yoyo without subscribing or storing a callback, so this call by itself brings
// no animation or arrival handling.
void NPCMovement::StartMove() {
    Init();
    if (!navmeshAgent || !yoyo) return;
    navmeshAgent->SetEnabled(true);
    navmeshAgent->SetIsStopped(false);
    navmeshAgent->SetDestination(yoyo->position());
}

// The callback is discarded and not run, so a character that is switched off mid-walk does not
// report an arrival.
void NPCMovement::OnDisable() {
    CancelPendingStart();
    Unsubscribe();
    onCompleteAction = nullptr;
    isMoving = false;
}

void NPCMovement::OnDestroy() {
    CancelPendingStart();
    Unsubscribe();
}

void NPCMovement::PerformUpdate() {
    if (!IsValid()) return;
    if (navmeshAgent->isStopped()) {
        PlayAnimation(idleAnimType);
        return;
    }
    NoteProgress();
    if (navmeshAgent->pathPending() || !HasReachedDestination()) {
        PlayAnimation(walkingAnimType);
        const float speed = std::min(glm::length(navmeshAgent->velocity()), kMaxVelocityParameter);
        if (animator) animator->SetFloat("Velocity", speed);
        return;
    }
    CompleteMovement();
}

// Besides checking, this repairs a lost agent reference. If no agent is found the character stays
// out of the broadcast, so the warning does not repeat every frame.
bool NPCMovement::IsValid() {
    if (!navmeshAgent) {
        Log::Warning("NavMeshAgent is missing on {0}; looking it up again.", name());
        navmeshAgent.Reset(GetComponent<NavMeshAgent>());
        Unsubscribe();
        if (!navmeshAgent) return false;
        Subscribe();
    }
    return isInitialized && navmeshAgent->enabled() && gameObject()->activeInHierarchy();
}

bool NPCMovement::HasReachedDestination() const {
    // The agent is the judge of its own arrival: once it has halted at its stopping distance
    // it holds there even when a neighbour pushes it a little further off.
    if (navmeshAgent->hasArrived()) return true;
    // The agent halts within its arrive distance even when told to stop closer, so that is
    // the closest it counts as arrived.
    const float stop = std::max(navmeshAgent->stoppingDistance, NavMeshAgent::kArriveDistance);
    const float remaining = navmeshAgent->remainingDistance();
    // Held up just short of it (someone stands on the spot): as near as it gets.
    if (remaining <= stop + kHeldUpReach && sinceCloser_ >= kHeldUpTime) return true;
    if (remaining > stop) return false;
    const glm::vec3 v = navmeshAgent->velocity();
    return !navmeshAgent->hasPath() || glm::dot(v, v) == 0.0f;
}

void NPCMovement::NoteProgress() {
    if (navmeshAgent->pathPending()) return;
    const float remaining = navmeshAgent->remainingDistance();
    if (remaining < closest_ - kProgressStep) {
        closest_ = remaining;
        sinceCloser_ = 0.0f;
    } else {
        sinceCloser_ += Time::deltaTime();
    }
}

void NPCMovement::CompleteMovement() {
    if (navmeshAgent && navmeshAgent->isActiveAndEnabled()) navmeshAgent->ResetPath();
    PlayAnimation(idleAnimType);
    // Arrival stops the agent but leaves a newer order that is still in its start delay to run.
    Halt();
    if (lastTarget) turn_ = Tweens::DORotate(transform(), lastTarget->eulerAngles(), kTurnTime, RotateMode::Fast);
    // The callback may start the next walk at once, so it is taken out first.
    std::function<void()> done = std::move(onCompleteAction);
    onCompleteAction = nullptr;
    if (done) done();
}

void NPCMovement::Subscribe() {
    // Token 0 means not subscribed. Without this test a second walk begun during the first would
    // add a second handler and step the character twice per frame.
    if (updateToken_) return;
    Ref<NPCMovement> self(this);
    updateToken_ = NpcUpdater::OnNpcUpdate.Add([self] {
        if (self) self->PerformUpdate();
    });
}

void NPCMovement::Unsubscribe() {
    if (!updateToken_) return;
    NpcUpdater::OnNpcUpdate.Remove(updateToken_);
    updateToken_ = 0;
}

void NPCMovement::CancelPendingStart() {
    pendingStart_.Kill();
    pendingStart_ = Tween();
}

REGISTER_COMPONENT(NPCMovement, 0, [](auto& t) {
    t.Field("navmeshAgent", &NPCMovement::navmeshAgent);
    t.Field("animator", &NPCMovement::animator);
    t.Field("yoyo", &NPCMovement::yoyo);
});
