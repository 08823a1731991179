/*
 * Registers the animation names with reflection, in the same order as kAnimTypeNames.
 */
#include "player/AnimType.h"

#include "scene/Reflection.h"

REGISTER_ENUM(AnimType, {"Idle", "Move", "Stand_Typing", "Sit", "Sit_Eating", "PayMoney", "Stand_Sleep",
                         "Stand_Cleaning", "Happy_Jump", "Carry", "Trolly", "PhoneCall", "Arguing"});
