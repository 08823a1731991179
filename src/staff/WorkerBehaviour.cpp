/*
 * Runs a worker as a chain of walks and timed routines. A job pairs a giver to collect from with a
 * receiver to fill; each arrival callback starts the next step, from MoveToRackWork through
 * CollectItems and DeliverItems to DestroyAllItems, which ends the job and sends the worker to a
 * waiting position. There FindingWork polls for another job or begins a break that has come due.
 * An empty giver and receiver mark the worker as free, so a job has to end in ReleaseJob before a
 * search can take the next one. Night suspends the search, and its end restarts it through
 * OnBrackEnd.
 */
#include "staff/WorkerBehaviour.h"

#include <memory>

#include "core/GameManager.h"
#include "guidance/ArrowIndicator.h"
#include "guidance/ArrowIndicatorManager.h"
#include "items/Items.h"
#include "items/PublicRack.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "physics/Collider.h"
#include "player/AnimLayerState.h"
#include "player/AnimationController.h"
#include "player/PlayerController.h"
#include "progress/LevelManager.h"
#include "render/ParticleSystem.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "shoppers/NPCMovement.h"
#include "staff/StaffParts.h"
#include "staff/WorkerManager.h"
#include "tween/Tweens.h"
#include "ui/Image.h"
#include "ui/Sprites.h"
#include "util/Random.h"

REGISTER_COMPONENT(WorkerBehaviour, 0, [](auto& t) {
    t.Field("batchHandler", &WorkerBehaviour::batchHandler);
    t.Field("npcModeler", &WorkerBehaviour::npcModeler);
    t.Field("zParticle", &WorkerBehaviour::zParticle);
    t.Field("upgradeParticle", &WorkerBehaviour::upgradeParticle);
    t.Field("filler", &WorkerBehaviour::filler);
    t.Field("iconImageForArrow", &WorkerBehaviour::iconImageForArrow);
    t.Field("minTimeForTakeBrack", &WorkerBehaviour::minTimeForTakeBrack);
    t.Field("maxTimeForTakeBrack", &WorkerBehaviour::maxTimeForTakeBrack);
    t.Field("_transform", &WorkerBehaviour::_transform);
    t.Field("animationController", &WorkerBehaviour::animationController, kRuntime);
    t.Field("bIsOnBrack", &WorkerBehaviour::bIsOnBrack, kRuntime);
    t.Field("manager", &WorkerBehaviour::manager, kRuntime);
    t.Field("giver", &WorkerBehaviour::giver, kRuntime);
    t.Field("receiver", &WorkerBehaviour::receiver, kRuntime);
    t.Operation("FindWork", &WorkerBehaviour::FindWork);
    t.Operation("StopWorking", &WorkerBehaviour::StopWorking);
});

namespace {

// Null while there is no GameManager, so callers test the result and simply go without an arrow.
ArrowIndicatorManager* Arrows() {
    GameManager* hub = GameManager::Instance.Get();
    return hub ? hub->arrowIndicatorManager() : nullptr;
}

AnimationController* PlayerAnimation() {
    GameManager* hub = GameManager::Instance.Get();
    PlayerController* player = hub ? hub->playerController() : nullptr;
    return player ? player->animationController.Get() : nullptr;
}

}  // namespace

// ---- properties ----------------------------------------------------------------------------

float WorkerBehaviour::moveSpeed() const { return StaffParts::MoveSpeed(StaffParts::Mover(*this, npcModeler.Get())); }

void WorkerBehaviour::moveSpeed(float value) { StaffParts::SetMoveSpeed(StaffParts::Mover(*this, npcModeler.Get()), value); }

int WorkerBehaviour::maxCapacity() const { return StaffParts::Capacity(StaffParts::Hand(*this, batchHandler.Get())); }

void WorkerBehaviour::maxCapacity(int value) { StaffParts::SetCapacity(StaffParts::Hand(*this, batchHandler.Get()), value); }

// Resolved from waitingIndex_ on each call instead of being kept as a pointer; null without a
// manager.
RegisterPos* WorkerBehaviour::registerPos() const {
    WorkerManager* m = manager.Get();
    return m ? m->WattingPos(waitingIndex_) : nullptr;
}

int WorkerBehaviour::carriedCount() const { return StaffParts::Carried(batchHandler.Get()); }

// ---- life cycle ----------------------------------------------------------------------------

