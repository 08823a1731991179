/*
 * Registers the fields of an unlock row by name; subRows holds further rows, which makes the table
 * a tree, and baseUnlocker ties each row to its pad.
 */
#include "progress/BaseUnlockerEntry.h"

#include "progress/BaseUnlocker.h"
#include "scene/Reflection.h"

REGISTER_STRUCT(BaseUnlockerEntry, [](auto& t) {
    t.Field("baseUnlocker", &BaseUnlockerEntry::baseUnlocker);
    t.Field("baseName", &BaseUnlockerEntry::baseName);
    t.Field("icon", &BaseUnlockerEntry::icon);
    t.Field("baseUnlockCost", &BaseUnlockerEntry::baseUnlockCost);
    t.Field("baseTaskPoint", &BaseUnlockerEntry::baseTaskPoint);
    t.Field("bIsSubRow", &BaseUnlockerEntry::bIsSubRow);
    t.Field("subRows", &BaseUnlockerEntry::subRows);
});
