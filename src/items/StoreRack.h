#pragma once
// The storage shelf that belongs to a shop rack, where delivery trucks unload. It loads and
// saves only through its rack: restored at the rack's start, filled to capacity when the
// rack is unlocked.
#include "items/ItemBatchStacker.h"

class StoreRack : public ItemBatchStacker {
public:
    RegisterPos ItemFillerPos;  // scene data only

    void OnRestart();
    void OnUnlock();

private:
    void FetchSaveData();
};
