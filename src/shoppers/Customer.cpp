/*
 * Takes a shopper or cafe guest through one visit, from the sender's call by way of a shelf or a
 * table to the walk home and back into the pool. Each leg ends in a callback that starts the next.
 * npcMovement and itemStackerSetting point either at the shopper's own parts or at a trolley's;
 * PickUpTrolly and PurchaseItems switch them over, and ResetCustomer switches them back. Shoppers
 * are reused, so visit_ and walk_ tell a callback whether its visit or walk is still the current
 * one. Init comes first, as it fetches the animation controller.
 */
#include "shoppers/Customer.h"

#include "anim/Animator.h"
#include "anim/CharacterRig.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeReception.h"
#include "core/GameManager.h"
#include "items/Items.h"
#include "items/PublicRack.h"
#include "items/RegisterPos.h"
#include "items/TrollyArea.h"
#include "items/TrollyController.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "player/AnimationController.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherManager.h"
#include "shoppers/EmojiPlaySettings.h"
#include "shoppers/EmojisController.h"
#include "shoppers/NPCMovement.h"
#include "shoppers/PoolingManager.h"
#include "shoppers/RandomGroundPosition.h"
#include "shoppers/WaitingQueue.h"
#include "tween/Sequence.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"
#include "util/Random.h"

// ---- lifecycle -----------------------------------------------------------------------------

void Customer::Awake() {
    if (!gameManager) gameManager = GameManager::Instance;
    if (stackerSetting.itemSlots.empty()) stackerSetting.itemSlots = stackerSlots;
    // The body palette is picked before the model builds itself, so it is built in it.
    SetCustomersClothes::ApplyRandomLook(GetComponentInChildren<CharacterRig>(true));
    if (!emojiController) emojiController.Reset(GetComponentInChildren<EmojisController>(true));
}

void Customer::Start() { clothes.SetClothes(); }

void Customer::Update() {
    // Feeds the hand targets each frame, because the handles move along with the trolley.
    if (!handIK_ || !animationController || !animationController->animator) return;
    Animator* a = animationController->animator.Get();
    if (L_Hand) {
        a->SetIKPosition(HandSide::Left, L_Hand->position());
        a->SetIKRotation(HandSide::Left, L_Hand->rotation());
    }
    if (R_Hand) {
        a->SetIKPosition(HandSide::Right, R_Hand->position());
        a->SetIKRotation(HandSide::Right, R_Hand->rotation());
    }
}

void Customer::OnDisable() {
    // Pooled: whatever the old visit still had scheduled finds a different visit.
    ++visit_;
    ++walk_;
    // The listener holds a plain this and would otherwise stay on while the shopper lies in the
    // pool.
    if (nightSubscribed_) NightManager::OnNightStart.Remove(nightToken_);
    nightSubscribed_ = false;
}

void Customer::ListenForNight() {
    if (nightSubscribed_) return;
    nightToken_ = NightManager::OnNightStart.Add([this] { OnNightHappned(); });
    nightSubscribed_ = true;
}

// Wraps a callback so that it runs only in the visit in which it was made. One wrapped while
// visit_ is 4 is dropped once OnDisable has made it 5, even if the shopper is out again by then.
// The Ref is tested first, which lets the wrapped functions use a plain this.
std::function<void()> Customer::Guard(std::function<void()> fn) {
    Ref<Customer> self(this);
    const std::uint64_t visit = visit_;
    return [self, visit, fn = std::move(fn)] {
        if (self && self->visit_ == visit && self->gameObject()->activeInHierarchy() && fn) fn();
    };
}

bool Customer::bIsMoving() const { return npcMovement && npcMovement->isMoving; }

bool Customer::HasPendingWalk() const { return npcMovement && npcMovement->hasPendingStart(); }

// ---- called by the sender ------------------------------------------------------------------

void Customer::Init() {
    if (!npcMovement) npcMovement.Reset(GetComponent<NPCMovement>());
    if (npcMovement) npcMovement->Init();
    animationController.Reset(GetComponentInChildren<AnimationController>(true));
}

