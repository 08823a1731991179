#pragma once
// A hired chef. It runs the cooking machines one job at a time: it claims a machine (its
// standing place), fetches raw items from the machine's raw stock, hands them into the free
// cooking slots, or takes finished dishes out and puts them on the machine's dish counter,
// where waiters pick them up. Between jobs it waits at one of the cafe's waiting positions and
// looks for a machine again every 0.5 to 1.5 s. Chefs take no breaks and ignore the night.
//
// A chef works a machine only while it holds the machine's place (registerPos.bIsOccupied);
// the place is released when the job on that machine ends. The player no longer works the
// machines once any chef is hired, so only chefs touch the cooking slots.
#include "items/RegisterPos.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"

class AnimationController;
class CafeCookingMachine;
class CafeManager;
class ItemBatchHandler;
class NPCMovement;
class ParticleSystem;
class Transform;

class CafeChef : public Component {
public:
    static constexpr float kStepPause = 0.1f;       // between two raw items or two counter dishes
    static constexpr float kTakeOutPause = 1.0f;    // between two dishes taken out of a machine
    static constexpr float kAfterLoading = 1.0f;    // before walking from the raw stock to the machine
    static constexpr float kMinSearchWait = 0.5f;   // waiting for a machine: seconds between looks
    static constexpr float kMaxSearchWait = 1.5f;
    static constexpr float kCarryFadeTime = 0.2f;   // carry pose fade on the upper body
    static constexpr float kTransition = 0.1f;

    // ---- editor-set ----
    Ref<ItemBatchHandler> batchHandler;   // the carried stack; empty: the one among the children
    Ref<NPCMovement> npcModeler;          // walking; empty: the one on this object
    Ref<ParticleSystem> upgradeParticle;  // played by the tutorial, never by the chef

    // ---- run time ----
    Ref<AnimationController> animationController;  // looked up among the children when enabled
    Ref<CafeManager> manager;                      // taken from the hub when first enabled
    Ref<CafeCookingMachine> cookingMachine;        // the machine last picked
    RoutineHandle waitingRoutine;                  // the waiting routine while it runs
    RoutineHandle transferRoutine;                 // loading at the stock or feeding the machine
    RoutineHandle counterRoutine;                  // taking dishes out or filling the counter

    // The navigation speed (0 and writes ignored without a mover).
    float moveSpeed() const;
    void moveSpeed(float value);
    // The carried stack's capacity (0 and writes ignored without one).
    int maxCapacity() const;
    void maxCapacity(int value);

    // The waiting position the chef holds, or nullptr.
    RegisterPos* registerPos() const;

    // Looks for a machine now (the tutorial restarts a chef with it).
    void FindWork();
    // Stops every routine, throws the carried items away, frees the remembered machine's and
    // its raw stock's places and stands still.
    void StopWorking();

    // A machine whose dish counter has room, picked at random among the eligible ones, and
    // remembered as cookingMachine; nullptr when none.
    CafeCookingMachine* GetCookingMachine();
    void MoveTakeItemFromResever();
    void CollectItems();
    void DeliverItems();
    void MoveToTakeCookedItems();
    void ResetCookingMachine();
    void MoveToWaitingList();
    // The carry pose: on while the carried stack holds anything.
    void UpdateAnims();

    int carriedCount() const;

    void OnEnable() override;
    void OnDestroy() override;

private:
    Routine CollectItemsRoutine(Ref<CafeCookingMachine> machine);
    Routine FeedMachineRoutine(Ref<CafeCookingMachine> machine);
    Routine TakeCookedItemsRoutine(Ref<CafeCookingMachine> machine);
    Routine GiveToTableItemsRoutine(Ref<CafeCookingMachine> machine);
    Routine WaitingForWork();
    // Claims a machine and starts on it: the carried load's machine first, else any machine
    // whose counter has room. False (nothing claimed) when there is no such machine free.
    bool TryClaimWork();
    // Walks to the remembered machine's dish counter and puts the carried dishes on it.
    void CarryDishesToCounter();
    // The machine's counter has room for one more dish than the chef carries of its kind.
    bool CounterWantsMore(const CafeCookingMachine* machine) const;
    void StartTakingItem();
    void WalkTo(Transform* target, void (CafeChef::*onArrival)());
    void WalkToMachine();
    void ReleaseMachine();
    void ReleaseWaitingPos();
    bool CanCarryMore() const;

    int waitingIndex_ = -1;  // index of the held waiting position in the cafe's list
    bool firstEnableDone_ = false;
    bool reportedNoMover_ = false;
};