void WorkerBehaviour::OnEnable() {
    if (!npcModeler) npcModeler.Reset(GetComponent<NPCMovement>());
    if (!batchHandler) batchHandler.Reset(GetComponentInChildren<ItemBatchHandler>(true));
    // Looked up again on each enable, unlike the two references above, which keep a value that is
    // already set.
    animationController.Reset(GetComponentInChildren<AnimationController>(true));
    // Has to come before the first-enable check below: OnDisable drops the subscription and zeroes
    // the token, so a worker that is enabled again must subscribe again.
    if (!nightEndToken_) {
        Ref<WorkerBehaviour> self(this);
        nightEndToken_ = NightManager::OnNightEnd.Add([self] {
            if (self) self->OnBrackEnd();
        });
    }
    // What follows happens once in the worker's life; a later enable neither starts a second break
    // timer nor a second search.
    if (firstEnableDone_) return;
    firstEnableDone_ = true;
    if (GameManager* hub = GameManager::Instance.Get()) manager.Reset(hub->workerManager());
    if (!manager) Log::Error("Worker {0} found no WorkerManager; it has no jobs to do.", transform()->Path());
    // Remembered before any break can point filler at an arrow's bar, so that OnBrackEnd can put
    // the worker's own bar back.
    ownFiller_ = filler;
    // The mover is initialised before FindWork, which may send the worker walking straight away.
    if (NPCMovement* mover = npcModeler.Get()) mover->Init();
    breakRoutine_ = StartRoutine(StartCustomerBrack());
    FindWork();
}

void WorkerBehaviour::OnDisable() {
    if (nightEndToken_) NightManager::OnNightEnd.Remove(nightEndToken_);
    // Zero tells the next OnEnable to subscribe again.
    nightEndToken_ = 0;
}

void WorkerBehaviour::OnDestroy() {
    // A worker that goes away gives back what it holds, so no shelf, rack or waiting
    // position stays locked by nobody, and a player held for its wake-up walks again.
    ReleaseJob();
    ReleaseWaitingPos();
    wake_.Kill();
    if (pausedPlayer_) {
        pausedPlayer_ = false;
        if (GameManager* hub = GameManager::Instance.Get()) hub->ResumePlayerControl(true);
    }
    // A break that is merely due has put up no arrow, so only one that has begun needs its arrow
    // removed here.
    if (onBreak_)
        if (ArrowIndicatorManager* arrows = Arrows(); arrows && _transform) arrows->RemoveTarget(_transform.Get());
}

// ---- jobs ----------------------------------------------------------------------------------

void WorkerBehaviour::FindWork() {
    // Night's end and the tutorial call this whatever the worker is doing; a job under way
    // is finished first (taking a second one would leave the first one's racks locked).
    if (giver || receiver) return;
    // The search writes into locals, so giver and receiver stay empty, and the worker free, when
    // it finds nothing.
    ItemBatchStacker* g = nullptr;
    ItemBatchStacker* r = nullptr;
    WorkerManager* m = manager.Get();
    // At night the worker goes to a waiting position without asking for a job, even if a rack is
    // in need.
    if (IsNightActive() || !m || !m->FindWorkByReceiverNeeds(g, r)) {
        MoveToWaitingList();
        return;
    }
    giver = g;
    receiver = r;
    MoveToRackWork();
}

void WorkerBehaviour::MoveToRackWork() {
    // A job found elsewhere ends the search that may still be running.
    StopWaitingForWork();
    ReleaseWaitingPos();
    if (!giver || !receiver) {
        Log::Warning("Giver or Receiver is null in MoveToRackWork");
        // One of the two may still be set. Without this release it would stay marked as occupied,
        // and FindWork would return at once, taking the worker for busy.
        ReleaseJob();
        FindWork();
        return;
    }
    WalkTo(giver->registerPos.transform.Get(), &WorkerBehaviour::CollectItems);
}

bool WorkerBehaviour::CanCarryMore() const { return StaffParts::CanCarryMore(batchHandler.Get()); }

void WorkerBehaviour::CollectItems() {
    // Reached on arrival at the giver. If the shelf was emptied during the walk and the hands are
    // empty too, this ends the job; goods already in hand are first offered to a public rack.
    if (!CanCarryMore() || !giver || !giver->CanGive()) {
        IfWorkerHaveExtraItems();
        return;
    }
    // Stops an earlier transfer so that two routines never move goods through the same hands.
    transferRoutine.Stop();
    transferRoutine = StartRoutine(ReceiveItemsRoutine(giver));
}

