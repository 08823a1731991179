/*
 * Runs a cook as a chain of short jobs, each tied to one claimed machine. TryClaimWork marks a
 * machine occupied and picks the first step; from there each walk's arrival starts the next step,
 * and routines move items one at a time between stock, hands, cooking slots and counter. Jobs
 * normally end in ResetCookingMachine, which frees the machine and looks for work again. With
 * nothing to do, the cook walks to a waiting position and retries at random intervals. The
 * bIsOccupied flags on machines, slots and waiting positions are what keeps several cooks apart,
 * so each claim needs its release.
 */
#include "cafe/CafeChef.h"

#include <algorithm>
#include <vector>

#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeManager.h"
#include "cafe/PlacementData.h"
#include "core/GameManager.h"
#include "items/ItemAutoRefillStacker.h"
#include "items/ItemBatchHandler.h"
#include "items/Items.h"
#include "items/StoreRack.h"
#include "log/Log.h"
#include "player/AnimLayerState.h"
#include "player/AnimType.h"
#include "player/AnimationController.h"
#include "render/ParticleSystem.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/NPCMovement.h"
#include "staff/StaffParts.h"
#include "util/Random.h"

// The kRuntime fields are filled in by this class: OnEnable finds the animation controller and the
// manager, and claiming work sets the machine.
REGISTER_COMPONENT(CafeChef, 0, [](auto& t) {
    t.Field("batchHandler", &CafeChef::batchHandler);
    t.Field("npcModeler", &CafeChef::npcModeler);
    t.Field("upgradeParticle", &CafeChef::upgradeParticle);
    t.Field("animationController", &CafeChef::animationController, kRuntime);
    t.Field("manager", &CafeChef::manager, kRuntime);
    t.Field("cookingMachine", &CafeChef::cookingMachine, kRuntime);
    t.Operation("FindWork", &CafeChef::FindWork);
    t.Operation("StopWorking", &CafeChef::StopWorking);
});

namespace {

// Looks at the first child only and gives null for a missing or empty place, so callers must test
// the result.
Items* DishAt(Transform* place) {
    if (!place || place->childCount() == 0) return nullptr;
    return place->children().front()->gameObject()->GetComponent<Items>();
}

// Turns a slot pointer into an index that can be kept across a wait and used to look the slot up
// again; -1 when the slot is not one of this machine's.
int IndexOf(CafeCookingMachine* machine, const PlacementData* slot) {
    for (std::size_t i = 0; i < machine->placementDatas.size(); ++i)
        if (&machine->placementDatas[i] == slot) return static_cast<int>(i);
    return -1;
}

}  // namespace

// ---- properties ----------------------------------------------------------------------------

float CafeChef::moveSpeed() const { return StaffParts::MoveSpeed(StaffParts::Mover(*this, npcModeler.Get())); }

void CafeChef::moveSpeed(float value) { StaffParts::SetMoveSpeed(StaffParts::Mover(*this, npcModeler.Get()), value); }

int CafeChef::maxCapacity() const { return StaffParts::Capacity(StaffParts::Hand(*this, batchHandler.Get())); }

void CafeChef::maxCapacity(int value) { StaffParts::SetCapacity(StaffParts::Hand(*this, batchHandler.Get()), value); }

// The position is held as an index and looked up on each call. MoveToWaitingList takes a null
// result to mean that the chef holds none.
RegisterPos* CafeChef::registerPos() const {
    CafeManager* cafe = manager.Get();
    return cafe ? cafe->WattingPos(waitingIndex_) : nullptr;
}

int CafeChef::carriedCount() const { return StaffParts::Carried(batchHandler.Get()); }

bool CafeChef::CanCarryMore() const { return StaffParts::CanCarryMore(batchHandler.Get()); }

// ---- life cycle ----------------------------------------------------------------------------

