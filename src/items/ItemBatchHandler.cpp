/*
 * Runs a character's carried pile: it builds the swaying column of slots, keeps the list of goods
 * in step with them and moves goods to and from fixed stacks. The k-th entry of currentItems
 * belongs in the k-th slot, so removing from the middle or reordering seats the goods again. For
 * the player, entering a volume picks a routine by the stack's role; the routine changes both
 * lists first and then awaits one hop per good. transferRoutine and transferStacker_ are set
 * together and limit the player to one run at a time.
 */
#include "items/ItemBatchHandler.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "guidance/ArrowIndicatorManager.h"
#include "items/HopLanding.h"
#include "items/ItemBatchStacker.h"
#include "items/PublicRack.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "physics/SpringJoint.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "tween/TransformTweens.h"

namespace {

ItemBatchStacker* StackerOf(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("ItemBatchStacker")) return nullptr;
    return other->gameObject()->GetComponentInParent<ItemBatchStacker>();
}

// Passing true keeps the good's world size whatever the slot's scale. The place and turn it also
// keeps are then zeroed, so the good stands exactly on the slot.
void Seat(Transform* t, Transform* slot) {
    t->SetParent(slot, true);
    t->SetLocalPosition(glm::vec3(0.0f));
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

}  // namespace

// ---- the column -------------------------------------------------------------------------

void ItemBatchHandler::Start() {
    if (Transform* parent = transform()->parent())
        playerController = parent->gameObject()->GetComponent<PlayerController>();
    BuildColumn();
}

// One step of the column, in world axes and not turned with the character: Up with a spacing of
// 0.4 gives (0, 0.4, 0).
glm::vec3 ItemBatchHandler::AxisOffset() const {
    glm::vec3 axis(0, 0, 1);
    if (stackingAxis == LayeringDirection::Right) axis = {1, 0, 0};
    if (stackingAxis == LayeringDirection::Up) axis = {0, 1, 0};
    return axis * stackingSpacesPerObj;
}

void ItemBatchHandler::BuildColumn() {
    if (slotHolder_) return;
    GameObject* holder = scene()->CreateObject(gameObject()->name() + " Slots");
    slotHolder_ = holder;
    // OnEnable and OnDisable do nothing while there is no holder, so its first state is copied
    // here; a hidden character's column starts hidden.
    holder->SetActive(gameObject()->activeInHierarchy());
    GameObject* slotTemplate = emptyStackingObj.Get();
    if (!slotTemplate) {
        if (numberOfEmptyObj > 0) Log::Error("Carried stack {0} has no slot template; it has no slots.", transform()->Path());
        return;
    }
    Rigidbody* base = baseStackingRigidbody.Get();
    if (!base) Log::Error("Carried stack {0} has no base body; its column hangs from the stack itself.", transform()->Path());
    Transform* previous = base ? base->transform() : transform();
    Rigidbody* previousBody = base;
    // The limit is a float, so a fraction adds a slot: 2.5 lets i run through 1, 2 and 3 and
    // builds three. Zero or less builds none.
    for (int i = 1; static_cast<float>(i - 1) < numberOfEmptyObj; ++i) {
        GameObject* slot = Instantiate(slotTemplate, transform()->position(), glm::quat(1, 0, 0, 0), holder->transform());
        if (!slot) break;
        // The slot is off while it is placed and joined, so it wakes one step from its neighbour
        // with the joint already tied. Left on, it would be live at the handler's own position.
        slot->SetActive(false);
        itemStackerSetting.itemSlots.emplace_back(slot->transform());
        slot->transform()->SetPosition(previous->position() + AxisOffset());
        if (SpringJoint* joint = slot->GetComponent<SpringJoint>()) joint->connectedBody = previousBody;
        slot->SetActive(true);
        previous = slot->transform();
        previousBody = slot->GetComponent<Rigidbody>();
    }
}