// Takes one good per pass and waits for its hop to land before looking again. The checks are
// repeated on each pass because the hands, the shelf and the receiver can all change during the
// waits.
Routine WorkerBehaviour::ReceiveItemsRoutine(Ref<ItemBatchStacker> from) {
    for (;;) {
        ItemBatchHandler* hand = batchHandler.Get();
        Items* item = nullptr;
        if (CanCarryMore() && from && from->CanGive()) item = from->GiveItemOfType(from->itemType);
        if (!item) {
            // Nothing taken (full, shelf emptied meanwhile, nothing of its kind): on to the rack.
            if (receiver && receiver->registerPos.transform) {
                co_await Seconds(kAfterTransfer);
                WalkToReceiver();
            } else {
                IfWorkerHaveExtraItems();
            }
            co_return;
        }
        item->gameObject()->SetActive(true);
        // Chosen before ReceiveItem, while the count still excludes this good: with 2 carried it
        // is itemSlots[2], the third slot. CanCarryMore, checked above, has to keep this index
        // within the slots.
        Transform* slot = hand->itemStackerSetting.itemSlots[static_cast<std::size_t>(hand->itemCount())].Get();
        // Read before the hand takes the good, so the hop starts from where it lay on the shelf.
        const glm::vec3 from_at = item->transform()->position();
        hand->ReceiveItem(item);
        co_await StaffParts::HopInto(item, from_at, slot);
        if (CanCarryMore() && from && from->CanGive()) {
            co_await Seconds(kStepPause);
            continue;
        }
        co_await Seconds(kAfterTransfer);
        // The hands are filled by now, so the carrying pose is switched on before the walk starts.
        UpdateAnims();
        WalkToReceiver();
        co_return;
    }
}

void WorkerBehaviour::WalkToReceiver() {
    // The receiver can vanish while goods are being collected; the load then goes to a public rack
    // if one takes it.
    if (!receiver) {
        IfWorkerHaveExtraItems();
        return;
    }
    WalkTo(receiver->registerPos.transform.Get(), &WorkerBehaviour::DeliverItems);
}

void WorkerBehaviour::DeliverItems() {
    ItemBatchHandler* hand = batchHandler.Get();
    // The rack may have filled up during the walk. Goods still in hand are then not thrown away at
    // once but offered to a public rack.
    if (!receiver || !receiver->CanReceive() || !hand || !hand->itemStackerSetting.CanGive()) {
        IfWorkerHaveExtraItems();
        return;
    }
    transferRoutine.Stop();
    transferRoutine = StartRoutine(GiveItemsRoutine(receiver));
}

// Hands over one good per pass. Carrying 3 to a rack with room for 2, the second hop leaves the
// rack full and the third good goes to IfWorkerHaveExtraItems. Carrying 2 to a rack with room for
// 5, the rack still accepts after the second hop, so one more pass finds empty hands and ends the
// job.
Routine WorkerBehaviour::GiveItemsRoutine(Ref<ItemBatchStacker> to) {
    for (;;) {
        ItemBatchHandler* hand = batchHandler.Get();
        ItemBatchStacker* rack = to.Get();
        Items* item = nullptr;
        Transform* slot = nullptr;
        if (hand && hand->itemStackerSetting.CanGive() && rack && rack->CanReceive()) {
            // Asks only for the rack's own kind. When the hands hold nothing but other kinds, no
            // item comes back and the remaining load is destroyed below.
            item = hand->GiveItemOfType(rack->itemType);
            if (item) {
                item->gameObject()->SetActive(true);
                // Looked up before the rack receives the good; it serves as the hop's target only
                // if the good ends up without a parent.
                slot = rack->GetFirstEmptySlot();
                if (!slot) {
                    Log::Warning("No empty slot available in the receiver.");
                    // The good stays with the worker (and goes with the rest), so it is never
                    // left in neither stack.
                    hand->ReceiveItem(item);
                    item = nullptr;
                }
            }
        }
        if (!item) {
            // The normal end of a job (nothing left to give), or the rack cannot take more.
            co_await Seconds(kAfterTransfer);
            DestroyAllItems();
            co_return;
        }
        // Must be read before ReceiveItem seats the good in the rack, or the hop would start at
        // its own destination.
        const glm::vec3 from_at = item->transform()->position();
        rack->ReceiveItem(item);
        // The rack seats its k-th good in its k-th slot; the hop goes there.
        Transform* seat = item->transform()->parent();
        co_await StaffParts::HopInto(item, from_at, seat ? seat : slot);
        if (to && to->CanReceive()) {
            co_await Seconds(kStepPause);
            continue;
        }
        IfWorkerHaveExtraItems();
        co_return;
    }
}

