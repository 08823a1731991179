/*
 * Registers the carried stack's fields by name; slots and held goods are marked run-time,
 * maxCapacity is not.
 */
#include "items/ItemStackerSetting.h"

#include "items/Items.h"
#include "scene/Reflection.h"

REGISTER_STRUCT(ItemStackerSetting, [](auto& t) {
    t.Field("maxCapacity", &ItemStackerSetting::maxCapacity);
    t.Field("itemSlots", &ItemStackerSetting::itemSlots, kRuntime);
    t.Field("currentItems", &ItemStackerSetting::currentItems, kRuntime);
});
