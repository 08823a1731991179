/*
 * Registers the fields of a level under their names, so that reflection can fill a LevelData by
 * name.
 */
#include "progress/LevelData.h"

#include "scene/Reflection.h"

REGISTER_STRUCT(LevelData, [](auto& t) {
    t.Field("levelNumber", &LevelData::levelNumber);
    t.Field("requiredTasks", &LevelData::requiredTasks);
    t.Field("rewardSprites", &LevelData::rewardSprites);
    t.Field("rewardName", &LevelData::rewardName);
    t.Field("rewardMoney", &LevelData::rewardMoney);
});