void Customer::SetRegisterPos(PublicRack* rack, RegisterPos* pos) {
    if (!rack || !pos) {
        Log::Warning("Customer {0} was sent without a rack and a shelf spot.", name());
        return;
    }
    // Raised before anything is scheduled, so that guards made from here on carry the new visit's
    // number and those of the old visit fail.
    ++visit_;
    // Marked before the walk begins, so the spot is held all the way there; FreeRegisterPos gives
    // it back.
    pos->bIsOccupied = true;
    registerPos = pos;
    registerRack.Reset(rack);
    ListenForNight();
    CheckIfTrollyIsPresent();
}

// A cafe visit starts in the line, with no shelf spot and no trolley.
void Customer::MoveToCafe(WaitingQueue* waitingQueue) {
    ++visit_;
    ListenForNight();
    if (waitingQueue) waitingQueue->AddToQueue(this);
}

// ---- walking -------------------------------------------------------------------------------

void Customer::MoveToTarget(Transform* t, std::function<void()> action) {
    // Without a mover nothing is ordered and action never runs.
    if (!npcMovement) return;
    // A second walk ordered within the delay raises walk_, so the first walk's request for the
    // walking pose is dropped.
    const std::uint64_t walk = ++walk_;
    // The walking pose follows a moment later, unless the shopper has arrived by then.
    Tweens::DelayedCall(kMoveAnimDelay, Guard([this, walk] {
                            if (walk_ == walk && bIsMoving()) PlayAnimation(AnimType::Move, kTransition);
                        }))
        .SetTarget(this);
    // The idle pose comes before action, so an action may set a pose of its own, as
    // MoveToCafeTable does with Sit.
    npcMovement->MoveToTarget(t, Guard([this, action = std::move(action)] {
        PlayAnimation(AnimType::Idle, kTransition);
        if (action) action();
    }));
}

void Customer::CheckIfTrollyIsPresent() {
    GameManager* hub = GameManager::Instance.Get();
    TrollyController* trolly = hub ? hub->GetTrollyController() : nullptr;
    Transform* stand = trolly ? trolly->customerStandPos.Get() : nullptr;
    if (trolly && (!npcMovement || !stand)) {
        // A trolley without a stand point cannot be pushed: it goes back to the bay.
        trollyController.Reset(trolly);
        ReleaseTrolly();
        trolly = nullptr;
    }
    if (!trolly) {
        StartMovingToTakeItem();
        return;
    }
    // The trolley is held from here but does not count as pushed until PickUpTrolly sets
    // bHasColletedByCustomer. A shopper called off on the way therefore goes through the first
    // branch of ReleaseTrolly.
    trollyController.Reset(trolly);
    npcMovement->MoveToTarget(stand, Guard([this] { PickUpTrolly(); }));
}

bool Customer::IsPushingTrolly() const { return trollyController && trollyController->bHasColletedByCustomer; }

void Customer::PickUpTrolly() {
    TrollyController* trolly = trollyController.Get();
    Transform* stand = trolly ? trolly->customerStandPos.Get() : nullptr;
    if (!trolly || !stand) {
        trollyController.Reset();
        StartMovingToTakeItem();
        return;
    }
    if (NPCMovement* own = GetComponent<NPCMovement>()) {
        // Arrival has already stopped the walk; stopping a halted agent only complains.
        if (own->isMoving || own->hasPendingStart()) own->StopNpc();
        own->SetEnabled(false);
    }
    stand->SetParent(nullptr, true);
    // This flag makes IsPushingTrolly true: goods then go into the basket, MoveToExit and
    // nightfall put the trolley away first, and ReleaseTrolly passes over its parking branch.
    trolly->bHasColletedByCustomer = true;
    trolly->bInArea = false;
    trolly->bHasColletedByPlayer = false;
    transform()->SetParent(stand, false);
    transform()->SetLocalPosition(glm::vec3(0.0f));
    transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    // From here walk orders move the trolley, with the shopper riding as a child of its stand. The
    // shopper's own mover was disabled above so that two movers do not pull at it.
    npcMovement = trolly->npcMovement;
    SetUpperBodyWeight(1.0f, kCarryWeightTime);
    SetHandIK(trolly->L_Hand.Get(), trolly->R_Hand.Get());
    if (NPCMovement* mover = npcMovement.Get()) {
        // The trolley walks; the pusher inside it shows the walk.
        mover->animator = animationController;
        mover->Init();
    }
    transform()->SetLocalPosition(glm::vec3(0.0f));
    transform()->SetRotation(glm::quat(1, 0, 0, 0));
    StartMovingToTakeItem();
}