void ItemBatchHandler::FixedUpdate() {
    // A carrier moved far at once (placed somewhere by code) would tear its springs: put the
    // column back where it belongs, at rest.
    auto& slots = itemStackerSetting.itemSlots;
    if (slots.empty() || !slots.front()) return;
    Rigidbody* base = baseStackingRigidbody.Get();
    Transform* anchor = base ? base->transform() : transform();
    const glm::vec3 rest = anchor->position() + AxisOffset();
    // Only the lowest slot is measured, so sway higher up causes no reset. An anchor moved 10
    // units at once leaves that slot about 10 from its rest place, past the limit of 3; a lag of
    // 0.5 returns here.
    if (glm::length(slots.front()->position() - rest) < kColumnResetDistance) return;
    glm::vec3 p = anchor->position();
    for (auto& slot : slots) {
        if (!slot) continue;
        p += AxisOffset();
        slot->SetPosition(p);
        if (auto* rb = slot->gameObject()->GetComponent<Rigidbody>()) {
            // Speed left over from the stretched springs would carry the slots off again.
            rb->SetVelocity(glm::vec3(0.0f));
            rb->SetAngularVelocity(glm::vec3(0.0f));
        }
    }
}

void ItemBatchHandler::OnEnable() {
    if (GameObject* holder = slotHolder_.Get()) holder->SetActive(true);
}

void ItemBatchHandler::OnDisable() {
    if (GameObject* holder = slotHolder_.Get()) holder->SetActive(false);
}

void ItemBatchHandler::OnDestroy() {
    // The holder is a root object, so it would otherwise outlive the character.
    if (GameObject* holder = slotHolder_.Get()) Destroy(holder);
}

// ---- operations -------------------------------------------------------------------------

void ItemBatchHandler::ReceiveItem(Items* newItem) {
    if (!itemStackerSetting.CanReceive() || !newItem) return;
    itemStackerSetting.currentItems.emplace_back(newItem);
    PositionItem(newItem->gameObject(), itemCount() - 1);
    UpdateUI();
}

// Takes the newest good whatever its kind. Those below keep their indexes, so nothing is seated
// again, and the good stays parented to its slot until the caller moves it.
Items* ItemBatchHandler::GiveItem() {
    if (!itemStackerSetting.CanGive()) return nullptr;
    Items* item = itemStackerSetting.currentItems.back().Get();
    itemStackerSetting.currentItems.pop_back();
    UpdateUI();
    return item;
}

// Searches from the newest down and returns null, changing nothing, when the kind is not carried.
// Those above the gap drop one index: from tea, cake, tea, taking the cake moves the upper tea
// from slot 2 to slot 1.
Items* ItemBatchHandler::GiveItemOfType(ItemType type) {
    auto& items = itemStackerSetting.currentItems;
    for (std::size_t i = items.size(); i-- > 0;) {
        Items* item = items[i].Get();
        if (!item || item->itemType != type) continue;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        ReloadItemsVisuals();
        UpdateUI();
        return item;
    }
    return nullptr;
}

// Keeps the order inside both groups: with plates as the target, plate, cake, plate, tea becomes
// cake, tea, plate, plate. GiveItem, which takes from the end, then hands out the plates first.
void ItemBatchHandler::ReorderItemsToBack(ItemType targetType) {
    Log::Info("Reordering items of type {0} to the back", ItemTypeName(targetType));
    std::vector<Ref<Items>> others, targets;
    for (auto& item : itemStackerSetting.currentItems)
        (item && item->itemType == targetType ? targets : others).push_back(item);
    const std::size_t moved = targets.size();
    others.insert(others.end(), targets.begin(), targets.end());
    itemStackerSetting.currentItems = std::move(others);
    Log::Info("Reordered {0} items of type {1}", moved, ItemTypeName(targetType));
    ReloadItemsVisuals();
}

void ItemBatchHandler::ReloadItemsVisuals() {
    Log::Info("Reloading item visuals");
    auto& items = itemStackerSetting.currentItems;
    // The order matters for the full sign: each PositionItem call takes the sign along, so going
    // upwards leaves it on the highest good.
    for (std::size_t k = 0; k < items.size(); ++k)
        if (Items* item = items[k].Get()) PositionItem(item->gameObject(), static_cast<int>(k));
    Log::Info("Reloaded visuals for {0} items", items.size());
}

void ItemBatchHandler::PositionItem(GameObject* obj, int index) {
    auto& slots = itemStackerSetting.itemSlots;
    if (index < 0 || index >= static_cast<int>(slots.size()) || !slots[static_cast<std::size_t>(index)]) {
        Log::Warning("Not enough item slot transforms defined.");
        return;
    }
    Transform* slot = slots[static_cast<std::size_t>(index)].Get();
    if (obj) Seat(obj->transform(), slot);
    if (GameObject* sign = fullIndicatorCanvas.Get()) Seat(sign->transform(), slot);
}

