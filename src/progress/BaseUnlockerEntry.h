#pragma once
// One row of the unlock sequence, edited in the scene inside the unlock manager's list: the
// pad it drives, what the pad shows, what it costs and earns, and the chain of sub-rows that
// opens one after another once this row is unlocked.
#include <string>
#include <vector>

#include "scene/Object.h"

class BaseUnlocker;

struct BaseUnlockerEntry {
    static constexpr bool kReflectedStruct = true;

    Ref<BaseUnlocker> baseUnlocker;
    std::string baseName;            // shown in upper case
    std::string icon;                // sprite name (see Sprites::ByName)
    float baseUnlockCost = 0;        // listed cost; the pad charges this times the hub's multiplier
    float baseTaskPoint = 0;         // level task points earned on unlock
    bool bIsSubRow = false;          // set for every sub-row at start-up
    std::vector<BaseUnlockerEntry> subRows;
};