void CafeChef::OnEnable() {
    // References set in the editor are kept; only empty ones are searched for. The animation
    // controller is looked up again on each enable.
    if (!npcModeler) npcModeler.Reset(GetComponent<NPCMovement>());
    if (!batchHandler) batchHandler.Reset(GetComponentInChildren<ItemBatchHandler>(true));
    animationController.Reset(GetComponentInChildren<AnimationController>(true));
    // The rest runs on the first enable only, so switching the chef off and on does not send it
    // after a second job.
    if (firstEnableDone_) return;
    firstEnableDone_ = true;
    if (GameManager* hub = GameManager::Instance.Get()) manager.Reset(hub->cafeManager());
    if (CafeManager* cafe = manager.Get()) {
        // The manager's list may already hold this chef, and a second entry would make it count
        // twice.
        const bool listed = std::any_of(cafe->cafeChefs.begin(), cafe->cafeChefs.end(),
                                        [this](const Ref<Component>& c) { return c.Get() == this; });
        if (!listed) cafe->cafeChefs.emplace_back(this);
    } else {
        Log::Error("Chef {0} found no CafeManager; it has no machines to run.", transform()->Path());
    }
    // The mover is set up before FindWork, which may send the chef walking within the same call.
    if (NPCMovement* mover = npcModeler.Get()) mover->Init();
    FindWork();
}

void CafeChef::OnDestroy() {
    // A chef that goes away gives back what it holds, so no machine or waiting position stays
    // locked by nobody.
    ReleaseMachine();
    ReleaseWaitingPos();
}

// ---- machines ------------------------------------------------------------------------------

CafeCookingMachine* CafeChef::GetCookingMachine() {
    // Picks at random among unlocked, active machines whose counter has room. It does not look at
    // whether a machine is occupied; TryClaimWork tests that afterwards and gives up this try if
    // another chef has it.
    CafeManager* cafe = manager.Get();
    if (!cafe) return nullptr;
    std::vector<CafeCookingMachine*> eligible;
    for (const auto& ref : cafe->CafeCookingMachines) {
        CafeCookingMachine* machine = ref.Get();
        if (!machine || !machine->gameObject()->activeInHierarchy() || !machine->bIsUnlocked) continue;
        StoreRack* counter = machine->itemReciverStacker.Get();
        // A machine whose counter is full or missing is passed over, as its dishes would have
        // nowhere to go.
        if (!counter || !counter->CanReceive()) continue;
        eligible.push_back(machine);
    }
    if (eligible.empty()) return nullptr;
    // The upper bound has to be exclusive: with three eligible machines the call is Range(0, 3)
    // and the index is 0, 1 or 2.
    CafeCookingMachine* pick = eligible[static_cast<std::size_t>(Random::Range(0, static_cast<int>(eligible.size())))];
    cookingMachine = pick;
    return pick;
}

void CafeChef::FindWork() {
    // The tutorial may call this on a chef at work: a machine it already holds is finished
    // first, since taking a second one would leave the first one locked.
    if (cookingMachine && cookingMachine->registerPos.bIsOccupied) return;
    // A waiting loop left running could claim another machine after this call has claimed one.
    waitingRoutine.Stop();
    waitingRoutine = RoutineHandle();
    if (TryClaimWork()) return;
    MoveToWaitingList();
}

namespace {

// ItemType::None matches nothing, so a machine with no type set does not attract a chef whose
// items have none either.
bool Carries(const ItemBatchHandler* hand, ItemType type) {
    if (!hand || type == ItemType::None) return false;
    for (const auto& item : hand->itemStackerSetting.currentItems)
        if (item && item->itemType == type) return true;
    return false;
}

bool Workable(const CafeCookingMachine* machine) {
    return machine && machine->gameObject()->activeInHierarchy() && machine->bIsUnlocked &&
           !machine->registerPos.bIsOccupied;
}

}  // namespace

