/*
 * Answers questions about the storage area's shelves by scanning rackers in list order, passing
 * over empty references and shelves inactive in the scene.
 */
#include "items/StorageHandler.h"

#include "scene/GameObject.h"
#include "scene/Reflection.h"

void StorageHandler::Start() { truckController = GetComponentInChildren<TruckController>(true); }

bool StorageHandler::CanReceive() const {
    for (const auto& rack : rackers)
        if (rack && rack->gameObject()->activeInHierarchy() && rack->CanReceive()) return true;
    return false;
}

// A full shelf is returned too, so a caller about to unload must check its room separately.
StoreRack* StorageHandler::GetStorageRack(ItemType itemType) const {
    for (const auto& rack : rackers)
        if (rack && rack->itemType == itemType && rack->gameObject()->activeInHierarchy()) return rack.Get();
    return nullptr;
}

REGISTER_COMPONENT(StorageHandler, 0, [](auto& t) {
    t.Field("rackers", &StorageHandler::rackers);
    t.Field("truckController", &StorageHandler::truckController, kRuntime);
});