// Finds a use for goods the current receiver did not take. The giver stays set and marked as
// occupied during the detour, so FindWork still sees a job under way; it is released when the job
// ends.
void WorkerBehaviour::IfWorkerHaveExtraItems() {
    ItemBatchHandler* hand = batchHandler.Get();
    if (hand && hand->itemStackerSetting.CanGive()) {
        // The old rack is let go before another is chosen, since ReleaseJob can later free only
        // the one that receiver then points to.
        if (receiver) receiver->registerPos.bIsOccupied = false;
        receiver = nullptr;
        // The first good decides the rack for the whole load. front() needs a non-empty stack,
        // which the CanGive check above stands for.
        Items* bottom = hand->itemStackerSetting.currentItems.front().Get();
        WorkerManager* m = manager.Get();
        PublicRack* next = bottom && m ? m->GetItemTakerPublicRack(bottom->itemType) : nullptr;
        if (!next) {
            DestroyAllItems();
            return;
        }
        receiver = next;
        // Marked before the walk begins, so the rack already counts as taken while the worker is
        // on its way.
        next->registerPos.bIsOccupied = true;
        // Arrival runs DeliverItems again, so goods this rack cannot take either come back here
        // for another try.
        WalkTo(next->registerPos.transform.Get(), &WorkerBehaviour::DeliverItems);
        return;
    }
    if (receiver) receiver->registerPos.bIsOccupied = false;
    DestroyAllItems();
}

// The common end of a job: whatever is still carried is destroyed, both racks are freed and the
// worker goes off to wait. ReleaseJob must run before the wait, because FindingWork takes no job
// while giver or receiver is set.
void WorkerBehaviour::DestroyAllItems() {
    transferRoutine.Stop();
    transferRoutine = RoutineHandle();
    if (ItemBatchHandler* hand = batchHandler.Get()) {
        while (hand->itemStackerSetting.CanGive()) {
            Items* item = hand->GiveItem();
            // GiveItem may return nothing, so the loop depends on CanGive, not on the item, to
            // finish.
            if (item) Destroy(item->gameObject());
        }
    }
    UpdateAnims();
    ReleaseJob();
    MoveToWaitingList();
}

void WorkerBehaviour::ReleaseJob() {
    if (ItemBatchStacker* g = giver.Get()) g->registerPos.bIsOccupied = false;
    if (ItemBatchStacker* r = receiver.Get()) r->registerPos.bIsOccupied = false;
    giver = nullptr;
    receiver = nullptr;
}

void WorkerBehaviour::ReleaseWaitingPos() {
    // The position is found through waitingIndex_, so it has to be freed before the index is
    // reset.
    if (RegisterPos* pos = registerPos()) pos->bIsOccupied = false;
    waitingIndex_ = -1;
}

// ---- waiting -------------------------------------------------------------------------------

void WorkerBehaviour::MoveToWaitingList() {
    // Only one index is remembered; taking a new position without this would leave the old one
    // occupied for good.
    ReleaseWaitingPos();
    WorkerManager* m = manager.Get();
    RegisterPos* pos = m ? m->GetRandomWattingListPos() : nullptr;
    if (!pos) {
        Log::Warning("No waiting position available");
        return;
    }
    // Reserved at the start of the walk, not on arrival, so that the position is already marked
    // while the worker is under way.
    pos->bIsOccupied = true;
    waitingIndex_ = m->WattingIndexOf(pos);
    WalkTo(pos->transform.Get(), &WorkerBehaviour::OnArriveAtWaitingPos);
}

// A worker arriving at night only sleeps and starts no search. The night's end then reaches
// OnBrackEnd, whose FindWork sets it going again.
void WorkerBehaviour::OnArriveAtWaitingPos() {
    if (IsNightActive()) {
        if (ParticleSystem* z = zParticle.Get()) z->Play();
        return;
    }
    StartWaitingForWork();
}

void WorkerBehaviour::StartWaitingForWork() {
    // Keeps a single search running when the worker arrives more than once.
    if (waitingToWorkRoutine.IsRunning()) return;
    waitingToWorkRoutine = StartRoutine(FindingWork());
}

void WorkerBehaviour::StopWaitingForWork() {
    waitingToWorkRoutine.Stop();
    waitingToWorkRoutine = RoutineHandle();
}

