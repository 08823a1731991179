#include "cafe/CafeCookingMachine.h"

#include "cafe/CafeManager.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "items/ItemAutoRefillStacker.h"
#include "items/ItemBatchHandler.h"
#include "items/Items.h"
#include "items/StoreRack.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "staff/StaffParts.h"
#include "tween/Sequence.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"

namespace {

bool IsPlayer(const Collider* other) { return other && other->gameObject() && other->gameObject()->CompareTag("Player"); }

// Falls back to the hub's player when the tagged object has no PlayerController. Call IsPlayer
// first, as `other` is not checked here.
PlayerController* PlayerOf(const Collider* other) {
    if (auto* p = other->gameObject()->GetComponent<PlayerController>()) return p;
    GameManager* hub = GameManager::Instance.Get();
    return hub ? hub->playerController() : nullptr;
}

// Looks at the first child alone. Cooking detaches the raw item before creating the dish, which
// makes the dish that first child.
Items* ItemIn(Transform* place) {
    if (!place || place->childCount() == 0) return nullptr;
    return place->children().front()->gameObject()->GetComponent<Items>();
}

}  // namespace

CafeCookingMachine::CafeCookingMachine() = default;
CafeCookingMachine::~CafeCookingMachine() = default;

CafeManager* CafeCookingMachine::Manager() {
    GameManager* hub = GameManager::Instance.Get();
    return hub ? hub->cafeManager() : nullptr;
}

void CafeCookingMachine::Start() {
    for (auto& slot : placementDatas) {
        if (RectTransform* bar = slot.worldProgressBar.Get()) bar->gameObject()->SetActive(false);
        if (Image* fill = slot.filler.Get()) fill->fillAmount = 0.0f;
    }
    saveDataComponent_ = GetComponent<SaveDataComponent>();
    LoadData();
    // Tested after the load, so a saved unlock counts. The menu is not saved, so the dish has to
    // be added again; AddItemDetails ignores a kind already listed.
    if (bIsUnlocked) OnUnlock();
}

void CafeCookingMachine::OnUnlock() {
    bIsUnlocked = true;
    if (CafeManager* cafe = Manager())
        cafe->AddItemDetails(itemDetails);
    else
        Log::Warning("CafeCookingMachine {0}: no CafeManager in the scene; its dish is on no menu.", name());
    SaveData();
}

// ---- slots ---------------------------------------------------------------------------------

bool CafeCookingMachine::CanReceive() const {
    for (const auto& slot : placementDatas)
        if (slot.IsFree()) return true;
    return false;
}

bool CafeCookingMachine::CanGive() const {
    for (const auto& slot : placementDatas)
        if (slot.IsCooked()) return true;
    return false;
}

// The pointer leads into placementDatas and goes stale if that vector is reallocated, so the
// routines keep an index across their waits.
PlacementData* CafeCookingMachine::GetAvliableCookingSlot() {
    for (auto& slot : placementDatas)
        if (slot.IsFree()) return &slot;
    return nullptr;
}

PlacementData* CafeCookingMachine::GetAvliableCookedItem() {
    for (auto& slot : placementDatas)
        if (slot.IsCooked()) return &slot;
    return nullptr;
}

int CafeCookingMachine::IndexOf(const PlacementData* slot) const {
    for (std::size_t i = 0; i < placementDatas.size(); ++i)
        if (&placementDatas[i] == slot) return static_cast<int>(i);
    return -1;
}

void CafeCookingMachine::Cooking(PlacementData& slot) {
    Transform* place = slot.registerPos.transform.Get();
    if (!place) return;
    if (place->childCount() > 0) {
        GameObject* raw = place->children().front()->gameObject();
        // Out of the slot at once, so the dish is the slot's first child from now on.
        raw->transform()->SetParent(nullptr, true);
        Destroy(raw);
    }
    GameObject* dishTemplate = slot.itemPrefab.Get();
    if (!dishTemplate) {
        Log::Error("CafeCookingMachine {0}: a cooking slot has no dish template; nothing is served from it.", name());
        return;
    }
    GameObject* dish = Instantiate(dishTemplate, place->position(), glm::quat(1, 0, 0, 0), place);
    if (dish) dish->transform()->SetLocalScale(afterCookedScale);
}

