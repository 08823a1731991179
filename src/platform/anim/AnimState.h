#pragma once
// A named state of an Animator layer: a procedural clip (a function of time and the
// animator's parameters that writes bone rotations into a pose) and how its time runs.
//
// Normalised time counts cycles: 0 at the start, 1 after one cycle, 2.5 halfway through the
// third loop. A clip sees the fractional `phase` of a looping state and the clamped time of
// a one-shot state.
#include <functional>
#include <string>

#include "anim/AnimPose.h"

class Animator;

struct AnimState {
    // What a clip gets to compute its pose.
    struct Context {
        const Animator& animator;
        float time;            // seconds since the state was entered (scaled by speed)
        float normalizedTime;  // cycles since entered (one-shots: clamped to [0, 1])
        float phase;           // position in the current cycle, [0, 1)
    };
    // Writes the bones the clip animates. On the base layer the pose starts at rest; on
    // upper layers it starts as the pose of the layers below, so bones left alone pass
    // through.
    using Clip = std::function<void(const Context&, AnimPose&)>;

    std::string name;
    Clip clip;
    float length = 1.0f;       // seconds per cycle at speed 1
    bool loop = true;
    float speed = 1.0f;        // multiplies the animator's speed
    std::string speedParameter;  // when set, the float parameter of that name multiplies speed
    // When set, the cycles per second (before speed) come from here instead of `length`
    // (locomotion: the step rate follows "Velocity").
    std::function<float(const Animator&)> cycleRate;
    // A one-shot state crossfades to `exitState` once it finishes; empty holds the last pose.
    std::string exitState;
    float exitTransition = 0.25f;
};
