#pragma once
// The storage area: its storage shelves, for the delivery truck and the tutorials, and the
// truck found among its children on its first frame.
#include <vector>

#include "items/ItemType.h"
#include "items/StoreRack.h"
#include "scene/Component.h"
#include "staff/TruckController.h"

class StorageHandler : public Component {
public:
    std::vector<Ref<StoreRack>> rackers;
    Ref<TruckController> truckController;

    void Start() override;

    // Some shelf exists, is active in the scene and has room.
    bool CanReceive() const;
    // The first shelf that exists, holds that kind and is active in the scene; else nullptr.
    StoreRack* GetStorageRack(ItemType itemType) const;
};
