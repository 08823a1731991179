#pragma once
// An automatic change of state on one Animator layer, taken when all its conditions hold.
// A transition from "" leaves any state (except its own destination). Triggers named in
// the conditions are reset when the transition is taken.
#include <string>
#include <vector>

struct AnimTransition {
    struct Condition {
        enum class Mode { Trigger, If, IfNot, Greater, Less };
        std::string parameter;
        Mode mode = Mode::Trigger;
        float threshold = 0.0f;  // Greater and Less compare the float parameter with it
    };

    int layer = 0;
    std::string from;  // "" for any state
    std::string to;
    std::vector<Condition> conditions;
    float duration = 0.15f;  // crossfade seconds
    float exitTime = -1.0f;  // when >= 0, the source must have reached this normalised time
};