// Returns true once a machine has been claimed, even if the step chosen below finds nothing to do
// and releases it again. On false the chef keeps any waiting position it holds.
bool CafeChef::TryClaimWork() {
    CafeManager* cafe = manager.Get();
    if (!cafe) return false;
    ItemBatchHandler* hand = batchHandler.Get();
    // What the chef already carries goes first: dishes to a counter with room, raw items to
    // a machine with a free slot. Otherwise a load kept from an earlier job would ride along
    // for ever and, once it fills the hands, stop the chef taking anything else.
    CafeCookingMachine* machine = nullptr;
    bool dishes = false;
    for (const auto& ref : cafe->CafeCookingMachines) {
        CafeCookingMachine* m = ref.Get();
        if (!Workable(m)) continue;
        StoreRack* counter = m->itemReciverStacker.Get();
        // Dishes win over raw items: a match here replaces a machine remembered by the raw-item
        // test below and ends the search. If machine 0 could take the raw items and machine 2's
        // counter the dishes, the chef goes to machine 2.
        if (counter && counter->CanReceive() && Carries(hand, m->itemDetails.itemType)) {
            machine = m;
            dishes = true;
            break;
        }
        // Keeps the first machine that fits and searches on, because a later one may still have a
        // counter for the dishes.
        if (!machine && m->CanReceive() && Carries(hand, m->itemType)) machine = m;
    }
    if (!machine) {
        if (carriedCount() > 0 && !CanCarryMore()) return false;  // full, with nowhere to put it: wait
        machine = GetCookingMachine();
        if (!Workable(machine)) {
            // GetCookingMachine has already stored its pick. Keeping it would let a later
            // ReleaseMachine unlock a machine that another chef is using.
            cookingMachine = nullptr;
            return false;
        }
    }
    cookingMachine = machine;
    // Set in the same call that found the machine free, with no wait in between, so two chefs
    // cannot both claim it. The waiting position is given up only after that.
    machine->registerPos.bIsOccupied = true;
    ReleaseWaitingPos();
    // Raw items in hand are fed in before cooked dishes are taken out, and new raw items are
    // fetched only when neither applies.
    if (dishes)
        CarryDishesToCounter();
    else if (Carries(hand, machine->itemType) && machine->CanReceive())
        WalkToMachine();
    else if (machine->CanGive())
        MoveToTakeCookedItems();
    else
        MoveTakeItemFromResever();
    return true;
}

// Walks to the raw stock if the machine has a free slot, takes out cooked dishes if it is full but
// has some ready, and otherwise gives the machine back.
void CafeChef::MoveTakeItemFromResever() {
    CafeCookingMachine* machine = cookingMachine.Get();
    if (!machine) {
        ResetCookingMachine();
        return;
    }
    if (machine->CanReceive()) {
        Log::Info("Cooking machine can receive items");
        ItemAutoRefillStacker* stock = machine->itemGiverStacker.Get();
        if (!stock) {
            Log::Warning("Cooking machine {0} has no raw stock.", machine->name());
            if (machine->CanGive()) {
                MoveToTakeCookedItems();
            } else {
                ReleaseMachine();
                MoveToWaitingList();
            }
            return;
        }
        WalkTo(stock->registerPos.transform.Get(), &CafeChef::CollectItems);
        return;
    }
    Log::Info("Cooking machine cannot receive items");
    if (machine->CanGive()) {
        MoveToTakeCookedItems();
        return;
    }
    // The chef goes to wait here rather than through ResetCookingMachine, whose FindWork could
    // pick the same machine and come straight back to this point without any time passing.
    ReleaseMachine();
    MoveToWaitingList();
}

void CafeChef::CollectItems() {
    CafeCookingMachine* machine = cookingMachine.Get();
    if (!machine) {
        ResetCookingMachine();
        return;
    }
    if (!CanCarryMore()) {
        // Full on arrival (dishes kept from a full counter): nothing is taken; the chef goes
        // on to the machine, where the job ends for want of raw items to hand in.
        WalkToMachine();
        return;
    }
    // An earlier transfer is stopped first, so that two routines do not move items through the
    // same hands.
    transferRoutine.Stop();
    transferRoutine = StartRoutine(CollectItemsRoutine(machine));
}

