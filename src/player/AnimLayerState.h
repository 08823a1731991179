#pragma once
// Animator layers by index: the whole-body base layer and the upper-body layer that carrying,
// pushing and paying are shown on.
#include <cstdint>

enum class AnimLayerState : std::int32_t {
    Base = 0,
    UpperBody = 1,
};