// fromDesk tells a billed shopper from one sent home by nightfall. The billed one takes hold of
// the handle again after paying and later takes its bag; at night both steps are skipped.
void Customer::LeaveTrollyOnGround(bool fromDesk) {
    GameManager* hub = GameManager::Instance.Get();
    RandomGroundPosition* ground = hub ? hub->randomGroundPosition() : nullptr;
    Transform* point = ground ? ground->GetRandomTransformOnGround() : nullptr;
    if (fromDesk) {
        SetUpperBodyWeight(1.0f, 0.2f);
        if (moneyShowcase) moneyShowcase->SetActive(false);
        AddHandIK();
    }
    Ref<Transform> spot(point);
    // The order matters. The bag must leave its slot before ResetCustomer, which destroys what
    // hangs in the slots, and ResetCustomer must give back the shopper's own mover before
    // WalkHome, or the trolley would be sent home instead.
    auto release = [this, spot, fromDesk] {
        if (spot) Destroy(spot->gameObject());
        if (fromDesk) TackCarryBadInHand();
        ResetCustomer();
        SetUpperBodyWeight(0.0f, kCarryWeightTime);
        WalkHome();
    };
    // Without a point on the ground the trolley is left where the shopper stands.
    if (!point) {
        release();
        return;
    }
    MoveToTarget(point, release);
}

void Customer::ReleaseTrolly() {
    TrollyController* trolly = trollyController.Get();
    trollyController.Reset();
    if (!trolly) return;
    if (!trolly->bHasColletedByCustomer) {
        // Taken out of its bay but never pushed: parked again, else left free to gather.
        GameManager* hub = GameManager::Instance.Get();
        // Tries the areas from last to first: with three, index 2, then 1, then 0. The search ends
        // only when bInArea shows that the area has really taken the trolley.
        if (hub)
            for (std::size_t i = hub->trollyAreas.size(); i-- > 0;) {
                TrollyArea* area = hub->trollyAreas[i].Get();
                if (!area || !area->CanReceive()) continue;
                area->ReceiveTrolly(trolly);
                if (trolly->bInArea) return;
            }
        trolly->bInArea = false;
        trolly->bHasColletedByPlayer = false;
        return;
    }
    // A pushed trolley stays where it stands. Its stand, detached in PickUpTrolly, goes back under
    // it, and its mover lets go of the shopper's animation controller so that it no longer
    // animates somebody who has left.
    trolly->bHasColletedByCustomer = false;
    if (NPCMovement* mover = trolly->npcMovement.Get()) mover->animator.Reset();
    if (Transform* stand = trolly->customerStandPos.Get()) stand->SetParent(trolly->transform(), true);
    trolly->customerStandPos = trolly->customerSupportPos;
}

void Customer::StartMovingToTakeItem() {
    if (!npcMovement || !registerPos || !registerRack) return;
    const std::uint64_t walk = ++walk_;
    Tweens::DelayedCall(kMoveAnimDelay, Guard([this, walk] {
                            if (walk_ == walk && bIsMoving()) PlayAnimation(AnimType::Move, kTransition);
                        }))
        .SetTarget(this);
    npcMovement->MoveToTarget(registerPos->transform.Get(), Guard([this] {
        PurchaseItems();
        PlayAnimation(AnimType::Idle, kTransition);
    }));
}

void Customer::PurchaseItems() {
    if (!registerRack) return;
    // The holder is chosen on arrival, once it is settled whether a trolley was picked up. With
    // one, the pointer leads into the trolley object and must not be followed after the trolley is
    // destroyed; ResetCustomer tests for that.
    itemStackerSetting = IsPushingTrolly() ? &trollyController->itemStackerSetting : &stackerSetting;
    StopTakingItems();
    recheckRackItem = StartRoutine(ReceiveItemsRoutine(registerRack));
}