// Loads one raw item per turn until the hands are full or the stock has none to give, then walks
// on with whatever it has, even nothing. The machine and its stock are looked up again after each
// wait, since they may have gone meanwhile.
Routine CafeChef::CollectItemsRoutine(Ref<CafeCookingMachine> machine) {
    for (;;) {
        ItemBatchHandler* hand = batchHandler.Get();
        ItemAutoRefillStacker* stock = machine ? machine->itemGiverStacker.Get() : nullptr;
        Items* item = nullptr;
        if (hand && CanCarryMore() && stock && stock->CanGive()) item = stock->GiveItemOfType(stock->itemType);
        if (!item) {
            co_await Seconds(kAfterLoading);
            WalkToMachine();
            co_return;
        }
        item->gameObject()->SetActive(true);
        // The count before receiving is the index of the next free slot: with 2 items in hand this
        // one goes to itemSlots[2]. Read after ReceiveItem, it would point one slot too far.
        Transform* slot = hand->itemStackerSetting.itemSlots[static_cast<std::size_t>(hand->itemCount())].Get();
        // Noted before ReceiveItem, which seats the item in the hand; the hop needs the place it
        // came from.
        const glm::vec3 from = item->transform()->position();
        hand->ReceiveItem(item);
        co_await StaffParts::HopInto(item, from, slot);
        UpdateAnims();
        stock = machine ? machine->itemGiverStacker.Get() : nullptr;
        if (CanCarryMore() && stock && stock->CanGive()) {
            co_await Seconds(kStepPause);
            continue;
        }
        UpdateAnims();
        co_await Seconds(kAfterLoading);
        WalkToMachine();
        co_return;
    }
}

void CafeChef::WalkToMachine() {
    CafeCookingMachine* machine = cookingMachine.Get();
    if (!machine) {
        ResetCookingMachine();
        return;
    }
    WalkTo(machine->registerPos.transform.Get(), &CafeChef::DeliverItems);
}

void CafeChef::DeliverItems() {
    CafeCookingMachine* machine = cookingMachine.Get();
    if (!machine) {
        ResetCookingMachine();
        return;
    }
    // The raw stock is topped up on each arrival at the machine, also when the chef came with a
    // load from an earlier job.
    if (ItemAutoRefillStacker* stock = machine->itemGiverStacker.Get()) stock->FillAllEmptySlots();
    if (carriedCount() > 0 && machine->CanReceive()) {
        transferRoutine.Stop();
        transferRoutine = StartRoutine(FeedMachineRoutine(machine));
        return;
    }
    ResetCookingMachine();
}

// Puts one raw item per turn into a free cooking slot and starts it cooking, until the hands, the
// matching items or the slots run out. Each way out goes through ResetCookingMachine, so the
// machine is released.
Routine CafeChef::FeedMachineRoutine(Ref<CafeCookingMachine> machine) {
    for (;;) {
        ItemBatchHandler* hand = batchHandler.Get();
        if (!machine || !hand) {
            ResetCookingMachine();
            co_return;
        }
        // Nothing of the machine's kind in hand (dishes kept from a full counter, raw items
        // for the other machine) or no free slot: the job on this machine ends here.
        PlacementData* free = machine->GetAvliableCookingSlot();
        // The hand is asked only when a slot is free, so no item leaves it without a place to go.
        Items* item = free ? hand->GiveItemOfType(machine->itemType) : nullptr;
        if (!item) {
            ResetCookingMachine();
            co_return;
        }
        const int index = IndexOf(machine.Get(), free);
        // The slot is reserved before the hop, in the same call that found it free.
        free->registerPos.bIsOccupied = true;
        Ref<Transform> place = free->registerPos.transform;
        Ref<Items> itemRef(item);
        UpdateAnims();
        co_await GameManager::AnimateItemJump(Ref<Transform>(item->transform()), place);
        if (!machine) {
            ResetCookingMachine();
            co_return;
        }
        // Looked up again by index after the hop instead of using the pointer taken before it.
        PlacementData& slot = machine->placementDatas[static_cast<std::size_t>(index)];
        if (itemRef && place) {
            Ref<CafeCookingMachine> owner = machine;
            slot.StratCooking([owner](PlacementData& s) {
                if (owner) owner->Cooking(s);
            });
        } else {
            slot.registerPos.bIsOccupied = false;  // the item never arrived: the slot stays free
        }
        if (carriedCount() > 0 && machine->CanReceive()) {
            co_await Seconds(kStepPause);
            continue;
        }
        ResetCookingMachine();
        co_return;
    }
}

