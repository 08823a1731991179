#pragma once
// Capacity, slots and held goods of a carried stack. Capacity and slots are separate limits:
// CanReceive compares the count with maxCapacity only.
#include <vector>

#include "items/Items.h"
#include "scene/Object.h"
#include "scene/Transform.h"

struct ItemStackerSetting {
    static constexpr bool kReflectedStruct = true;
    int maxCapacity = 0;
    std::vector<Ref<Transform>> itemSlots;  // bottom first; index = position in the stack
    std::vector<Ref<Items>> currentItems;   // oldest first

    bool CanReceive() const { return static_cast<int>(currentItems.size()) < maxCapacity; }
    bool CanGive() const { return !currentItems.empty(); }
};
