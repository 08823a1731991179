#pragma once
// The built-in procedural clips and the states every Animator starts with.
//
// Base layer (0), full body:
//   state       length  loops  what it shows
//   Movement    varies  yes    idle / walk / run blended by the float "Velocity" (0 idle,
//                              0.5 walk, 1 run); the step rate rises with it
//   Idle        3.2 s   yes    breathing, slight weight shift
//   Idle2       4 s     yes    looking around
//   Idle3       4 s     yes    stretching the arms overhead
//   Walk        1 s     yes    walk cycle
//   Run         0.7 s   yes    run cycle
//   CarryWalk   varies  yes    Movement's legs, arms holding a box
//   Push        varies  yes    Movement's legs, leaning on a trolley handle
//   Sit         3.2 s   yes    seated, hands on the lap (hips lowered by 0.44 m)
//   Eat         2.5 s   yes    seated, hand to mouth
//   Pay         1.6 s   no     hand held out giving money, then back to Movement
//   Sleep       4.5 s   yes    standing nap, head down, deep breathing
//   Sweep       1.4 s   yes    broom strokes side to side
//   Cheer       2 s     no     two hops with arms up, then back to Movement
//   PhoneCall   3 s     yes    hand at the ear, talking
//   Argue       1.6 s   yes    gesturing with both arms, shaking the head
//   Typing      0.6 s   yes    hands on a till keyboard
//   Wave        2.4 s   no     right hand waving, then back to Movement
// Upper-body layer (1):
//   Empty       1 s     yes    passes the base pose through
//   Carry       3.2 s   yes    arms forward holding a box
//
// Each clip is public so the game can build more states from them (AnimState::clip).
#include "anim/AnimPose.h"
#include "anim/AnimState.h"

class Animator;

class ProceduralClips {
public:
    static constexpr const char* kVelocity = "Velocity";

    // Adds the states above (and the two layers' entry states) to `animator`.
    static void AddDefaultStates(Animator& animator);

    // Locomotion step rate in cycles per second for a "Velocity" value.
    static float LocomotionRate(float velocity);

    using Context = AnimState::Context;
    static void Idle(const Context& c, AnimPose& p);
    static void Idle2(const Context& c, AnimPose& p);
    static void Idle3(const Context& c, AnimPose& p);
    static void Walk(const Context& c, AnimPose& p);
    static void Run(const Context& c, AnimPose& p);
    static void Movement(const Context& c, AnimPose& p);
    static void Carry(const Context& c, AnimPose& p);
    static void CarryWalk(const Context& c, AnimPose& p);
    static void Push(const Context& c, AnimPose& p);
    static void Sit(const Context& c, AnimPose& p);
    static void Eat(const Context& c, AnimPose& p);
    static void Pay(const Context& c, AnimPose& p);
    static void Sleep(const Context& c, AnimPose& p);
    static void Sweep(const Context& c, AnimPose& p);
    static void Cheer(const Context& c, AnimPose& p);
    static void PhoneCall(const Context& c, AnimPose& p);
    static void Argue(const Context& c, AnimPose& p);
    static void Typing(const Context& c, AnimPose& p);
    static void Wave(const Context& c, AnimPose& p);
    static void Empty(const Context& c, AnimPose& p);
};
