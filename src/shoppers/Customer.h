#pragma once
// A pooled shopper making one visit. On a supermarket visit it walks to the shelf spot it
// was given, takes exactly one good of the rack's kind (asking again every 0.5 s while the
// rack has none), asks every 2 s for a desk whose queue has room, queues, is billed, and
// walks out with its bag to the spawn point, where it goes back to the pool. A cafe visit
// joins the reception's queue. Mood icons show at a few moments of the visit.
//
// The shopper sequences its own visit with walk callbacks, delayed calls and two routines;
// desks, queues and the sender drive it through a few calls. Every callback checks that it
// still belongs to the visit under way, so nothing of an old visit reaches a shopper that
// was pooled and sent again.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cafe/CafeChair.h"
#include "items/ItemStackerSetting.h"
#include "items/ItemsData.h"
#include "items/TrollyController.h"
#include "player/AnimType.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "shoppers/SetCustomersClothes.h"
#include "util/Event.h"

class AnimationController;
class Casher;
class EmojisController;
class GameManager;
class Items;
class NPCMovement;
class PublicRack;
struct RegisterPos;
class Transform;
class WaitingQueue;

class Customer : public Component {
public:
    static constexpr float kMoveAnimDelay = 0.6f;
    static constexpr float kTransition = 0.1f;
    static constexpr float kRetryInterval = 2.0f;
    static constexpr float kRackRetry = 0.5f;
    static constexpr float kCarryWeightTime = 0.5f;
    static constexpr float kHopPower = 1.5f;
    static constexpr float kHopTime = 0.3f;
    static constexpr float kSitTurnTime = 0.2f;

    SetCustomersClothes clothes;
    // Hand targets while pushing a trolley; the arms reach for them through the animator.
    Ref<Transform> L_Hand;
    Ref<Transform> R_Hand;
    Ref<Transform> carrybag;
    Ref<Transform> carrybagHandPose;
    ItemStackerSetting stackerSetting;
    // The carried slots as the template sets them; they become stackerSetting's slots.
    std::vector<Ref<Transform>> stackerSlots;
    Ref<GameObject> moneyShowcase;
    Ref<GameManager> gameManager;
    Ref<NPCMovement> npcMovement;
    Ref<AnimationController> animationController;
    RegisterPos* registerPos = nullptr;  // the held shelf spot; valid while registerRack lives
    Ref<PublicRack> registerRack;
    ItemStackerSetting* itemStackerSetting = &stackerSetting;  // the slots in use
    Ref<Casher> casher;
    Ref<TrollyController> trollyController;  // the trolley taken, or none
    Event<> repeatAction;
    Ref<EmojisController> emojiController;
    RoutineHandle recheckRackItem;
    Ref<CafeChair> chair;                   // the cafe chair in use
    std::optional<ItemDetails> itemDetails;  // the dish ordered in the cafe
    bool bCanUseEmoji = true;

    bool bIsMoving() const;
    // A walk has been ordered and its start delay has not yet passed.
    bool HasPendingWalk() const;

    // ---- called by the sender ----
    void Init();
    void SetRegisterPos(PublicRack* rack, RegisterPos* pos);
    void MoveToCafe(WaitingQueue* waitingQueue);

    // ---- called by queues and desks ----
    void MoveToTarget(Transform* t, std::function<void()> action);
    void MoveToExit();
    // Cafe: walk to the chair, sit, turn and order `order` there.
    void MoveToCafeTable(CafeChair* cafeChair, const ItemDetails& order);
    // Cafe: the meal is over (or the guest gave up): free the chair, let the reception seat
    // the next guest and walk out.
    void MoveToCafeExit();
    void RemoveHandIK();
    void AddHandIK();
    void SetHandIK(Transform* left, Transform* right);

    // ---- carried goods ----
    void ReceiveItem(Items* newItem);
    bool CanGive() const;
    Items* GiveItem();
    void TackCarryBadInHand();

    // ---- mood icons ----
    void ShowRandomQueueEmoji();
    void ShowRandomInstantEmoji();
    void ShowSelectedInstantEmoji();
    void ShowPermanentEmoji();
    void StopAllEmoji();

    // ---- the visit ----
    void CheckIfTrollyIsPresent();
    // At the trolley's stand point: take hold of it and shop with it.
    void PickUpTrolly();
    // Has hold of a trolley (fetched and picked up), not only one on the way to.
    bool IsPushingTrolly() const;
    void StartMovingToTakeItem();
    void PurchaseItems();
    void StartRepeatingAction();
    void StopCurrentAction();
    void MoveToCasher();
    bool CheckIfCasherIsAvailable();
    void ResetCustomer();
    // Night start: the visit is abandoned and the shopper walks home.
    void OnNightHappned();

    bool isRetrying() const { return retry_.IsRunning(); }
    std::uint64_t visit() const { return visit_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    // Both hands' IK weights at full (on) or none (off).
    void SetHandIKWeights(bool on);
    Routine ReceiveItemsRoutine(Ref<PublicRack> rack);
    Routine RepeatRoutine();
    void PositionItem(Items* item, int index);
    // The carried pose for a good already in the list, seated in slot `index`.
    void HoldItem(Items* item, int index);
    void FreeRegisterPos();
    // The item-taking routine stops: a good still waiting for its hop goes back to its rack.
    void StopTakingItems();
    void WalkHome();
    // Pushes the trolley to a random point of the trolley ground and leaves it there, then
    // walks home; from the desk the bag is taken into the hand first.
    void LeaveTrollyOnGround(bool fromDesk);
    // Lets go of the trolley as the visit ends; one never picked up goes back to an area.
    void ReleaseTrolly();
    // Gives the cafe chair back (order withdrawn, seat free) and pokes the reception.
    void LeaveCafeChair();
    void PlayAnimation(AnimType type, float transition);
    void SetUpperBodyWeight(float weight, float duration);
    Transform* SpawnPoint() const;
    // Wraps a callback so that it runs only while the same visit is under way.
    std::function<void()> Guard(std::function<void()> fn);

    RoutineHandle retry_;
    // A good the rack has let go that has not hopped over yet, and its rack.
    Ref<Items> goodBeforeHop_;
    Ref<PublicRack> goodRack_;
    EventToken moveToCasher_ = 0;
    std::uint64_t visit_ = 0;
    std::uint64_t walk_ = 0;
    bool handIK_ = false;
    // Listening to the night start from the start of a visit until the shopper is pooled.
    void ListenForNight();
    EventToken nightToken_ = 0;
    bool nightSubscribed_ = false;
};
