#pragma once
// A hired stock worker. It takes jobs from the worker manager, one at a time: walk to a
// storage shelf, load goods of the shelf's kind one hop after the other into its carried
// stack, walk to a shop rack of the same kind, unload, and go back to a waiting position to
// look for the next job every one to three seconds. Goods the rack cannot take go to another
// rack of their kind that has room, or are thrown away when there is none.
//
// At night it takes no new jobs (a job under way is finished) and sleeps at its waiting
// position until the night ends. From level 2 on it now and then takes a break (naps or
// phones, with a screen arrow pointing at it) once it is back at its waiting position, and
// goes back to work only after the player walks up to it and stands by for three seconds.
//
// The stand places of the shelf and the rack are held occupied for the whole job, so no other
// worker takes either; the player, shoppers and trucks are not locked out, which is why every
// transfer step checks both stacks again.
#include <string>

#include "items/ItemBatchHandler.h"
#include "items/ItemBatchStacker.h"
#include "items/RegisterPos.h"
#include "player/AnimType.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "tween/Tween.h"
#include "util/Event.h"

class AnimationController;
class Collider;
class Image;
class NPCMovement;
class ParticleSystem;
class WorkerManager;

class WorkerBehaviour : public Component {
public:
    static constexpr float kWakeTime = 3.0f;          // the player stands by this long to wake it
    static constexpr float kStepPause = 0.1f;         // between two hops of a transfer
    static constexpr float kAfterTransfer = 1.0f;     // before walking on after loading or unloading
    static constexpr float kMinSearchWait = 1.0f;     // waiting for work: seconds between looks
    static constexpr float kMaxSearchWait = 3.0f;
    static constexpr float kCarryFadeTime = 0.5f;     // carry pose fade on the upper body
    static constexpr float kTransition = 0.1f;

    // Editor values.
    Ref<ItemBatchHandler> batchHandler;   // the carried stack; empty: the one among the children
    Ref<NPCMovement> npcModeler;          // walking; empty: the one on this object
    Ref<ParticleSystem> zParticle;        // sleep marks, on break or asleep at night
    Ref<ParticleSystem> upgradeParticle;  // played by the tutorial, never by the worker
    Ref<Image> filler;                    // wake-up bar; the break's arrow supplies its own
    std::string iconImageForArrow;        // sprite name of the break's screen arrow
    float minTimeForTakeBrack = 300.0f;
    float maxTimeForTakeBrack = 500.0f;
    Ref<Transform> _transform;            // what the break's arrow points at

    // Run-time state.
    Ref<AnimationController> animationController;  // looked up among the children when enabled
    bool bIsOnBrack = false;              // a break is due or under way
    Ref<WorkerManager> manager;           // taken from the hub when first enabled
    Ref<ItemBatchStacker> giver;          // the current job's shelf and rack; both empty without one
    Ref<ItemBatchStacker> receiver;
    RoutineHandle waitingToWorkRoutine;   // the waiting routine while it runs
    RoutineHandle transferRoutine;        // loading or unloading while it runs

    // The navigation speed (0 and writes ignored without a mover).
    float moveSpeed() const;
    void moveSpeed(float value);
    // The carried stack's capacity (0 and writes ignored without one).
    int maxCapacity() const;
    void maxCapacity(int value);

    // The waiting position the worker holds, or nullptr (always nullptr while on a job).
    RegisterPos* registerPos() const;

    // Looks for a job now: walks to the job's shelf, or to a waiting position at night or when
    // there is none. A worker already on a job carries on with it.
    void FindWork();
    // Stops everything, the break clock included (the tutorial restarts the worker with
    // FindWork): carried goods are thrown away, the job's racks are freed and the worker
    // stands still. A held waiting position stays held.
    void StopWorking();

    void MoveToRackWork();
    void CollectItems();
    void DeliverItems();
    void IfWorkerHaveExtraItems();
    void DestroyAllItems();
    void MoveToWaitingList();
    void StartWaitingForWork();
    void StopWaitingForWork();

    void OnBrackStart();
    // Ends a break (and is what the night's end does to every worker): back to work.
    void OnBrackEnd();
    // The carry pose: on while the carried stack holds anything.
    void UpdateAnims();

    // A break has begun (arrow shown, napping or phoning), not merely come due.
    bool isOnBreak() const { return onBreak_; }
    bool isWaking() const { return wake_.IsActive(); }
    bool isBreakClockRunning() const { return breakRoutine_.IsRunning(); }
    int carriedCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider* other) override;

private:
    Routine ReceiveItemsRoutine(Ref<ItemBatchStacker> from);
    Routine GiveItemsRoutine(Ref<ItemBatchStacker> to);
    Routine FindingWork();
    Routine StartCustomerBrack();
    // The wake-up bar filling while the player stands by.
    void Prosseing();
    // Walks to `target` and runs `onArrival` there.
    void WalkTo(Transform* target, void (WorkerBehaviour::*onArrival)());
    void WalkToReceiver();
    void OnArriveAtWaitingPos();
    // Frees the stand places of the job's shelf and rack and forgets both.
    void ReleaseJob();
    void ReleaseWaitingPos();
    bool CanCarryMore() const;
    void SetAnimation(AnimType type);
    static bool IsNightActive();
    static int CurrentLevelNumber();

    int waitingIndex_ = -1;      // index of the held waiting position in the manager's list
    bool firstEnableDone_ = false;
    bool onBreak_ = false;
    bool pausedPlayer_ = false;  // this worker's wake-up holds the player still
    bool reportedNoMover_ = false;
    Ref<Image> ownFiller_;       // the editor's bar, given back when a break's arrow goes
    RoutineHandle breakRoutine_;
    Tween wake_;
    EventToken nightEndToken_ = 0;
};
