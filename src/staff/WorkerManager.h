#pragma once
// The stock workers' job board. It holds the scene's storage shelves (where workers take
// goods), the shop racks (which they fill), the waiting positions (where idle workers stand)
// and the point new workers are created at, and it matches jobs: a job is one storage shelf
// and one shop rack of the same kind of good, neither of them held by another worker.
//
// The stand place (`registerPos`) of each shelf and rack is the lock: a job marks both at
// once, in the same call that finds them free, so two workers never share a shelf or a rack.
// Hired workers are listed in `workers` in hiring order (the upgrade panel appends them).
#include <vector>

#include "items/ItemType.h"
#include "items/PublicRack.h"
#include "items/RegisterPos.h"
#include "items/StoreRack.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"

class ItemBatchStacker;
class WorkerBehaviour;

class WorkerManager : public Component {
public:
    // Editor values.
    Ref<Transform> workerSpawnPoint;                // where new workers are cloned
    std::vector<RegisterPos> wattingList;           // waiting positions, searched in this order
    std::vector<Ref<StoreRack>> giverBatchStackers;     // shelves workers take goods from
    std::vector<Ref<PublicRack>> receiverBatchStackers;  // shop racks workers fill

    // Every hired worker, in hiring order (run time).
    std::vector<Ref<WorkerBehaviour>> workers;

    // Picks a job at random among every free (shelf, rack) pair of the same kind where the
    // shelf holds goods and is active in the scene and the rack is unlocked and has room.
    // On success both stand places are marked occupied; on failure both outputs are cleared.
    bool FindWorkByReceiverNeeds(ItemBatchStacker*& giver, ItemBatchStacker*& receiver);
    // The first rack in list order of that kind that is unlocked, has room and is not held;
    // nullptr when there is none. Its stand place is not marked.
    PublicRack* GetItemTakerPublicRack(ItemType itemType);
    // The first free waiting position in list order (no random draw: the lowest free index
    // always wins), or nullptr when every one is taken. It is not marked.
    RegisterPos* GetRandomWattingListPos();
    // The waiting position at `index`, or nullptr for an index outside the list.
    RegisterPos* WattingPos(int index);
    // The index of a waiting position of this list, or -1.
    int WattingIndexOf(const RegisterPos* pos) const;
};