void ItemBatchHandler::UpdateUI() {
    if (!showFullIndicator) return;
    if (GameObject* sign = fullIndicatorCanvas.Get())
        sign->SetActive(itemCount() >= itemStackerSetting.maxCapacity);
}

// ---- the player's transfers ---------------------------------------------------------------

void ItemBatchHandler::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("ItemBatchStacker")) return;
    if (!playerController || PlayerController::bIsCarryingTrolly) return;
    ItemBatchStacker* stacker = StackerOf(other);
    if (!stacker) return;
    currentInteractingStacker = stacker;
    StartTransferWith(stacker);
}

// The role is named from the fixed stack's side, so a Giver makes this stack receive. It is called
// on entry and on a handover only: a player waiting at a shelf when night ends must walk out and
// in again.
void ItemBatchHandler::StartTransferWith(ItemBatchStacker* stacker) {
    switch (stacker->stackerType) {
        // Ordinary exchanges stop at night; only stinking goods are carried off then.
        case BatchStackerType::Giver:
            if (!NightManager::isNightActive) HandleItemsReceive(stacker);
            break;
        case BatchStackerType::Receiver:
            if (!NightManager::isNightActive) HandleItemsGive(stacker);
            break;
        case BatchStackerType::NightStink: HandleNightItemsReceive(stacker); break;
    }
}

void ItemBatchHandler::OnTriggerExit(Collider* other) {
    ItemBatchStacker* stacker = StackerOf(other);
    if (!stacker) return;
    // A run belongs to the stack it deals with: walking out of that stack's volume ends it,
    // also when the volume of a neighbouring stack was entered on the way (which then takes
    // over), so goods never keep flying from a shelf the player has left.
    if (stacker == transferStacker_.Get()) {
        transferRoutine.Stop();
        // The handle is emptied before the next start, because the Handle methods refuse while it
        // tests true. Entering A, then B, then leaving A stops A's run and starts B's here;
        // leaving B afterwards just ends the run.
        transferRoutine = RoutineHandle();
        transferStacker_ = nullptr;
        if (ItemBatchStacker* next = currentInteractingStacker.Get(); next && next != stacker) StartTransferWith(next);
    }
    if (stacker == currentInteractingStacker.Get()) currentInteractingStacker = nullptr;
}

void ItemBatchHandler::HandleItemsReceive(ItemBatchStacker* stacker) {
    if (itemStackerSetting.CanReceive() && stacker->CanGive() && !transferRoutine) {
        transferRoutine = StartRoutine(ReceiveItemsRoutine(stacker));
        transferStacker_ = stacker;
    }
}

void ItemBatchHandler::HandleItemsGive(ItemBatchStacker* stacker) {
    if (itemStackerSetting.CanGive() && stacker->CanReceive() && !transferRoutine) {
        transferRoutine = StartRoutine(GiveItemsRoutine(stacker));
        transferStacker_ = stacker;
    }
}

void ItemBatchHandler::HandleNightItemsReceive(ItemBatchStacker* stacker) {
    if (itemStackerSetting.CanReceive() && stacker->CanGive() && !transferRoutine) {
        transferRoutine = StartRoutine(ReceiveNightItemsRoutine(stacker));
        transferStacker_ = stacker;
    }
}

Routine ItemBatchHandler::ReceiveItemsRoutine(Ref<ItemBatchStacker> stacker) {
    while (stacker && itemStackerSetting.CanReceive() && stacker->CanGive()) {
        // Tested before the shelf gives anything up: with a capacity above the number of slots,
        // the good would already be off the shelf when the index below ran past the end.
        if (itemCount() >= slotCount()) {
            Log::Error("Not enough item slots! Cannot position item.");
            co_return;
        }
        Items* item = stacker->GiveItemOfType(stacker->itemType);
        if (!item) co_return;
        item->gameObject()->SetActive(true);
        // Read before ReceiveItem raises the count: with 2 goods carried, the new one gets index
        // 2, the third slot.
        Ref<Transform> target = itemStackerSetting.itemSlots[static_cast<std::size_t>(itemCount())];
        ReceiveItem(item);
        PlayDropSound();
        co_await AnimateItemJump(item->transform(), target);
    }
}

