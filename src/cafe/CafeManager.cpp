/*
 * Holds the cafe's shared lists and answers questions about them: which seat is free, what a guest
 * orders, which dish counter and chair a waiter should join. Machines add their dishes to the menu
 * as they unlock, and the matcher pairs open orders with stocked counters. Calls that hand out a
 * seat or a waiter job reserve it before they return, while the plain lookups leave that to the
 * caller.
 */
#include "cafe/CafeManager.h"

#include <algorithm>

#include "cafe/CafeChair.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeReception.h"
#include "cafe/CafeTable.h"
#include "core/SaveDataComponent.h"
#include "items/ItemBatchStacker.h"
#include "items/ItemDustbinHandler.h"
#include "items/StoreRack.h"
#include "scene/Reflection.h"
#include "util/Random.h"

CafeManager::CafeManager() = default;
CafeManager::~CafeManager() = default;

void CafeManager::Start() {
    saveDataComponent_ = GetComponent<SaveDataComponent>();
    LoadData();
    if (bIsUnlocked) Unlocked();
}

void CafeManager::Unlocked() {
    bIsUnlocked = true;
    if (CafeReception* reception = cafeReception.Get()) reception->OnUnlock();
    SaveData();
}

// ---- seats -------------------------------------------------------------------------------

bool CafeManager::CheckChairAviable() const {
    for (const auto& table : cafeTables)
        if (table && table->CheckChairAveilabe()) return true;
    return false;
}

CafeChair* CafeManager::GetUnQupyedChair() {
    for (const auto& table : cafeTables)
        if (table)
            if (CafeChair* chair = table->GetUnQupyedChair()) return chair;
    return nullptr;
}

// ---- menu ----------------------------------------------------------------------------------

std::optional<ItemDetails> CafeManager::DecideOrder() const {
    if (cafeItems.empty()) return std::nullopt;
    // The size is an exclusive bound: a menu of three dishes gives index 0, 1 or 2. The empty menu
    // is ruled out first because it has no valid index.
    const int index = Random::Range(0, static_cast<int>(cafeItems.size()));
    return cafeItems[static_cast<std::size_t>(index)];
}

// The first entry of a kind wins, and a later one is dropped even if its other details differ. A
// repeated unlock therefore does not skew the draw in DecideOrder.
void CafeManager::AddItemDetails(const ItemDetails& itemDetails) {
    for (const auto& dish : cafeItems)
        if (dish.itemType == itemDetails.itemType) return;
    cafeItems.push_back(itemDetails);
}

GameObject* CafeManager::GetItemPrefab(ItemType itemType) const {
    for (const auto& raw : cafeRawItems)
        if (raw.itemType == itemType) return raw.itemPrefab.Get();
    return nullptr;
}

// ---- open orders ---------------------------------------------------------------------------

void CafeManager::AddOrderChair(CafeChair* chair) {
    // A chair listed twice would enter its pairs twice in the waiter draw and be picked more
    // often.
    if (!chair) return;
    for (const auto& c : ordersChairs)
        if (c.Get() == chair) return;
    ordersChairs.emplace_back(chair);
}

void CafeManager::RemoveOrderChair(CafeChair* chair) {
    std::erase_if(ordersChairs, [chair](const Ref<CafeChair>& c) { return c.Get() == chair; });
}

bool CafeManager::CheckIsAnyOrderAvilable() const { return !ordersChairs.empty(); }

// ---- waiters -------------------------------------------------------------------------------

