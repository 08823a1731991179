#include "cafe/CafeTable.h"

#include "cafe/CafeChair.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeReception.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "items/ItemBatchHandler.h"
#include "items/Items.h"
#include "physics/Collider.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/Customer.h"
#include "shoppers/MoneyBox.h"
#include "staff/StaffParts.h"

namespace {

bool IsPlayerCollider(const Collider* other) { return other && other->gameObject() && other->gameObject()->CompareTag("Player"); }

PlayerController* PlayerAt(const Collider* other) {
    if (auto* p = other->gameObject()->GetComponent<PlayerController>()) return p;
    GameManager* hub = GameManager::Instance.Get();
    return hub ? hub->playerController() : nullptr;
}

void PokeReception() {
    GameManager* hub = GameManager::Instance.Get();
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    if (CafeReception* reception = cafe ? cafe->cafeReception.Get() : nullptr) reception->OnReachAtCasher();
}

}  // namespace

CafeTable::CafeTable() = default;
CafeTable::~CafeTable() = default;

void CafeTable::OnEnable() {
    // Until Start has loaded the save, loaded_ is false and isUnlocked cannot be relied on, so the
    // collider is left as it is and Start settles it.
    _collider = GetComponent<Collider>();
    // A locked table's zone stays off until it is bought.
    if (loaded_ && _collider) _collider->SetEnabled(isUnlocked);
}

void CafeTable::Start() {
    saveDataComponent_ = GetComponent<SaveDataComponent>();
    LoadData();
    loaded_ = true;
    if (isUnlocked)
        OnUnlock();
    else if (Collider* zone = _collider.Get())
        zone->SetEnabled(false);
}

void CafeTable::OnUnlock() {
    isUnlocked = true;
    if (Collider* zone = _collider.Get()) zone->SetEnabled(true);
    for (const auto& chair : chairs)
        if (chair) {
            // Start comes through here too, so an unlocked table begins each run of the game with
            // clean seats.
            chair->_cafeTable = this;
            chair->isCleaned = true;
        }
    SaveData();
}

CafeChair* CafeTable::CheckChairAveilabe() const {
    if (!isUnlocked) return nullptr;
    for (const auto& chair : chairs)
        if (chair && chair->IsFree()) return chair.Get();
    return nullptr;
}

CafeChair* CafeTable::GetUnQupyedChair() {
    CafeChair* chair = CheckChairAveilabe();
    if (chair) chair->isTaken = true;
    return chair;
}

// ---- serving the player --------------------------------------------------------------------

void CafeTable::OnTriggerStay(Collider* other) {
    if (!isUnlocked || !IsPlayerCollider(other) || isItemHandlerInTrigger) return;
    PlayerController* player = PlayerAt(other);
    if (!player || !player->IsMoving()) return;
    ItemBatchHandler* handler = other->gameObject()->GetComponentInChildren<ItemBatchHandler>();
    if (!handler) return;
    isItemHandlerInTrigger = true;
    // A run still finishing its last hop from the previous visit goes on with this one: it is
    // never cut mid-hop, which would leave a dish or plate hanging in the air.
    Ref<ItemBatchHandler> ref(handler);
    if (!dishRoutine.IsRunning()) dishRoutine = StartRoutine(DishRoutine(ref));
    if (!plateRoutine.IsRunning()) plateRoutine = StartRoutine(PlateRoutine(ref));
}

void CafeTable::OnTriggerExit(Collider* other) {
    if (IsPlayerCollider(other)) isItemHandlerInTrigger = false;
}

Routine CafeTable::DishRoutine(Ref<ItemBatchHandler> handler) {
    for (;;) {
        // A copy, because the routine suspends inside the loop and a change to `chairs` would
        // invalidate the iteration.
        const std::vector<Ref<CafeChair>> seats = chairs;
        for (const auto& seat : seats) {
            if (!isItemHandlerInTrigger || !handler) co_return;
            CafeChair* chair = seat.Get();
            if (!chair || !chair->itemDetails || chair->isFoodAllreadyGot) continue;
            // Chairs are tried in order: if two guests want the same dish and the stack holds one,
            // the first chair gets it and the second is passed over until a later round.
            Items* dish = handler->GiveItemOfType(chair->itemDetails->itemType);
            if (!dish) continue;
            // Set before the hop, so GetItemTakerPublicRack does not offer the chair to anyone
            // else while the dish is in the air.
            chair->isFoodAllreadyGot = true;
            chair->StopWatting();
            if (AudioManager* audio = AudioManager::instance.Get()) audio->OnCashirBill();
            Ref<Customer> guest = chair->customer;
            Ref<GameObject> dishObject(dish->gameObject());
            co_await GameManager::AnimateItemJump(Ref<Transform>(dish->transform()), chair->foodPos);
            // The guest must be the one who sat here before the hop; a newcomer in the same chair
            // does not get this dish.
            if (seat && guest && seat->customer.Get() == guest.Get()) {
                seat->StartEating();
            } else if (dishObject) {
                // The guest left while the dish was on its way (nightfall): nobody eats it.
                Destroy(dishObject.Get());
            }
        }
        if (!isItemHandlerInTrigger) co_return;
        // Paces whole rounds, not single dishes: within a round one hop follows the other without
        // a pause.
        co_await Seconds(kDishPassPause);
        if (!isItemHandlerInTrigger) co_return;
    }
}

Routine CafeTable::PlateRoutine(Ref<ItemBatchHandler> handler) {
    for (;;) {
        const std::vector<Ref<CafeChair>> seats = chairs;
        for (const auto& seat : seats) {
            if (!isItemHandlerInTrigger || !handler) co_return;
            CafeChair* chair = seat.Get();
            if (!chair || !chair->servedPlate || chair->isCleaned) continue;
            if (!handler->itemStackerSetting.CanReceive() || handler->itemCount() >= handler->slotCount()) continue;
            Items* plate = chair->servedPlate->GetComponent<Items>();
            if (!plate) continue;
            // The plate is carried (listed and seated in its slot) and the seat clean in the
            // same step, then it hops there: whatever fills the stack meanwhile, or stops this
            // run, the plate is never seated in a carried slot without being on the list.
            const glm::vec3 from = plate->transform()->position();
            handler->ReceiveItem(plate);
            // The seat is clean before the reception hears of it, so it can be offered.
            chair->servedPlate.Reset();
            chair->isCleaned = true;
            if (AudioManager* audio = AudioManager::instance.Get()) audio->OnItemDrop();
            PokeReception();
            co_await StaffParts::HopInto(plate, from, plate->transform()->parent());
        }
        if (!isItemHandlerInTrigger) co_return;
        co_await Seconds(kPlatePassPause);
        if (!isItemHandlerInTrigger) co_return;
    }
}

// ---- saving --------------------------------------------------------------------------------

void CafeTable::SaveData() {
    if (SaveDataComponent* save = saveDataComponent_.Get()) save->Save();
}

void CafeTable::LoadData() {
    if (SaveDataComponent* save = saveDataComponent_.Get()) save->Load();
}

// Of these fields isUnlocked alone is marked kSaveable.
REGISTER_COMPONENT(CafeTable, 0, [](auto& t) {
    t.Field("isUnlocked", &CafeTable::isUnlocked, kEditor | kSaveable);
    t.Field("chairs", &CafeTable::chairs);
    t.Field("moneyBox", &CafeTable::moneyBox);
    t.Operation("OnUnlock", &CafeTable::OnUnlock);
});