// Cooked dishes are taken from the same standing place where raw items are handed in.
void CafeChef::MoveToTakeCookedItems() {
    CafeCookingMachine* machine = cookingMachine.Get();
    if (!machine) {
        ResetCookingMachine();
        return;
    }
    WalkTo(machine->registerPos.transform.Get(), &CafeChef::StartTakingItem);
}

void CafeChef::StartTakingItem() {
    CafeCookingMachine* machine = cookingMachine.Get();
    if (!machine) {
        ResetCookingMachine();
        return;
    }
    transferRoutine.Stop();
    Log::Info("StartTakingItem : {0}", gameObject()->name());
    transferRoutine = StartRoutine(TakeCookedItemsRoutine(machine));
}

// Takes cooked dishes one at a time while the hands and the counter have room, then carries them
// over. If the first test already fails, the chef still goes to the counter with what it holds.
Routine CafeChef::TakeCookedItemsRoutine(Ref<CafeCookingMachine> machine) {
    for (;;) {
        ItemBatchHandler* hand = batchHandler.Get();
        if (!machine || !hand) {
            ResetCookingMachine();
            co_return;
        }
        if (machine->CanGive() && CanCarryMore() && CounterWantsMore(machine.Get())) {
            PlacementData* cooked = machine->GetAvliableCookedItem();
            Items* dish = cooked ? DishAt(cooked->registerPos.transform.Get()) : nullptr;
            if (!dish) {
                ResetCookingMachine();
                co_return;
            }
            // Carried (listed and seated) and out of the cooking slot at once, then the hop: a
            // chef re-tasked mid-hop still holds the dish it was seen to take.
            const glm::vec3 from = dish->transform()->position();
            hand->ReceiveItem(dish);
            // Both flags are cleared before the hop, so the slot can be filled again while the
            // dish is still in the air.
            cooked->bIsCooked = false;
            cooked->registerPos.bIsOccupied = false;
            UpdateAnims();
            co_await StaffParts::HopInto(dish, from, dish->transform()->parent());
            if (!machine) {
                ResetCookingMachine();
                co_return;
            }
        }
        if (CanCarryMore() && machine->CanGive() && CounterWantsMore(machine.Get())) {
            co_await Seconds(kTakeOutPause);
            continue;
        }
        CarryDishesToCounter();
        co_return;
    }
}

bool CafeChef::CounterWantsMore(const CafeCookingMachine* machine) const {
    // Dishes are taken out only as far as the counter has room for them: a dish the counter
    // cannot take would stay in the chef's hands and, with the hands full, stop it cooking
    // anything else.
    const StoreRack* counter = machine ? machine->itemReciverStacker.Get() : nullptr;
    // Example: a counter with maxCapacity 6 holding 4 has room for 2, so a chef carrying 1 of its
    // dishes may take another and one carrying 2 may not. Items of other types in the hands are
    // not counted.
    if (!counter) return false;
    const int room = counter->maxCapacity - static_cast<int>(counter->currentItems.size());
    int carried = 0;
    if (const ItemBatchHandler* hand = batchHandler.Get())
        for (const auto& item : hand->itemStackerSetting.currentItems)
            if (item && item->itemType == machine->itemDetails.itemType) ++carried;
    return carried < room;
}