// Takes goods one at a time: wait for the rack, take one, wait again, then hop it into a slot.
// After the last good it starts the repeating search for a desk.
Routine Customer::ReceiveItemsRoutine(Ref<PublicRack> rack) {
    const int toTake = Random::Range(1, 2);
    for (int n = 0; n < toTake; ++n) {
        ShowRandomQueueEmoji();
        // The wait's test refers to the routine's own copy of the rack: a test that holds a
        // reference of its own is not safe in a routine that may be stopped while waiting.
        co_await Until([&rack] { return rack && rack->CanGive(); });
        if (itemStackerSetting->currentItems.size() >= itemStackerSetting->itemSlots.size()) co_return;
        Ref<Items> item;
        // The request can still come back empty after CanGive has said yes; it is then repeated
        // every kRackRetry seconds.
        for (;;) {
            if (rack) item.Reset(rack->GiveItemOfType(rack->itemType));
            if (item) break;
            co_await Seconds(kRackRetry);
        }
        // The good is the shopper's from the moment the rack lets it go, and hops over half a
        // second later: stopped in between (the night falls), it goes back on the rack instead
        // of staying in the rack's slot, listed nowhere.
        auto& carried = itemStackerSetting->currentItems;
        // Read before the push, so it is the new good's index: with one good already held it is 1,
        // the second slot.
        const std::size_t slotIndex = carried.size();
        carried.push_back(item);
        goodBeforeHop_ = item;
        goodRack_ = rack;
        co_await Seconds(kRackRetry);
        goodBeforeHop_.Reset();
        goodRack_.Reset();
        // The good was destroyed during the wait. Its dead entry is taken out, or it would go on
        // counting against the slots. The turn is spent and the loop goes on.
        if (!item) {
            std::erase_if(carried, [](const Ref<Items>& i) { return !i; });
            continue;
        }
        item->gameObject()->SetActive(true);
        Ref<Transform> slot =
            slotIndex < itemStackerSetting->itemSlots.size() ? itemStackerSetting->itemSlots[slotIndex] : nullptr;
        Transform* t = item->transform();
        // HoldItem puts the good straight into the slot, so the shelf position is saved first and
        // set again afterwards as the start of the hop.
        const glm::vec3 from = t->position();
        HoldItem(item.Get(), static_cast<int>(slotIndex));
        if (!slot) continue;
        // The good hops from the shelf into the shopper's hands with a spin.
        t->SetPosition(from);
        Sequence hop = Tweens::CreateSequence();
        hop.Append(Tweens::DOJump(t, slot->position(), kHopPower, 1, kHopTime).SetEase(Ease::OutQuad))
            .Join(Tweens::DOLocalRotate(t, glm::vec3(0, 360, 0), kHopTime, RotateMode::FastBeyond360)
                      .SetEase(Ease::OutQuad))
            .SetTarget(item->gameObject())
            .OnComplete([item, slot] {
                // The hop aims at where the slot was when it began; seating the good in the slot
                // at the end corrects for a shopper who has moved since.
                if (!item || !slot) return;
                item->transform()->SetParent(slot.Get(), false);
                item->transform()->SetLocalPosition(glm::vec3(0.0f));
                item->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
            });
    }
    if (static_cast<int>(itemStackerSetting->currentItems.size()) <= toTake) {
        // The token keeps MoveToCasher from being listed twice if the routine runs again before a
        // desk is found.
        if (!moveToCasher_) {
            Ref<Customer> self(this);
            moveToCasher_ = repeatAction.Add([self] {
                if (self) self->MoveToCasher();
            });
        }
        StartRepeatingAction();
    }
}

void Customer::StartRepeatingAction() {
    StopRoutine(retry_);
    if (!isActiveAndEnabled()) return;
    retry_ = StartRoutine(RepeatRoutine());
}

// The first try comes after a full kRetryInterval, not at once. When MoveToCasher has succeeded
// and removed itself, the routine keeps ticking with nothing to call until StopCurrentAction ends
// it.
Routine Customer::RepeatRoutine() {
    for (;;) {
        co_await Seconds(kRetryInterval);
        if (repeatAction.Count() > 0) repeatAction.Invoke();
    }
}

