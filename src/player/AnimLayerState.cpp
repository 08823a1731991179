/*
 * Registers the layer names with reflection, in value order from 0.
 */
#include "player/AnimLayerState.h"

#include "scene/Reflection.h"

REGISTER_ENUM(AnimLayerState, {"Base", "UpperBody"});