void CafeChef::CarryDishesToCounter() {
    CafeCookingMachine* machine = cookingMachine.Get();
    StoreRack* counter = machine ? machine->itemReciverStacker.Get() : nullptr;
    if (!counter) {
        ResetCookingMachine();
        return;
    }
    // The filler position is preferred; the counter's registerPos serves when none is set.
    Transform* at = counter->ItemFillerPos.transform ? counter->ItemFillerPos.transform.Get()
                                                      : counter->registerPos.transform.Get();
    NPCMovement* mover = npcModeler.Get();
    if (!mover || !mover->enabled()) {
        WalkTo(at, &CafeChef::ResetCookingMachine);  // reports the missing mover once
        return;
    }
    Ref<CafeChef> self(this);
    Ref<CafeCookingMachine> m(machine);
    // This walk has its own callback because the arrival must pass on the machine it was started
    // for, which WalkTo's plain member call cannot do.
    mover->MoveToTarget(at, [self, m] {
        if (!self) return;
        self->counterRoutine.Stop();
        self->counterRoutine = self->StartRoutine(self->GiveToTableItemsRoutine(m));
    });
}

// Hands over one dish per turn, chosen by the counter's own item type, so other items stay in the
// hands. It ends when the counter is full or nothing fits.
Routine CafeChef::GiveToTableItemsRoutine(Ref<CafeCookingMachine> machine) {
    for (;;) {
        ItemBatchHandler* hand = batchHandler.Get();
        StoreRack* counter = machine ? machine->itemReciverStacker.Get() : nullptr;
        Items* item = nullptr;
        Transform* slot = nullptr;
        if (hand && carriedCount() > 0 && counter && counter->CanReceive()) {
            item = hand->GiveItemOfType(counter->itemType);
            if (item) {
                item->gameObject()->SetActive(true);
                slot = counter->GetFirstEmptySlot();
                if (!slot) {
                    Log::Warning("No empty slot available in the receiver.");
                    hand->ReceiveItem(item);  // the dish stays with the chef rather than lost
                    item = nullptr;
                }
            }
        }
        if (!item) {
            ResetCookingMachine();
            co_return;
        }
        const glm::vec3 from = item->transform()->position();
        // The counter lists the dish before the hop, so a room check made during the hop already
        // includes it.
        counter->ReceiveItem(item);
        // The counter seats its k-th dish in its k-th slot; the hop goes there.
        Transform* seat = item->transform()->parent();
        co_await StaffParts::HopInto(item, from, seat ? seat : slot);
        UpdateAnims();
        counter = machine ? machine->itemReciverStacker.Get() : nullptr;
        if (counter && counter->CanReceive() && carriedCount() > 0) {
            co_await Seconds(kStepPause);
            continue;
        }
        ResetCookingMachine();
        co_return;
    }
}

void CafeChef::ResetCookingMachine() {
    // Called from inside the transfer and counter routines too: the handles are dropped, and
    // a routine that ends here returns right after.
    RoutineHandle transfer = transferRoutine;
    RoutineHandle counter = counterRoutine;
    transferRoutine = RoutineHandle();
    counterRoutine = RoutineHandle();
    transfer.Stop();
    counter.Stop();
    // Must come before FindWork, which returns at once while the chef still holds an occupied
    // machine.
    ReleaseMachine();
    UpdateAnims();
    FindWork();
}

// Clears the flag without asking who set it, so cookingMachine may only refer to a machine this
// chef has claimed.
void CafeChef::ReleaseMachine() {
    if (CafeCookingMachine* machine = cookingMachine.Get()) machine->registerPos.bIsOccupied = false;
    cookingMachine = nullptr;
}

// ---- waiting -------------------------------------------------------------------------------

void CafeChef::MoveToWaitingList() {
    CafeManager* cafe = manager.Get();
    if (registerPos()) {
        // Already holding a waiting position: keep it and keep looking from there.
        if (!waitingRoutine.IsRunning()) waitingRoutine = StartRoutine(WaitingForWork());
        return;
    }
    RegisterPos* pos = cafe ? cafe->GetRandomWattingListPos() : nullptr;
    if (!pos) {
        Log::Error("No waiting position available");
        return;
    }
    UpdateAnims();
    // Taken before the walk starts, so another chef is not sent to the same position in the
    // meantime.
    pos->bIsOccupied = true;
    // The distance from the start of the list is the index: the third position gives 2. This
    // relies on pos pointing into that same list.
    waitingIndex_ = static_cast<int>(pos - cafe->wattingListPositions.data());
    Ref<CafeChef> self(this);
    NPCMovement* mover = npcModeler.Get();
    if (!mover || !mover->enabled()) {
        WalkTo(pos->transform.Get(), nullptr);
        return;
    }
    // The search loop starts on arrival, not during the walk, and the running test prevents a
    // second loop.
    mover->MoveToTarget(pos->transform.Get(), [self] {
        if (self && !self->waitingRoutine.IsRunning()) self->waitingRoutine = self->StartRoutine(self->WaitingForWork());
    });
}

