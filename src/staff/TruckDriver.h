#pragma once
// The delivery truck's driver: a character kept hidden while not delivering. Sent out by its
// truck, it walks its path from the truck past the storage shelves; every shelf whose zone
// (a volume tagged "ItemBatchStacker") it walks into is filled with new goods of the shelf's
// own kind, cloned from the catalogue, one hop after the other for as long as the driver
// stays in the zone. At the end of the path it turns and walks back (serving shelves it
// enters again on the way), and at the truck it hands over to the truck, which hides it.
//
// A shelf that is not active (its rack is still locked) sends the driver back at once, so the
// shelves beyond it wait for a later trip. For that to happen the zone must stay active while
// the shelf is hidden: a zone object holding the shelf as a child. A zone on the shelf itself
// goes away with the shelf and the driver simply walks past.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "items/Items.h"
#include "items/StoreRack.h"
#include "player/AnimationController.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "spline/SplineFollower.h"
#include "spline/SplinePath.h"
#include "tween/Tween.h"
#include "util/Event.h"

class Collider;
class TruckController;

class TruckDriver : public Component {
public:
    // The hop of one new good into its shelf slot.
    static constexpr float kHopTime = 0.3f;
    static constexpr float kHopPower = 1.5f;
    static constexpr int kHopJumps = 1;
    static constexpr float kHopTurnDegrees = 360.0f;

    // Editor values.
    Ref<SplinePath> storageSpline;  // from the truck (beginning) past the shelves (end)
    Ref<SplineFollower> follower;   // empty: the follower on this object, taken when first enabled
    float speed = 3.0f;
    Ref<AnimationController> animationController;  // empty: the one among the children

    // Subscriptions on `follower`; 0 when none.
    EventToken OnReachedEnd = 0;
    EventToken OnReachedStrat = 0;

    // Run-time state.
    bool bIsGivingItem = false;  // from being sent out until back at the truck
    Ref<TruckController> controller;
    Ref<GameObject> _itemsPre;  // catalogue template of the goods being delivered
    Ref<StoreRack> currentInteractingStacker;

    // Sends the driver out along its path for `truck`.
    void StartGiveingItem(TruckController* truck);
    // Puts the follower at the beginning of `path` walking forwards and calls `handler` at
    // its end. Without a follower nothing happens.
    void StartFollow(SplinePath* path, std::function<void()> handler);
    // Turns round and walks back to the truck.
    void MoveToStartPoint();
    void OnReachStratPoint();
    // Starts filling `rack` unless it is full or a fill already belongs to this visit.
    void HandleItemsGive(StoreRack* rack);
    void SetEndAction(std::function<void()> handler);
    void SetStratAction(std::function<void()> handler);
    void RemoveActions();

    // The shelf a zone stands for: the shelf the collider belongs to, or, for a zone object
    // that is no stack itself, the shelf among its children (hidden ones included).
    static StoreRack* StorageRackOf(Collider* other);

    bool isGiving() const { return giveRoutine_.IsRunning(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    Routine GiveItemsRoutine(Ref<StoreRack> rack);
    // The hop of `item` into `slot`; seats it there when it lands.
    Tween AnimateItemJump(Items* item, Transform* slot);
    // True the first time a misconfigured object is met, so each is reported once.
    bool FirstReport(const Object* about);

    RoutineHandle giveRoutine_;
    // Set while a fill belongs to the current visit, even after it ended by itself, so that a
    // visit fills at most once; cleared when the driver leaves the zone.
    bool giveRoutineHeld_ = false;
    Ref<StoreRack> givingTo_;  // the shelf the running fill fills
    bool lookedUp_ = false;
    bool warnedCannotWalk_ = false;
    std::vector<std::uint64_t> warned_;  // objects already reported as misconfigured
};