Routine ItemBatchHandler::GiveItemsRoutine(Ref<ItemBatchStacker> stacker) {
    while (stacker && itemStackerSetting.CanGive() && stacker->CanReceive()) {
        // The fixed stack's kind decides what is handed over. Goods of other kinds stay carried,
        // and the run ends when none of the right kind is left.
        Items* item = GiveItemOfType(stacker->itemType);
        if (!item) co_return;
        stacker->ReceiveItem(item);
        item->gameObject()->SetActive(true);
        Ref<Transform> target = stacker->GetFirstEmptySlot();
        if (!target) co_return;
        PlayDropSound();
        co_await AnimateItemJump(item->transform(), target);
    }
}

Routine ItemBatchHandler::ReceiveNightItemsRoutine(Ref<ItemBatchStacker> stacker) {
    while (stacker && itemStackerSetting.CanReceive() && stacker->CanGiveOfType(ItemType::StinkItems)) {
        if (itemCount() >= slotCount()) {
            Log::Error("Not enough item slots! Cannot position item.");
            co_return;
        }
        Items* item = stacker->GiveItemOfType(ItemType::StinkItems);
        if (!item) {
            ClearRack(stacker.Get());
            co_return;
        }
        item->gameObject()->SetActive(true);
        Ref<Transform> target = itemStackerSetting.itemSlots[static_cast<std::size_t>(itemCount())];
        ReceiveItem(item);
        PlayDropSound();
        // Tested before the last hop is awaited, so a player who walks off during it still leaves
        // the rack cleared. With two stinking goods, the first pass finds one left and does
        // nothing; the second finds none and clears.
        if (!stacker->CanGiveOfType(ItemType::StinkItems)) ClearRack(stacker.Get());
        co_await AnimateItemJump(item->transform(), target);
    }
}

void ItemBatchHandler::ClearRack(ItemBatchStacker* stacker) {
    if (!stacker) return;
    stacker->stackerType = BatchStackerType::Receiver;
    stacker->UpdateUI();
    if (NightManager* night = NightManager::Instance.Get())
        night->RemoveTaskObject(stacker->gameObject(), PublicRack::kNightTaskKind);
    GameManager* hub = GameManager::Instance;
    if (ArrowIndicatorManager* arrows = hub ? hub->arrowIndicatorManager() : nullptr)
        arrows->RemoveTarget(stacker->arrowIndicatorTransformOffset.Get());
}

// The tween aims at where the slot is when the hop starts, but the slot may sway or travel during
// the flight; the final Seat closes that gap. Both references are tested again after the wait,
// since either object can be destroyed meanwhile.
Routine ItemBatchHandler::AnimateItemJump(Ref<Transform> item, Ref<Transform> targetSlot) {
    if (!item || !targetSlot) co_return;
    HopLanding landing(item.Get(), targetSlot.Get());
    co_await landing.Follow(
        Tweens::DOJump(item.Get(), targetSlot->position(), kHopHeight, 1, kHopTime).SetEase(Ease::OutQuad));
    if (landing.Superseded()) co_return;  // passed on mid-flight: the newer hop seats it
    // Comes before the test below, so the landing counts as finished on both ways out.
    landing.Landed();
    if (!item || !targetSlot) co_return;
    Seat(item.Get(), targetSlot.Get());
}

void ItemBatchHandler::PlayDropSound() {
    if (AudioManager* audio = AudioManager::instance) audio->OnItemDrop();
}

REGISTER_COMPONENT(ItemBatchHandler, 0, [](auto& t) {
    t.Field("numberOfEmptyObj", &ItemBatchHandler::numberOfEmptyObj);
    t.Field("stackingSpacesPerObj", &ItemBatchHandler::stackingSpacesPerObj);
    t.Field("baseStackingRigidbody", &ItemBatchHandler::baseStackingRigidbody);
    t.Field("emptyStackingObj", &ItemBatchHandler::emptyStackingObj);
    t.Field("stackingAxis", &ItemBatchHandler::stackingAxis);
    t.Field("fullIndicatorCanvas", &ItemBatchHandler::fullIndicatorCanvas);
    t.Field("showFullIndicator", &ItemBatchHandler::showFullIndicator);
    t.Field("itemStackerSetting", &ItemBatchHandler::itemStackerSetting);
    t.Field("playerController", &ItemBatchHandler::playerController, kRuntime);
    t.Field("currentInteractingStacker", &ItemBatchHandler::currentInteractingStacker, kRuntime);
});
