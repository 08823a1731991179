/*
 * Fills a shelf by cloning one template until CanReceive says no. Start calls SetGrider before the
 * first fill, and the same fill runs when an object tagged "Player" leaves the volume. Each fill
 * looks the template up again, so one that was unavailable at Start can still be found later.
 */
#include "items/ItemAutoRefillStacker.h"

#include "cafe/CafeManager.h"
#include "core/GameManager.h"
#include "items/ItemType.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"

GameObject* ItemAutoRefillStacker::CafeTemplate(ItemType type) {
    GameManager* hub = GameManager::Instance.Get();
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    return cafe ? cafe->GetItemPrefab(type) : nullptr;
}

void ItemAutoRefillStacker::Start() {
    SetGrider();
    itemPrefab = CafeTemplate(itemType);
    if (!itemPrefab) Log::Warning("AutoRefillBatchStacker: itemPrefab is null.");
    FillAllEmptySlots();
}

void ItemAutoRefillStacker::OnTriggerExit(Collider* other) {
    if (other && other->gameObject() && other->gameObject()->CompareTag("Player")) FillAllEmptySlots();
}

void ItemAutoRefillStacker::FillAllEmptySlots() {
    itemPrefab = CafeTemplate(itemType);
    GameObject* prefab = itemPrefab.Get();
    if (!prefab) {
        Log::Warning("No prefab found for item type: {0}", ItemTypeName(itemType));
        return;
    }
    // Ends only because ReceiveItem uses up room; CanReceive must turn false at some point.
    while (CanReceive()) {
        GameObject* clone = Instantiate(prefab);
        Items* item = clone ? clone->GetComponent<Items>() : nullptr;
        // Returning matters: a template without Items would fail the same way on each pass, and
        // the loop would not end.
        if (!item) {
            Log::Error("Instantiated prefab does not have an Items component");
            if (clone) Destroy(clone);
            return;
        }
        ReceiveItem(item);
    }
}

REGISTER_COMPONENT(ItemAutoRefillStacker, 0, [](auto& t) {
    t.template Base<ItemBatchStacker>();
    t.Field("refillDelay", &ItemAutoRefillStacker::refillDelay);
    t.Field("itemPrefab", &ItemAutoRefillStacker::itemPrefab, kRuntime);
    t.Operation("FillAllEmptySlots", &ItemAutoRefillStacker::FillAllEmptySlots);
});
