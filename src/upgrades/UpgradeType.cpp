/*
 * Registers the tab names in the order of the enum's values.
 */
#include "upgrades/UpgradeType.h"

#include "scene/Reflection.h"

REGISTER_ENUM(UpgradeType, {"Manager", "Staff", "Chef", "Waiter"});
