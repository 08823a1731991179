/*
 * Drives a waiter through a chain of steps in which a walk or a routine ends by calling the next
 * one: counter, loading, chair, delivery. The job is the pair giver and receiver; TryTakeJob fills
 * both, and FindWork does nothing while either is set. A delivery that cannot go ahead passes
 * through IfWorkerHaveExtraItems, and jobs end in DestroyAllItems, which empties the hand,
 * releases the pair and calls FindWork again. With no job to take, the waiter holds a waiting
 * position by index and WaitingForWork polls for the next one.
 */
#include "cafe/CafeWaiter.h"

#include "cafe/CafeChair.h"
#include "cafe/CafeManager.h"
#include "core/GameManager.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemBatchStacker.h"
#include "items/Items.h"
#include "log/Log.h"
#include "night/NightManager.h"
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

REGISTER_COMPONENT(CafeWaiter, 0, [](auto& t) {
    t.Field("batchHandler", &CafeWaiter::batchHandler);
    t.Field("npcModeler", &CafeWaiter::npcModeler);
    t.Field("zParticle", &CafeWaiter::zParticle);
    // Fields tagged kRuntime are filled in by the code below, not by the scene.
    t.Field("animationController", &CafeWaiter::animationController, kRuntime);
    t.Field("manager", &CafeWaiter::manager, kRuntime);
    t.Field("giver", &CafeWaiter::giver, kRuntime);
    t.Field("receiver", &CafeWaiter::receiver, kRuntime);
    t.Operation("FindWork", &CafeWaiter::FindWork);
});

// ---- properties ----------------------------------------------------------------------------

float CafeWaiter::moveSpeed() const { return StaffParts::MoveSpeed(StaffParts::Mover(*this, npcModeler.Get())); }

void CafeWaiter::moveSpeed(float value) { StaffParts::SetMoveSpeed(StaffParts::Mover(*this, npcModeler.Get()), value); }

int CafeWaiter::maxCapacity() const { return StaffParts::Capacity(StaffParts::Hand(*this, batchHandler.Get())); }

void CafeWaiter::maxCapacity(int value) { StaffParts::SetCapacity(StaffParts::Hand(*this, batchHandler.Get()), value); }

// The held position is stored as an index into the cafe's list and looked up again on each call;
// -1 stands for none.
RegisterPos* CafeWaiter::registerPos() const {
    CafeManager* cafe = manager.Get();
    return cafe ? cafe->WattingPos(waitingIndex_) : nullptr;
}

int CafeWaiter::carriedCount() const { return StaffParts::Carried(batchHandler.Get()); }

bool CafeWaiter::CanCarryMore() const { return StaffParts::CanCarryMore(batchHandler.Get()); }

bool CafeWaiter::IsNightActive() { return NightManager::isNightActive; }

// ---- life cycle ----------------------------------------------------------------------------

void CafeWaiter::OnEnable() {
    // References set in the editor win; the lookup fills in only empty ones.
    if (!npcModeler) npcModeler.Reset(GetComponent<NPCMovement>());
    if (!batchHandler) batchHandler.Reset(GetComponentInChildren<ItemBatchHandler>(true));
    animationController.Reset(GetComponentInChildren<AnimationController>(true));
    // A non-zero token means already subscribed, so enabling twice adds one handler. The handler
    // holds a Ref, so it does nothing once the waiter is gone.
    if (!nightEndToken_) {
        Ref<CafeWaiter> self(this);
        nightEndToken_ = NightManager::OnNightEnd.Add([self] {
            if (self) self->OnNightEnd();
        });
    }
    // The rest runs once in the waiter's life; a later enable only renews the lookups and the
    // subscription. FindWork comes last because it needs the manager and the initialised mover.
    if (firstEnableDone_) return;
    firstEnableDone_ = true;
    if (GameManager* hub = GameManager::Instance.Get()) manager.Reset(hub->cafeManager());
    if (!manager) Log::Error("Waiter {0} found no CafeManager; it has no orders to serve.", transform()->Path());
    if (NPCMovement* mover = npcModeler.Get()) mover->Init();
    FindWork();
}