bool CafeManager::FindWorkByReceiverNeeds(ItemBatchStacker*& giver, CafeChair*& receiver) {
    struct Pair {
        ItemBatchStacker* counter;
        CafeChair* chair;
    };
    // Pairs are drawn, not counters, so a counter that suits more chairs comes up more often. If
    // counter A matches two waiting chairs and counter B one, there are three pairs and A is
    // chosen two times in three.
    std::vector<Pair> pairs;
    const std::vector<Ref<CafeChair>> orders = ordersChairs;
    for (const auto& machineRef : CafeCookingMachines) {
        CafeCookingMachine* machine = machineRef.Get();
        if (!machine) continue;
        ItemBatchStacker* counter = machine->itemReciverStacker.Get();
        if (!counter || !counter->CanGive() || counter->registerPos.bIsOccupied) continue;
        for (const auto& chairRef : orders) {
            CafeChair* chair = chairRef.Get();
            if (!chair || !chair->itemDetails || chair->registerPos.bIsOccupied) continue;
            if (chair->itemDetails->itemType != counter->itemType) continue;
            pairs.push_back({counter, chair});
        }
    }
    if (pairs.empty()) {
        giver = nullptr;
        receiver = nullptr;
        return false;
    }
    const Pair pick = pairs[static_cast<std::size_t>(Random::Range(0, static_cast<int>(pairs.size())))];
    giver = pick.counter;
    receiver = pick.chair;
    // Both places are taken before returning, so the next call skips them. This class does not
    // free them again; that is left to code outside it.
    giver->registerPos.bIsOccupied = true;
    receiver->registerPos.bIsOccupied = true;
    RemoveOrderChair(receiver);
    return true;
}

bool CafeManager::TryGetWork(ItemBatchStacker*& giver, CafeChair*& receiver) {
    return FindWorkByReceiverNeeds(giver, receiver);
}

// New orders go to the back of the list, so the chair that has been listed longest is met first.
CafeChair* CafeManager::GetItemTakerPublicRack(ItemType itemType) const {
    for (const auto& chairRef : ordersChairs) {
        CafeChair* chair = chairRef.Get();
        if (!chair || !chair->itemDetails || chair->itemDetails->itemType != itemType) continue;
        // Being listed is not enough: a chair already fed, claimed or holding a plate is passed
        // over.
        if (chair->isFoodAllreadyGot || chair->registerPos.bIsOccupied || chair->isEating || chair->servedPlate)
            continue;
        return chair;
    }
    return nullptr;
}

RegisterPos* CafeManager::WattingPos(int index) {
    if (index < 0 || index >= static_cast<int>(wattingListPositions.size())) return nullptr;
    return &wattingListPositions[static_cast<std::size_t>(index)];
}

RegisterPos* CafeManager::GetRandomWattingListPos() {
    // Takes the first free place, with no random draw. Until the caller marks it occupied, the
    // next call returns the same one.
    for (auto& pos : wattingListPositions)
        if (!pos.bIsOccupied) return &pos;
    return nullptr;
}

bool CafeManager::IsAnyChefHired() const {
    // A Ref that has gone empty does not count, so a list holding nothing but stale entries means
    // no chef.
    return std::any_of(cafeChefs.begin(), cafeChefs.end(), [](const Ref<Component>& c) { return c.Get() != nullptr; });
}

// ---- saving --------------------------------------------------------------------------------

void CafeManager::SaveData() {
    if (SaveDataComponent* save = saveDataComponent_.Get()) save->Save();
}

void CafeManager::LoadData() {
    if (SaveDataComponent* save = saveDataComponent_.Get()) save->Load();
}

REGISTER_COMPONENT(CafeManager, 0, [](auto& t) {
    t.Field("bIsUnlocked", &CafeManager::bIsUnlocked, kEditor | kSaveable);
    t.Field("cafeReception", &CafeManager::cafeReception);
    t.Field("servedPlate", &CafeManager::servedPlate);
    t.Field("cafeRawItems", &CafeManager::cafeRawItems);
    t.Field("CafeCookingMachines", &CafeManager::CafeCookingMachines);
    t.Field("cafeTables", &CafeManager::cafeTables);
    t.Field("dishWasher", &CafeManager::dishWasher);
    t.Field("wattingListPositions", &CafeManager::wattingListPositions);
    t.Operation("Unlocked", &CafeManager::Unlocked);
});
