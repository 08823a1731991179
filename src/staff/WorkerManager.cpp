/*
 * Matches jobs by scanning the shelf and rack lists afresh on each call, keeping no record of jobs
 * handed out. The occupied flags in the stand places are the only shared state: the job search
 * sets them, the other lookups only read them, and nothing here clears them, so callers must free
 * what they hold.
 */
#include "staff/WorkerManager.h"

#include "items/ItemBatchStacker.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "staff/WorkerBehaviour.h"
#include "util/Random.h"

REGISTER_COMPONENT(WorkerManager, 0, [](auto& t) {
    t.Field("workerSpawnPoint", &WorkerManager::workerSpawnPoint);
    t.Field("wattingList", &WorkerManager::wattingList);
    t.Field("giverBatchStackers", &WorkerManager::giverBatchStackers);
    t.Field("receiverBatchStackers", &WorkerManager::receiverBatchStackers);
    t.Field("workers", &WorkerManager::workers, kRuntime);
});

bool WorkerManager::FindWorkByReceiverNeeds(ItemBatchStacker*& giver, ItemBatchStacker*& receiver) {
    struct Pair {
        StoreRack* giver;
        PublicRack* receiver;
    };
    // One entry per matching pair, so the draw favours shelves with more open racks: with three
    // racks for one shelf and one for another, the first fills three of four entries.
    std::vector<Pair> pairs;
    for (const Ref<StoreRack>& g : giverBatchStackers) {
        StoreRack* shelf = g.Get();
        if (!shelf || !shelf->CanGive() || !shelf->gameObject()->activeInHierarchy() || shelf->registerPos.bIsOccupied)
            continue;
        for (const Ref<PublicRack>& r : receiverBatchStackers) {
            PublicRack* rack = r.Get();
            if (!rack || !rack->CanReceive() || rack->itemType != shelf->itemType || !rack->bIsUnlocked ||
                rack->registerPos.bIsOccupied)
                continue;
            pairs.push_back({shelf, rack});
        }
    }
    if (pairs.empty()) {
        giver = nullptr;
        receiver = nullptr;
        return false;
    }
    const Pair& chosen = pairs[static_cast<std::size_t>(Random::Range(0, static_cast<int>(pairs.size())))];
    giver = chosen.giver;
    receiver = chosen.receiver;
    chosen.giver->registerPos.bIsOccupied = true;
    chosen.receiver->registerPos.bIsOccupied = true;
    return true;
}

// The flag does not say who holds a rack, so a caller's own marked rack is skipped too.
PublicRack* WorkerManager::GetItemTakerPublicRack(ItemType itemType) {
    for (const Ref<PublicRack>& r : receiverBatchStackers) {
        PublicRack* rack = r.Get();
        if (rack && rack->itemType == itemType && rack->bIsUnlocked && rack->CanReceive() &&
            !rack->registerPos.bIsOccupied)
            return rack;
    }
    return nullptr;
}

RegisterPos* WorkerManager::GetRandomWattingListPos() {
    for (RegisterPos& pos : wattingList)
        if (!pos.bIsOccupied) return &pos;
    return nullptr;
}

// Compares addresses, not contents, so a copy of an entry gives -1.
int WorkerManager::WattingIndexOf(const RegisterPos* pos) const {
    for (std::size_t i = 0; i < wattingList.size(); ++i)
        if (&wattingList[i] == pos) return static_cast<int>(i);
    return -1;
}

RegisterPos* WorkerManager::WattingPos(int index) {
    // Accepts the -1 of a failed index lookup. The pointer returned goes stale if the list is
    // resized.
    if (index < 0 || index >= static_cast<int>(wattingList.size())) return nullptr;
    return &wattingList[static_cast<std::size_t>(index)];
}