void CafeWaiter::OnDisable() {
    if (nightEndToken_) NightManager::OnNightEnd.Remove(nightEndToken_);
    // Zero lets the next OnEnable subscribe again.
    nightEndToken_ = 0;
}

void CafeWaiter::OnDestroy() {
    // A waiter that goes away gives back what it holds, so no counter, chair or waiting
    // position stays locked by nobody.
    ReleaseJob();
    ReleaseWaitingPos();
}

// ---- jobs ----------------------------------------------------------------------------------

bool CafeWaiter::TryTakeJob() {
    CafeManager* cafe = manager.Get();
    if (!cafe) return false;
    // The match goes into locals first, so a failed search leaves giver and receiver as they were.
    ItemBatchStacker* g = nullptr;
    CafeChair* r = nullptr;
    if (!cafe->FindWorkByReceiverNeeds(g, r)) return false;
    giver = g;
    receiver = r;
    return true;
}

void CafeWaiter::FindWork() {
    // A job under way is finished first; taking a second one would leave the first one's
    // counter and chair locked.
    if (giver || receiver) return;
    if (!IsNightActive()) {
        CafeManager* cafe = manager.Get();
        Log::Info("Starting FindWorkByReceiverNeeds. CafeCookingMachines count: {0}",
                  cafe ? static_cast<int>(cafe->CafeCookingMachines.size()) : 0);
        if (TryTakeJob()) {
            MoveToRackWork();
            return;
        }
    }
    MoveToWaitingList();
}

void CafeWaiter::MoveToRackWork() {
    // The search must stop before the walk, or it would keep polling during the job. The waiting
    // position is given up at the same time, so another waiter can have it.
    StopWaitingForWork();
    ReleaseWaitingPos();
    // If one half of the pair has gone, the other half is still reserved; it is released before
    // looking again, since FindWork returns while either is set.
    if (!giver || !receiver) {
        Log::Warning("Giver or Receiver is null in MoveToRackWork");
        ReleaseJob();
        FindWork();
        return;
    }
    WalkTo(giver->registerPos.transform.Get(), &CafeWaiter::CollectItems);
}

void CafeWaiter::CollectItems() {
    // Conditions may have changed during the walk: with a full hand or an empty counter there is
    // nothing to load, and what is already carried decides how the job goes on.
    if (!CanCarryMore() || !giver || !giver->CanGive()) {
        IfWorkerHaveExtraItems();
        return;
    }
    transferRoutine.Stop();
    transferRoutine = StartRoutine(CollectItemsRoutine(giver));
}

// Loads one dish per pass and waits for its hop to land before testing again. With room for three
// and two dishes on the counter, it makes two passes 0.1 s apart, then waits 1 s and walks to the
// chair.
Routine CafeWaiter::CollectItemsRoutine(Ref<ItemBatchStacker> from) {
    for (;;) {
        ItemBatchHandler* hand = batchHandler.Get();
        Items* item = nullptr;
        // Tested again on each pass, because the counter may have been emptied or removed during
        // the pause.
        if (hand && CanCarryMore() && from && from->CanGive()) item = from->GiveItemOfType(from->itemType);
        if (!item) {
            // Nothing could be taken this time. While the chair is still there the walk goes
            // ahead, since earlier passes may have loaded dishes and DeliverItems checks the hand
            // anyway.
            if (receiver && receiver->registerPos.transform) {
                co_await Seconds(kAfterLoading);
                WalkToChair();
            } else {
                // The handle is dropped first because the next call can reach DestroyAllItems,
                // which stops transferRoutine, and that would be this very routine.
                transferRoutine = RoutineHandle();
                IfWorkerHaveExtraItems();
            }
            co_return;
        }
        item->gameObject()->SetActive(true);
        // The count before the dish is received is the index of the slot it will fill: with two
        // dishes carried, itemSlots[2]. Reading it after ReceiveItem would risk pointing one slot
        // too far.
        Transform* slot = hand->itemStackerSetting.itemSlots[static_cast<std::size_t>(hand->itemCount())].Get();
        // The start of the hop, read while the dish is still where the counter left it.
        const glm::vec3 at = item->transform()->position();
        hand->ReceiveItem(item);
        co_await StaffParts::HopInto(item, at, slot);
        if (CanCarryMore() && from && from->CanGive()) {
            co_await Seconds(kStepPause);
            continue;
        }
        co_await Seconds(kAfterLoading);
        UpdateAnims();
        WalkToChair();
        co_return;
    }
}