// ---- the player ----------------------------------------------------------------------------

bool CafeCookingMachine::ChefsRunIt() {
    CafeManager* cafe = Manager();
    return cafe && cafe->IsAnyChefHired();
}

void CafeCookingMachine::OnTriggerStay(Collider* other) {
    if (!IsPlayer(other)) return;
    if (ChefsRunIt()) {
        // A chef hired while the player stood here: the player's runs end now, not at an
        // exit the machine would no longer listen to.
        if (isItemHandlerInTrigger) StopServingPlayer();
        return;
    }
    PlayerController* player = PlayerOf(other);
    if ((player && player->IsMoving()) || isItemHandlerInTrigger) return;
    ItemBatchHandler* handler = other->gameObject()->GetComponentInChildren<ItemBatchHandler>();
    if (!handler) {
        Log::Error("ItemBatchHandler not found: {0} {1}", other->name(), other->gameObject()->name());
        return;
    }
    ServePlayer(handler);
}

void CafeCookingMachine::ServePlayer(ItemBatchHandler* handler) {
    isItemHandlerInTrigger = true;
    Ref<ItemBatchHandler> ref(handler);
    // Decided on arrival: a stack with nothing to give then gets no new giving run, whatever it
    // picks up during the visit.
    if (handler->itemStackerSetting.CanGive()) {
        handler->ReorderItemsToBack(itemType);
        Log::Info("StartGivingItem : {0}", gameObject()->name());
        // A run in the middle of a hop finishes it and goes on; cutting it there would leave
        // the item in the air, off the stack and out of the slot.
        if (!givingHop_) {
            // The last visit's run may still be waiting for a slot or in its pause, since
            // OnTriggerExit does not stop it. It is replaced so that two runs do not draw from one
            // stack.
            StopRoutine(givingRoutine);
            givingRoutine = StartRoutine(GivingRoutine(ref));
        }
    }
    // The taking run starts even when the stack is full on arrival: it waits for room, so a
    // player who arrives loaded with raw items gets the dishes once those are handed in.
    {
        Log::Info("StartTakingItem : {0}", gameObject()->name());
        if (!takingHop_) {
            StopRoutine(takingRoutine);
            takingRoutine = StartRoutine(TakingRoutine(ref));
        }
    }
}

void CafeCookingMachine::OnTriggerExit(Collider* other) {
    // Heard whether or not chefs run the machine, so a stay begun before the first hire ends.
    if (!IsPlayer(other)) return;
    StopServingPlayer();
}

void CafeCookingMachine::StopServingPlayer() {
    isItemHandlerInTrigger = false;
    // An item in mid-hop still lands (in its slot or in the stack); the run ends after it.
    if (!takingHop_) StopRoutine(takingRoutine);
    if (!givingHop_) StopRoutine(givingRoutine);
}

// A routine cut in mid-hop cannot lower its own hop flag. Left up, that flag would make
// ServePlayer skip starting the run from then on.
void CafeCookingMachine::OnDisable() {
    // Disabling ends both runs wherever they were.
    givingHop_ = takingHop_ = false;
    isItemHandlerInTrigger = false;
}

