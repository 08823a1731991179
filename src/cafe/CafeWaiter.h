#pragma once
// A hired waiter. It takes one job at a time from the cafe's matcher (a dish counter holding
// dishes and a chair waiting for that dish, both reserved): it walks to the counter, loads as
// many dishes as the counter gives and its capacity allows, walks to the chair, puts one dish
// down and starts the guest's meal, throws any other dishes away and looks for the next job
// at once. Dishes whose chair was served by someone else go to another chair waiting for that
// dish. Between jobs it waits at one of the cafe's waiting positions and looks again every
// 1 to 2.5 s. At night it takes no new jobs (a job under way is finished) and sleeps at its
// waiting position until the night ends.
#include "items/RegisterPos.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "util/Event.h"

class AnimationController;
class CafeChair;
class CafeManager;
class ItemBatchHandler;
class ItemBatchStacker;
class NPCMovement;
class ParticleSystem;
class Transform;

class CafeWaiter : public Component {
public:
    static constexpr float kStepPause = 0.1f;      // between two dishes loaded
    static constexpr float kAfterLoading = 1.0f;   // before walking from the counter to the chair
    static constexpr float kMinSearchWait = 1.0f;  // waiting for work: seconds between looks
    static constexpr float kMaxSearchWait = 2.5f;
    static constexpr float kCarryFadeTime = 0.5f;  // carry pose fade on the upper body
    static constexpr float kTransition = 0.1f;

    // ---- editor-set ----
    Ref<ItemBatchHandler> batchHandler;  // the carried stack; empty: the one among the children
    Ref<NPCMovement> npcModeler;         // walking; empty: the one on this object
    Ref<ParticleSystem> zParticle;       // sleep marks at night

    // ---- run time ----
    Ref<AnimationController> animationController;  // looked up among the children when enabled
    Ref<CafeManager> manager;                      // taken from the hub when first enabled
    Ref<ItemBatchStacker> giver;                   // the dish counter of the current job
    Ref<CafeChair> receiver;                       // the chair of the current job
    RoutineHandle waitingRoutine;                  // the waiting routine while it runs
    RoutineHandle transferRoutine;                 // the loading routine while it runs

    // The navigation speed (0 and writes ignored without a mover).
    float moveSpeed() const;
    void moveSpeed(float value);
    // The carried stack's capacity (0 and writes ignored without one).
    int maxCapacity() const;
    void maxCapacity(int value);

    // The waiting position the waiter holds, or nullptr.
    RegisterPos* registerPos() const;

    void FindWork();
    void MoveToRackWork();
    void CollectItems();
    void DeliverItems();
    void IfWorkerHaveExtraItems();
    void DestroyAllItems();
    void MoveToWaitingList();
    void StartWaitingForWork();
    void StopWaitingForWork();
    // The carry pose: on while the carried stack holds anything.
    void UpdateAnims();
    // Asleep at its waiting position at night.
    void OnNightHappned();
    // The night's end: the sleep marks stop; the waiting routine goes on by itself.
    void OnNightEnd();

    int carriedCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Routine CollectItemsRoutine(Ref<ItemBatchStacker> from);
    Routine WaitingForWork();
    void WalkTo(Transform* target, void (CafeWaiter::*onArrival)());
    void WalkToChair();
    void OnArriveAtWaitingPos();
    void ReleaseJob();
    void ReleaseWaitingPos();
    bool CanCarryMore() const;
    bool TryTakeJob();
    static bool IsNightActive();

    int waitingIndex_ = -1;  // index of the held waiting position in the cafe's list
    bool firstEnableDone_ = false;
    bool reportedNoMover_ = false;
    EventToken nightEndToken_ = 0;
};