void Customer::StopCurrentAction() { StopRoutine(retry_); }

bool Customer::CheckIfCasherIsAvailable() {
    GameManager* hub = GameManager::Instance.Get();
    CasherManager* desks = hub ? hub->casherManager() : nullptr;
    if (!desks) return false;
    casher.Reset(desks->GetAvailableCasher());
    return static_cast<bool>(casher);
}

void Customer::MoveToCasher() {
    // The shelf spot is kept until a desk is found, so a shopper still waiting for one goes on
    // standing in a place of its own.
    if (!CheckIfCasherIsAvailable()) return;
    StopAllEmoji();
    FreeRegisterPos();
    if (moveToCasher_) repeatAction.Remove(moveToCasher_);
    moveToCasher_ = 0;
    casher->AddIntoQueue(this);
}

void Customer::FreeRegisterPos() {
    // The spot lives in its rack: it is only touched while the rack does.
    if (registerPos && registerRack) registerPos->bIsOccupied = false;
    // Forgotten at once, so a later call, such as the one in ResetCustomer after MoveToCasher,
    // cannot free a spot that another shopper has taken meanwhile.
    registerPos = nullptr;
    registerRack.Reset();
}

// ---- leaving -------------------------------------------------------------------------------

Transform* Customer::SpawnPoint() const {
    PoolingManager* pool = PoolingManager::Instance.Get();
    return pool ? pool->spwanPose.Get() : nullptr;
}

void Customer::MoveToExit() {
    ShowRandomInstantEmoji();
    if (IsPushingTrolly()) {
        LeaveTrollyOnGround(true);
        return;
    }
    TackCarryBadInHand();
    ResetCustomer();
    SetUpperBodyWeight(0.0f, kCarryWeightTime);
    WalkHome();
}

void Customer::MoveToCafeTable(CafeChair* cafeChair, const ItemDetails& order) {
    if (!cafeChair) return;
    chair.Reset(cafeChair);
    itemDetails = order;
    Ref<CafeChair> seat(cafeChair);
    MoveToTarget(cafeChair->chairPos.Get(), [this, seat] {
        // The chair is compared again at each step, as the guest may have left it or been given
        // another since the walk began.
        if (!seat || chair.Get() != seat.Get()) return;
        PlayAnimation(AnimType::Sit, kTransition);
        seat->customer.Reset(this);
        Tweens::DORotate(transform(), glm::vec3(0.0f), kSitTurnTime)
            .SetTarget(this)
            .OnComplete(Guard([this, seat] {
                if (!seat || chair.Get() != seat.Get() || !itemDetails) return;
                // The way out is guarded too, so a wait that ends late cannot send off a shopper
                // already reused for another visit.
                seat->StartWatting(*itemDetails, Guard([this] { MoveToCafeExit(); }));
            }));
    });
}

void Customer::MoveToCafeExit() {
    LeaveCafeChair();
    ResetCustomer();
    WalkHome();
}

void Customer::LeaveCafeChair() {
    CafeChair* seat = chair.Get();
    // Cleared first, so that the second call, made by ResetCustomer during MoveToCafeExit, ends at
    // the null test.
    chair.Reset();
    itemDetails.reset();
    if (!seat) return;
    seat->StopWatting();
    seat->itemDetails.reset();
    if (!seat->customer || seat->customer.Get() == this) seat->customer.Reset();
    seat->isTaken = false;
    GameManager* hub = GameManager::Instance.Get();
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    // The reception is told last, once isTaken is false, so that it finds the seat free for the
    // next guest.
    if (CafeReception* reception = cafe ? cafe->cafeReception.Get() : nullptr) reception->OnReachAtCasher();
}

// Expects ResetCustomer to have run. With no pool the shopper is only switched off, and OnDisable
// then ends the visit.
void Customer::WalkHome() {
    MoveToTarget(SpawnPoint(), [this] {
        if (carrybag) Destroy(carrybag->gameObject());
        carrybag.Reset();
        if (PoolingManager* pool = PoolingManager::Instance.Get())
            pool->ReturnCustomerToPool(this);
        else
            gameObject()->SetActive(false);
    });
}