// Retries after a random pause each time, so chefs waiting together tend to look at different
// moments. TryClaimWork does not stop this loop, so it has to end itself after a successful claim.
Routine CafeChef::WaitingForWork() {
    for (;;) {
        co_await Seconds(Random::Range(kMinSearchWait, kMaxSearchWait));
        if (!TryClaimWork()) continue;
        waitingRoutine = RoutineHandle();
        co_return;
    }
}

// An index of -1 marks that no position is held, so a repeated call does not free a place another
// chef has since taken.
void CafeChef::ReleaseWaitingPos() {
    if (RegisterPos* pos = registerPos()) pos->bIsOccupied = false;
    waitingIndex_ = -1;
}

// ---- the rest ------------------------------------------------------------------------------

void CafeChef::StopWorking() {
    // Routines are stopped before the hands are emptied; one still running could go on moving an
    // item that is being destroyed.
    StopAllRoutines();
    transferRoutine = RoutineHandle();
    counterRoutine = RoutineHandle();
    waitingRoutine = RoutineHandle();
    if (ItemBatchHandler* hand = batchHandler.Get()) {
        // Carried items are destroyed, not put back. Any waiting position stays reserved, and a
        // later search can go on from it.
        while (hand->itemStackerSetting.CanGive()) {
            Items* item = hand->GiveItem();
            if (item) Destroy(item->gameObject());
        }
    }
    if (CafeCookingMachine* machine = cookingMachine.Get()) {
        machine->registerPos.bIsOccupied = false;
        if (ItemAutoRefillStacker* stock = machine->itemGiverStacker.Get()) stock->registerPos.bIsOccupied = false;
    }
    cookingMachine = nullptr;
    UpdateAnims();
    // A walk not yet begun is stopped as well, since its arrival would start the next step of the
    // abandoned job.
    if (NPCMovement* mover = npcModeler.Get(); mover && (mover->isMoving || mover->hasPendingStart())) mover->StopNpc();
}

// Shows the carry pose on the upper body while anything is in hand and fades it out when the hands
// are empty. It works from the current count, so it has to be called after the load changes.
void CafeChef::UpdateAnims() {
    AnimationController* anim = animationController.Get();
    if (!anim) return;
    if (carriedCount() == 0) {
        anim->SetLayerWeight(AnimLayerState::UpperBody, 0.0f, kCarryFadeTime);
        return;
    }
    anim->SetLayerWeight(AnimLayerState::UpperBody, 1.0f, kCarryFadeTime);
    anim->PlayAnimation(AnimType::Carry, kTransition);
}

// Sends the chef to a target and then calls the given member; null means nothing follows. Without
// a usable mover the error is logged once per chef and onArrival is not called.
void CafeChef::WalkTo(Transform* target, void (CafeChef::*onArrival)()) {
    NPCMovement* mover = npcModeler.Get();
    if (!mover || !mover->enabled()) {
        if (!reportedNoMover_) {
            reportedNoMover_ = true;
            Log::Error("Chef {0} has no NPCMovement; it cannot walk to its work.", transform()->Path());
        }
        return;
    }
    // The chef may be gone by the time the walk ends, so the callback holds a reference it can
    // test instead of a bare this.
    Ref<CafeChef> self(this);
    mover->MoveToTarget(target, [self, onArrival] {
        if (CafeChef* c = self.Get(); c && onArrival) (c->*onArrival)();
    });
}