Routine CafeCookingMachine::GivingRoutine(Ref<ItemBatchHandler> handler) {
    for (;;) {
        if (!isItemHandlerInTrigger) co_return;
        auto ready = [this, &handler] {
            return !handler || !isItemHandlerInTrigger || ChefsRunIt() ||
                   (CanReceive() && handler->itemStackerSetting.CanGive());
        };
        co_await Until(ready);
        if (!handler || !isItemHandlerInTrigger || ChefsRunIt()) co_return;
        Items* item = handler->GiveItemOfType(itemType);
        if (!item) co_return;
        PlacementData* free = GetAvliableCookingSlot();
        if (!free) {
            handler->ReceiveItem(item);  // back onto the stack rather than lost
            co_return;
        }
        const int index = IndexOf(free);
        Ref<Transform> place = free->registerPos.transform;
        givingHop_ = true;
        co_await GameManager::AnimateItemJump(Ref<Transform>(item->transform()), place);
        givingHop_ = false;
        PlacementData& slot = placementDatas[static_cast<std::size_t>(index)];
        if (AudioManager* audio = AudioManager::instance.Get()) audio->OnCashirBill();
        slot.registerPos.bIsOccupied = true;
        Ref<CafeCookingMachine> self(this);
        slot.StratCooking([self](PlacementData& s) {
            if (self) self->Cooking(s);
        });
        co_await Seconds(itemAraiveTime);
        if (!isItemHandlerInTrigger) co_return;
    }
}

Routine CafeCookingMachine::TakingRoutine(Ref<ItemBatchHandler> handler) {
    for (;;) {
        if (!isItemHandlerInTrigger) co_return;
        auto ready = [this, &handler] {
            return !handler || !isItemHandlerInTrigger || ChefsRunIt() ||
                   (CanGive() && handler->itemStackerSetting.CanReceive());
        };
        co_await Until(ready);
        if (!handler || !isItemHandlerInTrigger || ChefsRunIt()) co_return;
        PlacementData* cooked = GetAvliableCookedItem();
        Items* dish = cooked ? ItemIn(cooked->registerPos.transform.Get()) : nullptr;
        if (!cooked || !dish) co_return;
        // The dish is on the carried stack (and seated in its slot there) before it hops, and
        // the cooking slot is free from the same moment: a run stopped mid-hop leaves it
        // carried, never in the machine while listed or carried while unlisted.
        if (handler->itemCount() >= handler->slotCount()) co_return;  // a stack without a free slot
        const glm::vec3 from = dish->transform()->position();
        handler->ReceiveItem(dish);
        cooked->bIsCooked = false;
        cooked->registerPos.bIsOccupied = false;
        if (AudioManager* audio = AudioManager::instance.Get()) audio->OnItemDrop();
        takingHop_ = true;
        co_await StaffParts::HopInto(dish, from, dish->transform()->parent());
        takingHop_ = false;
        if (!handler) co_return;
        co_await Seconds(itemAraiveTime);
        if (!isItemHandlerInTrigger) co_return;
    }
}

// ---- saving --------------------------------------------------------------------------------

void CafeCookingMachine::SaveData() {
    if (SaveDataComponent* save = saveDataComponent_.Get()) save->Save();
}

void CafeCookingMachine::LoadData() {
    if (SaveDataComponent* save = saveDataComponent_.Get()) save->Load();
}

// bIsUnlocked is the one field marked kSaveable, so slot contents do not reach the save.
REGISTER_COMPONENT(CafeCookingMachine, 0, [](auto& t) {
    t.Field("bIsUnlocked", &CafeCookingMachine::bIsUnlocked, kEditor | kSaveable);
    t.Field("itemType", &CafeCookingMachine::itemType);
    t.Field("itemDetails", &CafeCookingMachine::itemDetails);
    t.Field("itemAraiveTime", &CafeCookingMachine::itemAraiveTime);
    t.Field("afterCookedScale", &CafeCookingMachine::afterCookedScale);
    t.Field("itemReciverStacker", &CafeCookingMachine::itemReciverStacker);
    t.Field("itemGiverStacker", &CafeCookingMachine::itemGiverStacker);
    t.Field("placementDatas", &CafeCookingMachine::placementDatas);
    t.Field("registerPos", &CafeCookingMachine::registerPos);
    t.Operation("OnUnlock", &CafeCookingMachine::OnUnlock);
});