void Customer::ResetCustomer() {
    StopCurrentAction();
    FreeRegisterPos();
    LeaveCafeChair();  // a guest leaving for any reason (nightfall too) frees its seat
    // Takes the shopper off the trolley's stand before ReleaseTrolly puts that stand back under
    // the trolley; otherwise it would stay attached to the trolley.
    if (PoolingManager* pool = PoolingManager::Instance.Get()) transform()->SetParent(pool->transform(), true);
    npcMovement.Reset(GetComponent<NPCMovement>());
    // The trolley's basket is only read while the trolley lives.
    if (itemStackerSetting != &stackerSetting && !trollyController) itemStackerSetting = &stackerSetting;
    // Emptied while the pointer may still lead to the basket, so that the trolley is let go
    // without this shopper's goods.
    if (itemStackerSetting) {
        for (const auto& item : itemStackerSetting->currentItems)
            if (item) Destroy(item->gameObject());
        for (const auto& slot : itemStackerSetting->itemSlots)
            if (slot)
                for (Transform* child : slot->children()) Destroy(child->gameObject());
        itemStackerSetting->currentItems.clear();
    }
    itemStackerSetting = &stackerSetting;
    ReleaseTrolly();
    repeatAction.RemoveAll();
    moveToCasher_ = 0;
    RemoveHandIK();
}

// Besides ending the routine, this deals with a good caught between the rack and its hop; goods
// already hopped stay with the shopper. If the rack is gone or cannot receive, the caught good is
// destroyed.
void Customer::StopTakingItems() {
    StopRoutine(recheckRackItem);
    Items* good = goodBeforeHop_.Get();
    PublicRack* rack = goodRack_.Get();
    goodBeforeHop_.Reset();
    goodRack_.Reset();
    if (!good) return;
    if (itemStackerSetting) std::erase(itemStackerSetting->currentItems, Ref<Items>(good));
    if (rack && rack->CanReceive())
        rack->ReceiveItem(good);
    else
        Destroy(good->gameObject());
}

void Customer::OnNightHappned() {
    repeatAction.RemoveAll();
    moveToCasher_ = 0;
    // Has to come before ResetCustomer, which destroys the held goods: the other way round, a good
    // just taken would be lost instead of going back to the rack.
    StopTakingItems();
    StopCurrentAction();
    if (IsPushingTrolly()) {
        LeaveTrollyOnGround(false);
        return;
    }
    ResetCustomer();
    SetUpperBodyWeight(0.0f, kCarryWeightTime);
    MoveToTarget(SpawnPoint(), [this] {
        if (carrybag) Destroy(carrybag->gameObject());
        carrybag.Reset();
        if (PoolingManager* pool = PoolingManager::Instance.Get())
            pool->ReturnCustomerToPool(this);
        else
            gameObject()->SetActive(false);
        ResetCustomer();
    });
}

// ---- carried goods -------------------------------------------------------------------------

void Customer::ReceiveItem(Items* newItem) {
    if (!newItem) return;
    itemStackerSetting->currentItems.emplace_back(newItem);
    HoldItem(newItem, static_cast<int>(itemStackerSetting->currentItems.size()) - 1);
}

void Customer::HoldItem(Items* item, int index) {
    SetUpperBodyWeight(1.0f, kCarryWeightTime);
    PlayAnimation(AnimType::Carry, kTransition);
    PositionItem(item, index);
}