// Polls at random intervals until it finds a job or a break is due. The break flag is acted on
// only here, so a worker in the middle of a job finishes it before resting.
Routine WorkerBehaviour::FindingWork() {
    for (;;) {
        co_await Seconds(Random::Range(kMinSearchWait, kMaxSearchWait));
        if (IsNightActive()) {
            if (ParticleSystem* z = zParticle.Get()) z->Play();
            co_await Until([] { return !IsNightActive(); });
        }
        // If it is night again by the time the routine resumes, it starts over with a new pause.
        if (IsNightActive()) continue;
        if (bIsOnBrack) {
            waitingToWorkRoutine = RoutineHandle();
            OnBrackStart();
            co_return;
        }
        ItemBatchStacker* g = nullptr;
        ItemBatchStacker* r = nullptr;
        WorkerManager* m = manager.Get();
        if (!giver && !receiver && m && m->FindWorkByReceiverNeeds(g, r)) {
            giver = g;
            receiver = r;
            // The handle is dropped first because MoveToRackWork calls StopWaitingForWork, which
            // would otherwise stop this very routine while it is still executing.
            waitingToWorkRoutine = RoutineHandle();
            MoveToRackWork();
            co_return;
        }
    }
}

// ---- breaks --------------------------------------------------------------------------------

Routine WorkerBehaviour::StartCustomerBrack() {
    for (;;) {
        co_await Until([] { return CurrentLevelNumber() > 1; });
        co_await Until([this] { return !bIsOnBrack; });
        co_await Seconds(Random::Range(minTimeForTakeBrack, maxTimeForTakeBrack));
        if (Random::Range(0.0f, 1.0f) > 0.5f) bIsOnBrack = true;
    }
}

// onBreak_ records that the break has really begun, while bIsOnBrack is already true when one is
// merely due. OnTriggerEnter and OnBrackEnd rely on the difference.
void WorkerBehaviour::OnBrackStart() {
    onBreak_ = true;
    if (ParticleSystem* z = zParticle.Get()) z->Play();
    if (ArrowIndicatorManager* arrows = Arrows(); arrows && _transform) {
        std::shared_ptr<Sprite> icon = iconImageForArrow.empty() ? nullptr : Sprites::ByName(iconImageForArrow);
        // During the break the wake-up progress shows on the arrow's bar. If no arrow is handed
        // out, the worker's own bar stays in use.
        if (ArrowIndicator* arrow = arrows->AddTarget(_transform.Get(), icon)) filler = arrow->Filler;
    }
    // Emptied after the possible switch, so it is the bar in use that starts from 0.
    if (Image* bar = filler.Get()) bar->fillAmount = 0.0f;
    SetAnimation(Random::Range(0.0f, 1.0f) > 0.5f ? AnimType::Stand_Sleep : AnimType::PhoneCall);
}

void WorkerBehaviour::OnTriggerEnter(Collider* other) {
    // Only a break that has begun can be woken from: a worker that is merely due one is still
    // at work, and bumping into it must not hold the player.
    if (!other || !other->gameObject()->CompareTag("Player") || !bIsOnBrack || !onBreak_ || wake_.IsActive()) return;
    if (GameManager* hub = GameManager::Instance.Get()) {
        hub->PausePlayerControl(true);
        // Remembers that this worker holds the player, so that OnBrackEnd or OnDestroy gives
        // control back exactly once.
        pausedPlayer_ = true;
    }
    if (AnimationController* player = PlayerAnimation()) player->PlayAnimation(AnimType::Arguing, kTransition);
    if (ParticleSystem* z = zParticle.Get()) z->Stop();
    Prosseing();
}

// Fills the bar over kWakeTime and ends the break when it is full. Without a bar the tween still
// runs from 0 to 1, so the worker wakes and the player is released all the same.
void WorkerBehaviour::Prosseing() {
    Ref<WorkerBehaviour> self(this);
    // A reference of its own ties the tween to the bar it started on, even if filler is pointed
    // elsewhere later.
    Ref<Image> bar = filler;
    const float from = bar ? bar->fillAmount : 0.0f;
    wake_ = Tweens::Value(from, 1.0f, kWakeTime,
                          [bar](float v) {
                              if (bar) bar->fillAmount = v;
                          })
                .SetTarget(this)
                .OnComplete([self] {
                    if (self) self->OnBrackEnd();
                });
}

