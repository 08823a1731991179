#pragma once
// A standing place in front of a stack (a shopper at a rack, a worker or chef at a shelf),
// with the flag that reserves it. Whoever finds it free marks it occupied in the same call.
#include "scene/Object.h"
#include "scene/Transform.h"

struct RegisterPos {
    static constexpr bool kReflectedStruct = true;
    bool bIsOccupied = false;
    Ref<Transform> transform;
};