// Runs as the last step of the loading routine, so the handle is cleared here too; a later
// DestroyAllItems then has no loading to stop.
void CafeWaiter::WalkToChair() {
    transferRoutine = RoutineHandle();
    CafeChair* chair = receiver.Get();
    if (!chair || !chair->registerPos.transform) {
        IfWorkerHaveExtraItems();
        return;
    }
    WalkTo(chair->registerPos.transform.Get(), &CafeWaiter::DeliverItems);
}

void CafeWaiter::DeliverItems() {
    CafeChair* chair = receiver.Get();
    ItemBatchHandler* hand = batchHandler.Get();
    Items* dish = nullptr;
    // The chair may have been served by someone else during the walk, so its flag is tested before
    // a dish leaves the hand. A dish of another type does not count either.
    if (chair && hand && !chair->isFoodAllreadyGot && chair->itemDetails)
        dish = hand->GiveItemOfType(chair->itemDetails->itemType);
    if (!dish) {
        IfWorkerHaveExtraItems();
        return;
    }
    // Marked as served before the meal starts, so the check above turns away a second delivery.
    chair->isFoodAllreadyGot = true;
    chair->StopWatting();
    dish->gameObject()->SetActive(true);
    // The dish hops onto the table on its own; the meal starts at once.
    StartRoutine(GameManager::AnimateItemJump(Ref<Transform>(dish->transform()), chair->foodPos));
    chair->StartEating();
    UpdateAnims();
    // One dish per job: this discards the rest, frees counter and chair, and looks for new work.
    DestroyAllItems();
}

// The fallback when the planned delivery is off. Carried dishes are offered to another chair that
// wants the type of the bottom one; with an empty hand or no such chair, the job ends. The counter
// stays reserved during a re-route, until ReleaseJob runs.
void CafeWaiter::IfWorkerHaveExtraItems() {
    ItemBatchHandler* hand = batchHandler.Get();
    if (hand && hand->itemStackerSetting.CanGive()) {
        if (CafeChair* chair = receiver.Get()) chair->registerPos.bIsOccupied = false;
        receiver = nullptr;
        Items* bottom = hand->itemStackerSetting.currentItems.front().Get();
        CafeManager* cafe = manager.Get();
        CafeChair* next = bottom && cafe ? cafe->GetItemTakerPublicRack(bottom->itemType) : nullptr;
        if (!next) {
            DestroyAllItems();
            return;
        }
        receiver = next;
        // Reserved before the walk, so the chair is already taken while the waiter is on its way.
        next->registerPos.bIsOccupied = true;
        // The re-routed chair is served now: it leaves the open orders like a matched one.
        cafe->RemoveOrderChair(next);
        WalkTo(next->registerPos.transform.Get(), &CafeWaiter::DeliverItems);
        return;
    }
    if (CafeChair* chair = receiver.Get()) chair->registerPos.bIsOccupied = false;
    DestroyAllItems();
}

void CafeWaiter::DestroyAllItems() {
    // The field is emptied before the stop, so it no longer names a routine that is being ended.
    RoutineHandle transfer = transferRoutine;
    transferRoutine = RoutineHandle();
    transfer.Stop();
    if (ItemBatchHandler* hand = batchHandler.Get()) {
        while (hand->itemStackerSetting.CanGive()) {
            Items* item = hand->GiveItem();
            if (item) Destroy(item->gameObject());
        }
    }
    UpdateAnims();
    // Release must come before FindWork, which returns at once while giver or receiver is set.
    ReleaseJob();
    FindWork();
}

// Positions are unlocked while the references still lead to them, then both are cleared. With no
// job held this changes nothing, so it can be called again.
void CafeWaiter::ReleaseJob() {
    if (CafeChair* chair = receiver.Get()) chair->registerPos.bIsOccupied = false;
    if (ItemBatchStacker* counter = giver.Get()) counter->registerPos.bIsOccupied = false;
    receiver = nullptr;
    giver = nullptr;
}

