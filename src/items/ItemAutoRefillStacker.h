#pragma once
// A cafe ingredient shelf that refills itself. On its first frame it builds its slots and
// fills every empty one with clones of the cafe's raw-ingredient template of its kind; it
// fills up again whenever the player walks out of its volume (and when a chef delivers at
// its machine). It restores and saves nothing: it is full at every start.
#include "items/ItemBatchStacker.h"

class Collider;

class ItemAutoRefillStacker : public ItemBatchStacker {
public:
    float refillDelay = 0.5f;    // scene data only
    Ref<GameObject> itemPrefab;  // the cafe's template of its kind

    // Clones the cafe's template of the shelf's kind into every empty slot.
    void FillAllEmptySlots();

    void Start() override;
    void OnTriggerExit(Collider* other) override;

private:
    static GameObject* CafeTemplate(ItemType type);
};