void WorkerBehaviour::OnBrackEnd() {
    // Also the night's end for every worker, woken or not: the player is given back (and
    // shown standing) only by the worker whose wake-up held it, so a night ending during a
    // camera flight or a lesson never hands control back early.
    wake_.Kill();
    wake_ = Tween();
    bIsOnBrack = false;
    if (ParticleSystem* z = zParticle.Get()) z->Stop();
    // filler may still be the arrow's bar here, so that one is emptied before the arrow is
    // removed; the worker's own bar is emptied below, after the switch back.
    if (Image* bar = filler.Get()) bar->fillAmount = 0.0f;
    if (pausedPlayer_) {
        pausedPlayer_ = false;
        if (GameManager* hub = GameManager::Instance.Get()) hub->ResumePlayerControl(true);
        if (AnimationController* player = PlayerAnimation()) player->PlayAnimation(AnimType::Idle, kTransition);
    }
    if (ArrowIndicatorManager* arrows = Arrows(); arrows && _transform) arrows->RemoveTarget(_transform.Get());
    if (onBreak_) {
        // The arrow went back to its pool; its bar is no longer this worker's.
        onBreak_ = false;
        filler = ownFiller_;
        if (Image* bar = filler.Get()) bar->fillAmount = 0.0f;
    }
    SetAnimation(AnimType::Idle);
    // Does nothing for a worker with a job under way, which matters because the night's end calls
    // this for busy workers too.
    FindWork();
}

// ---- the rest ------------------------------------------------------------------------------

void WorkerBehaviour::StopWorking() {
    // Ends the break timer along with any transfer or search; the handles are then reset so that
    // none refers to a stopped routine.
    StopAllRoutines();
    transferRoutine = RoutineHandle();
    waitingToWorkRoutine = RoutineHandle();
    breakRoutine_ = RoutineHandle();
    if (ItemBatchHandler* hand = batchHandler.Get()) {
        while (hand->itemStackerSetting.CanGive()) {
            Items* item = hand->GiveItem();
            if (item) Destroy(item->gameObject());
        }
    }
    // Clears giver and receiver as well as their marks, so a later FindWork is not turned away as
    // if a job were still under way.
    ReleaseJob();
    // A worker already standing has nothing to stop (and its mover would warn about it).
    if (NPCMovement* mover = npcModeler.Get(); mover && (mover->isMoving || mover->hasPendingStart())) mover->StopNpc();
}

// Fades the upper-body layer in or out according to what is carried, so the carrying pose can lie
// over the walk.
void WorkerBehaviour::UpdateAnims() {
    AnimationController* anim = animationController.Get();
    if (!anim) return;
    if (carriedCount() == 0) {
        anim->SetLayerWeight(AnimLayerState::UpperBody, 0.0f, kCarryFadeTime);
        return;
    }
    anim->SetLayerWeight(AnimLayerState::UpperBody, 1.0f, kCarryFadeTime);
    anim->PlayAnimation(AnimType::Carry, kTransition);
}

// Sends the worker to target and calls onArrival once the mover reports arrival. With a missing or
// disabled mover the callback is not called, so the chain of steps halts here; the error is logged
// once per worker.
void WorkerBehaviour::WalkTo(Transform* target, void (WorkerBehaviour::*onArrival)()) {
    NPCMovement* mover = npcModeler.Get();
    if (!mover || !mover->enabled()) {
        if (!reportedNoMover_) {
            reportedNoMover_ = true;
            Log::Error("Worker {0} has no NPCMovement; it cannot walk to its work.", transform()->Path());
        }
        return;
    }
    // The walk can outlast the worker, so the callback checks this reference before calling into
    // it.
    Ref<WorkerBehaviour> self(this);
    mover->MoveToTarget(target, [self, onArrival] {
        if (WorkerBehaviour* w = self.Get()) (w->*onArrival)();
    });
}

void WorkerBehaviour::SetAnimation(AnimType type) {
    if (AnimationController* anim = animationController.Get()) anim->PlayAnimation(type, kTransition);
}

bool WorkerBehaviour::IsNightActive() { return NightManager::isNightActive; }

// The fallback of 1 also keeps StartCustomerBrack waiting, since breaks need a level above 1.
int WorkerBehaviour::CurrentLevelNumber() {
    GameManager* hub = GameManager::Instance.Get();
    LevelManager* levels = hub ? hub->levelManager() : nullptr;
    // Without a level manager the game stays at its first level.
    return levels ? levels->GetCurrentLevel().levelNumber : 1;
}
