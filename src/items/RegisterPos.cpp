/*
 * Registers the stand place's two fields by name for reflection.
 */
#include "items/RegisterPos.h"

#include "scene/Reflection.h"

REGISTER_STRUCT(RegisterPos, [](auto& t) {
    t.Field("bIsOccupied", &RegisterPos::bIsOccupied);
    t.Field("transform", &RegisterPos::transform);
});