void CafeWaiter::ReleaseWaitingPos() {
    // The index is still needed to find the position, so the flag is cleared before the index.
    if (RegisterPos* pos = registerPos()) pos->bIsOccupied = false;
    waitingIndex_ = -1;
}

// ---- waiting -------------------------------------------------------------------------------

void CafeWaiter::MoveToWaitingList() {
    if (registerPos()) {
        // Already holding a waiting position: keep it and keep looking from there.
        StartWaitingForWork();
        return;
    }
    CafeManager* cafe = manager.Get();
    RegisterPos* pos = cafe ? cafe->GetRandomWattingListPos() : nullptr;
    if (!pos) {
        Log::Warning("No waiting position available");
        return;
    }
    // Claimed at the start of the walk, not on arrival. The index is the distance from the start
    // of the list, so the third entry gives 2; pos must therefore point into that list.
    pos->bIsOccupied = true;
    waitingIndex_ = static_cast<int>(pos - cafe->wattingListPositions.data());
    WalkTo(pos->transform.Get(), &CafeWaiter::OnArriveAtWaitingPos);
}

void CafeWaiter::OnArriveAtWaitingPos() {
    // Only the sleeping pose depends on the night; the search starts either way and holds itself
    // back until morning.
    if (IsNightActive()) OnNightHappned();
    StartWaitingForWork();
}

void CafeWaiter::StartWaitingForWork() {
    // Keeps a single search running however often this is called.
    if (waitingRoutine.IsRunning()) return;
    waitingRoutine = StartRoutine(WaitingForWork());
}

void CafeWaiter::StopWaitingForWork() {
    RoutineHandle waiting = waitingRoutine;
    waitingRoutine = RoutineHandle();
    waiting.Stop();
}

// Waits a random time, then for the end of the night, and only then looks. If a look falls due at
// night it is held and made once the night is over.
Routine CafeWaiter::WaitingForWork() {
    for (;;) {
        co_await Seconds(Random::Range(kMinSearchWait, kMaxSearchWait));
        co_await Until([] { return !IsNightActive(); });
        if (!giver && !receiver && TryTakeJob()) {
            // Cleared first because MoveToRackWork stops waitingRoutine, which is the routine
            // making this call.
            waitingRoutine = RoutineHandle();
            MoveToRackWork();
            co_return;
        }
    }
}

void CafeWaiter::OnNightHappned() {
    if (ParticleSystem* z = zParticle.Get()) z->Play();
    if (AnimationController* anim = animationController.Get()) anim->PlayAnimation(AnimType::Stand_Sleep, kTransition);
}

void CafeWaiter::OnNightEnd() {
    if (ParticleSystem* z = zParticle.Get()) z->Stop();
    // A waiter still on a job keeps its current animation; only one without work is put back to
    // idle.
    if (!giver && !receiver)
        if (AnimationController* anim = animationController.Get()) anim->PlayAnimation(AnimType::Idle, kTransition);
}

// ---- the rest ------------------------------------------------------------------------------

void CafeWaiter::UpdateAnims() {
    AnimationController* anim = animationController.Get();
    if (!anim) return;
    // An empty hand fades the upper body layer out, handing the arms back to the base animation.
    if (carriedCount() == 0) {
        anim->SetLayerWeight(AnimLayerState::UpperBody, 0.0f, kCarryFadeTime);
        return;
    }
    anim->SetLayerWeight(AnimLayerState::UpperBody, 1.0f, kCarryFadeTime);
    anim->PlayAnimation(AnimType::Carry, kTransition);
}

// Links the steps: onArrival is the member to call when the walk ends. The Ref drops the call if
// the waiter is destroyed on the way. A missing or disabled mover is reported once per waiter, and
// then onArrival is not called.
void CafeWaiter::WalkTo(Transform* target, void (CafeWaiter::*onArrival)()) {
    NPCMovement* mover = npcModeler.Get();
    if (!mover || !mover->enabled()) {
        if (!reportedNoMover_) {
            reportedNoMover_ = true;
            Log::Error("Waiter {0} has no NPCMovement; it cannot walk to its work.", transform()->Path());
        }
        return;
    }
    Ref<CafeWaiter> self(this);
    mover->MoveToTarget(target, [self, onArrival] {
        if (CafeWaiter* w = self.Get()) (w->*onArrival)();
    });
}