// An index past the slots, or a slot that is empty, leaves the good where it is, though it stays
// in the list.
void Customer::PositionItem(Items* item, int index) {
    const auto& slots = itemStackerSetting->itemSlots;
    if (index < 0 || index >= static_cast<int>(slots.size()) || !slots[static_cast<std::size_t>(index)]) return;
    Transform* t = item->transform();
    t->SetParent(slots[static_cast<std::size_t>(index)].Get(), false);
    t->SetLocalPosition(glm::vec3(0.0f));
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

bool Customer::CanGive() const { return !itemStackerSetting->currentItems.empty(); }

// Gives the newest good, so the indices of the others still match their slots. Null when nothing
// is held.
Items* Customer::GiveItem() {
    auto& items = itemStackerSetting->currentItems;
    if (items.empty()) return nullptr;
    Items* last = items.back().Get();
    items.pop_back();
    return last;
}

// Expects the bag as the first child of the first slot, where HangBag puts it. Without a hand pose
// it stays in the slot, and ResetCustomer destroys it there.
void Customer::TackCarryBadInHand() {
    const auto& slots = itemStackerSetting->itemSlots;
    Transform* slot = slots.empty() ? nullptr : slots[0].Get();
    if (!slot || slot->childCount() == 0) return;
    carrybag.Reset(slot->GetChild(0));
    if (!carrybagHandPose) return;
    carrybag->SetParent(carrybagHandPose.Get(), false);
    carrybag->SetLocalPosition(glm::vec3(0.0f));
    carrybag->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

// ---- hands ---------------------------------------------------------------------------------

void Customer::SetHandIK(Transform* left, Transform* right) {
    L_Hand.Reset(left);
    R_Hand.Reset(right);
    AddHandIK();
}

// L_Hand and R_Hand are kept when the grip is let go, so AddHandIK can take it up again without
// being given new targets.
void Customer::AddHandIK() { SetHandIKWeights(true); }
void Customer::RemoveHandIK() { SetHandIKWeights(false); }

void Customer::SetHandIKWeights(bool on) {
    handIK_ = on;
    if (!animationController || !animationController->animator) return;
    Animator* a = animationController->animator.Get();
    const float w = on ? 1.0f : 0.0f;
    for (HandSide side : {HandSide::Left, HandSide::Right}) {
        a->SetIKPositionWeight(side, w);
        a->SetIKRotationWeight(side, w);
    }
}

// ---- mood icons ----------------------------------------------------------------------------

void Customer::ShowRandomQueueEmoji() {
    if (!bCanUseEmoji || !emojiController) return;
    emojiController->PlayEmoji(EmojiPlaySettings(std::nullopt, true, 10, true, EmojiType::Queue, true, 5, 4));
}

void Customer::ShowRandomInstantEmoji() {
    if (!bCanUseEmoji || !emojiController) return;
    emojiController->PlayEmoji(EmojiPlaySettings(std::nullopt, true, 10, true, EmojiType::Instant, false, 5, 0));
}

void Customer::ShowSelectedInstantEmoji() {
    if (!bCanUseEmoji || !emojiController) return;
    emojiController->PlayEmoji(EmojiPlaySettings(MoodType::Angry, false, 2, true, EmojiType::Instant, true, 4, 0));
}

void Customer::ShowPermanentEmoji() {
    if (!bCanUseEmoji || !emojiController) return;
    emojiController->PlayEmoji(EmojiPlaySettings(MoodType::CuteHappy, false, 0, false, EmojiType::Queue, true, 5, 0));
}

void Customer::StopAllEmoji() {
    // bCanUseEmoji is not asked here, so icons already showing can be cleared after it is switched
    // off.
    if (emojiController) emojiController->StopAllEmojis(true);
}

// ---- helpers -------------------------------------------------------------------------------

void Customer::PlayAnimation(AnimType type, float transition) {
    if (animationController) animationController->PlayAnimation(type, transition);
}

void Customer::SetUpperBodyWeight(float weight, float duration) {
    if (animationController) animationController->SetLayerWeight(AnimLayerState::UpperBody, weight, duration);
}

// No field is marked kSaveable, and the visit's counters, shelf spot and desk are not listed.
REGISTER_COMPONENT(Customer, 0, [](auto& t) {
    t.Field("clothes", &Customer::clothes);
    t.Field("L_Hand", &Customer::L_Hand);
    t.Field("R_Hand", &Customer::R_Hand);
    t.Field("carrybagHandPose", &Customer::carrybagHandPose);
    t.Field("stackerSetting", &Customer::stackerSetting);
    t.Field("stackerSlots", &Customer::stackerSlots);
    t.Field("moneyShowcase", &Customer::moneyShowcase);
    t.Field("npcMovement", &Customer::npcMovement);
    t.Field("emojiController", &Customer::emojiController);
    t.Field("bCanUseEmoji", &Customer::bCanUseEmoji);
});
