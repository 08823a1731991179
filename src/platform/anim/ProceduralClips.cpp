/*
 * Computes character poses from sines, smoothed ramps and fixed joint angles, with no stored
 * keyframes. A clip reads time, phase or the velocity parameter from its context and writes bone
 * rotations and a hip offset into the pose it is given. Many clips call another one first (Idle,
 * Seated or Movement) and then change some of its bones, so order matters: an assignment discards
 * what a bone held, while Add stacks on top. AddDefaultStates registers the clips by name, with
 * lengths, looping and exits, on the animator's two layers.
 */
#include "anim/ProceduralClips.h"

#include <algorithm>
#include <cmath>

#include "anim/Animator.h"
#include "anim/CharacterRig.h"
#include "scene/Transform.h"

namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kDeg = 3.14159265359f / 180.0f;

using B = Bone;

// Angles are in degrees, about the x, y and z axes.
glm::quat Rot(float x, float y, float z) { return Math::Euler({x, y, z}); }

// Bones hang along -Y at rest, so these read in plain words. An arm raised `forward`
// degrees toward +Z and `out` degrees away from the body, then turned `inward` degrees
// toward the midline.
glm::quat Arm(bool left, float forward, float out, float inward = 0.0f) {
    // The right arm mirrors the left: both share the sign of the forward swing, while the inward
    // turn and the outward raise flip.
    return Rot(-forward, left ? inward : -inward, left ? -out : out);
}
glm::quat Elbow(float bend) { return Rot(-bend, 0, 0); }       // forearm toward the front
glm::quat Thigh(float forward) { return Rot(-forward, 0, 0); }  // leg toward the front
glm::quat Knee(float bend) { return Rot(bend, 0, 0); }          // shin toward the back
glm::quat Shrug(bool left, float up) { return Rot(0, 0, left ? -up : up); }

// Multiplies on the right, so the extra turn happens in the bone's already posed frame. Assign a
// bone first and Add to it afterwards; the reverse loses the addition.
void Add(AnimPose& p, Bone b, const glm::quat& q) { p[b] = p[b] * q; }

// Eased ramp from 0 to 1 with flat ends, so motions start and stop without a jerk. It divides by
// e1 - e0, so the edges must differ. Smooth(0.1, 0.4, 0.25) has t = 0.5 and gives 0.5.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
// Rises over the first `in` of the clip and falls over the last `out`.
float Envelope(float p, float in, float out) { return Smooth(0.0f, in, p) * (1.0f - Smooth(1.0f - out, 1.0f, p)); }

// A child bone's rest offset points down its parent, so its negated y is the parent's length. The
// left leg stands for both.
float ThighLength() { return -CharacterRig::RestPosition(B::LowerLegL).y; }
float ShinLength() { return -CharacterRig::RestPosition(B::FootL).y; }

// Bends both knees by `deg` (thighs forward by half, shins back), lowering the hips so the
// feet stay on the ground and flat.
void BendKnees(AnimPose& p, float deg) {
    float half = deg * 0.5f;
    for (bool left : {true, false}) {
        p[left ? B::UpperLegL : B::UpperLegR] = p[left ? B::UpperLegL : B::UpperLegR] * Thigh(half);
        p[left ? B::LowerLegL : B::LowerLegR] = p[left ? B::LowerLegL : B::LowerLegR] * Knee(deg);
        // Pitches cancel along the leg: half forward, deg back, half forward leaves the foot
        // level.
        p[left ? B::FootL : B::FootR] = p[left ? B::FootL : B::FootR] * Thigh(half);
    }
    // Both leg segments end up tilted by half, each losing 1 - cos(half) of its height. For deg =
    // 12 that is 1 - cos(6°), about 0.55% of the leg length.
    p.hipsOffset.y -= (ThighLength() + ShinLength()) * (1.0f - std::cos(half * kDeg));
}

// Chest rising and falling; `amount` 1 is a calm breath.
void Breathe(float t, float amount, AnimPose& p) {
    // Runs on time instead of phase, so one breath takes 3.2 s whatever the step rate. Since it
    // only adds, call it after the torso, shoulders and head have been assigned.
    float b = std::sin(kTau * t / 3.2f) * amount;
    Add(p, B::Spine, Rot(-0.5f * b, 0, 0));
    Add(p, B::Chest, Rot(-1.2f * b, 0, 0));
    Add(p, B::ShoulderL, Shrug(true, 1.2f * b));
    Add(p, B::ShoulderR, Shrug(false, 1.2f * b));
    // Turns the head back against the 1.7 degrees from spine and chest, leaving about 0.7.
    Add(p, B::Head, Rot(1.0f * b, 0, 0));
}

void RelaxedArms(AnimPose& p, float t) {
    // Same period as Breathe, so the arms open slightly as the chest rises. The arm bones are
    // assigned, which drops their earlier pose.
    float b = std::sin(kTau * t / 3.2f);
    p[B::UpperArmL] = Arm(true, 2, 6 + b);
    p[B::UpperArmR] = Arm(false, 2, 6 + b);
    p[B::LowerArmL] = Elbow(10);
    p[B::LowerArmR] = Elbow(10);
}

// Walk and run cycles share one shape with different amplitudes, so locomotion blends
// by blending the numbers.
struct Gait {
    // Angles in degrees, except bob and drop, which are metres of hip height. The initialisers
    // below and LerpGait fill the fields by position, so a new or moved field must be changed
    // there too.
    float thigh, kneeBase, kneeSwing, arm, elbowBase, elbowSwing, lean, twist, bob, drop;
};
constexpr Gait kWalk{25, 5, 40, 20, 12, 12, 3, 6, 0.035f, -0.01f};
constexpr Gait kRun{38, 12, 66, 36, 70, 15, 10, 9, 0.05f, -0.03f};

// Does not clamp t; Movement passes 0 to 1. Halfway between walk and run, the thigh swing is 25 +
// 13 * 0.5 = 31.5 degrees.
Gait LerpGait(const Gait& a, const Gait& b, float t) {
    auto l = [t](float x, float y) { return x + (y - x) * t; };
    return {l(a.thigh, b.thigh), l(a.kneeBase, b.kneeBase), l(a.kneeSwing, b.kneeSwing), l(a.arm, b.arm),
            l(a.elbowBase, b.elbowBase), l(a.elbowSwing, b.elbowSwing), l(a.lean, b.lean), l(a.twist, b.twist),
            l(a.bob, b.bob), l(a.drop, b.drop)};
}

// One cycle is two steps: the left leg leads during the first half.
void ApplyGait(const Gait& g, float phase, AnimPose& p) {
    // The sine places the thighs and the cosine, its rate of change, tells which leg is moving
    // forward. At phase 0 the left thigh passes vertical at full speed; at 0.25 it is furthest
    // forward.
    float s = std::sin(kTau * phase), c = std::cos(kTau * phase);
    float thighL = g.thigh * s, thighR = -g.thigh * s;
    // Knees bend most while the leg swings forward.
    float kneeL = g.kneeBase + g.kneeSwing * std::max(0.0f, c);
    // The right leg runs half a cycle behind, hence the negated cosine. Walking at phase 0, the
    // left knee bends 5 + 40 = 45 degrees and the right one 5.
    float kneeR = g.kneeBase + g.kneeSwing * std::max(0.0f, -c);
    p[B::UpperLegL] = Thigh(thighL);
    p[B::LowerLegL] = Knee(kneeL);
    // The shin's overall tilt is knee minus thigh; the ankle takes back 70% of it, so the foot
    // stays nearly level but still rolls. A tilt of 45 degrees is corrected by 31.5.
    p[B::FootL] = Thigh((kneeL - thighL) * 0.7f);
    p[B::UpperLegR] = Thigh(thighR);
    p[B::LowerLegR] = Knee(kneeR);
    p[B::FootR] = Thigh((kneeR - thighR) * 0.7f);
    // Arms swing against the legs.
    p[B::UpperArmL] = Arm(true, -g.arm * s, 6);
    p[B::UpperArmR] = Arm(false, g.arm * s, 6);
    // The left arm is in front when s is negative, so each elbow bends further only while its own
    // arm is forward.
    p[B::LowerArmL] = Elbow(g.elbowBase + g.elbowSwing * std::max(0.0f, -s));
    p[B::LowerArmR] = Elbow(g.elbowBase + g.elbowSwing * std::max(0.0f, s));
    // Hips turn with the leading leg, shoulders against them, the head stays forward.
    p[B::Hips] = Rot(0, g.twist * s, 0);
    // Cancels the hip twist; the chest then turns half as far the other way and the neck undoes
    // that, so the yaws of 1, -1, -0.5 and 0.5 sum to zero at the head. Neck and head also take
    // back most of the lean, leaving about a fifth.
    p[B::Spine] = Rot(g.lean, -g.twist * s, 0);
    p[B::Chest] = Rot(g.lean * 0.3f, -0.5f * g.twist * s, 0);
    p[B::Neck] = Rot(-g.lean * 0.5f, 0.5f * g.twist * s, 0);
    p[B::Head] = Rot(-g.lean * 0.6f, 0, 0);
    // Highest while passing, lowest with both feet down.
    p.hipsOffset.y = g.drop + g.bob * (0.5f - s * s);
}

// The clamp keeps Movement's gait mix and blend weight within 0 to 1 whatever the game sets.
float Velocity(const AnimState::Context& c) {
    return std::clamp(c.animator.GetFloat(ProceduralClips::kVelocity), 0.0f, 1.0f);
}

void Seated(const AnimState::Context& c, AnimPose& p) {
    p.hipsOffset = {0.0f, -0.44f, 0.0f};
    p[B::UpperLegL] = Rot(-90, 0, -4);
    p[B::UpperLegR] = Rot(-90, 0, 4);
    // Undoes the thigh's 90 degrees so the shins hang vertically.
    p[B::LowerLegL] = Knee(90);
    p[B::LowerLegR] = Knee(90);
    p[B::Spine] = Rot(3, 0, 0);
    // Hands resting on the thighs.
    p[B::UpperArmL] = Arm(true, 0, 4, 10);
    p[B::UpperArmR] = Arm(false, 0, 4, 10);
    p[B::LowerArmL] = Elbow(80);
    p[B::LowerArmR] = Elbow(80);
    // Last, because the spine assignment above would wipe out its breathing.
    Breathe(c.time, 1.0f, p);
}

AnimState State(const char* name, AnimState::Clip clip, float length, bool loop = true) {
    AnimState s;
    s.name = name;
    s.clip = std::move(clip);
    s.length = length;
    s.loop = loop;
    return s;
}

AnimState Locomotion(const char* name, AnimState::Clip clip) {
    AnimState s = State(name, std::move(clip), 1.0f);
    // Looks up the parameter on the animator passed in, so one state can serve any character and
    // follow changes of speed.
    s.cycleRate = [](const Animator& a) {
        return ProceduralClips::LocomotionRate(a.GetFloat(ProceduralClips::kVelocity));
    };
    return s;
}

AnimState OneShot(const char* name, AnimState::Clip clip, float length) {
    AnimState s = State(name, std::move(clip), length, false);
    // Refers to a state by name, so it must match the name registered in AddDefaultStates.
    s.exitState = "Movement";
    s.exitTransition = 0.25f;
    return s;
}

}  // namespace

float ProceduralClips::LocomotionRate(float velocity) {
    float v = std::clamp(velocity, 0.0f, 1.0f);
    // Two slopes that meet at 0.5: 0.8 cycles per second at 0, 1.0 at walking speed and 1.45 at a
    // full run. These are close to the fixed Walk (1 s) and Run (0.7 s) states.
    return v < 0.5f ? 0.8f + 0.4f * v : 1.0f + 0.9f * (v - 0.5f);
}

void ProceduralClips::Idle(const Context& c, AnimPose& p) {
    // One sway lasts two breaths, longer than the 3.2 s Idle state, so it has to come from time
    // rather than phase.
    float sway = std::sin(kTau * c.time / 6.4f);
    // Weight shifts from foot to foot; the legs counter the hips so the feet stay put.
    p[B::Hips] = Rot(0, 2.0f * sway, 1.5f * sway);
    p[B::UpperLegL] = Rot(0, 0, -1.5f * sway);
    p[B::UpperLegR] = Rot(0, 0, -1.5f * sway);
    // Together with the chest's -0.5 this cancels the 1.5 degree hip roll, keeping the shoulders
    // level.
    p[B::Spine] = Rot(1, 0, -1.0f * sway);
    p[B::Chest] = Rot(0, 0, -0.5f * sway);
    RelaxedArms(p, c.time);
    Breathe(c.time, 1.0f, p);
}

void ProceduralClips::Idle2(const Context& c, AnimPose& p) {
    Idle(c, p);
    // The turn is shared out as 0.15, 0.35 and 0.5, which add up to the full 45 degrees at the
    // head. Both sines are zero at phase 0 and 1, so the loop has no jump.
    float yaw = 45.0f * std::sin(kTau * c.phase);
    float tilt = 4.0f * std::sin(2.0f * kTau * c.phase);
    Add(p, B::Chest, Rot(0, 0.15f * yaw, 0));
    Add(p, B::Neck, Rot(0, 0.35f * yaw, 0));
    Add(p, B::Head, Rot(tilt, 0.5f * yaw, 0));
}

void ProceduralClips::Idle3(const Context& c, AnimPose& p) {
    Idle(c, p);
    // Full stretch from 0.35 to 0.65 of the clip, or 1.4 s to 2.6 s at the default length. At e =
    // 0 the arm angles return to RelaxedArms' 2, 6 and 10 without the breathing.
    float e = Envelope(c.phase, 0.35f, 0.35f);
    p[B::UpperArmL] = Arm(true, 2 + 10 * e, 6 + 160 * e);
    p[B::UpperArmR] = Arm(false, 2 + 10 * e, 6 + 160 * e);
    p[B::LowerArmL] = Elbow(10 + 10 * e);
    p[B::LowerArmR] = Elbow(10 + 10 * e);
    Add(p, B::Spine, Rot(-6 * e, 0, 0));
    Add(p, B::Chest, Rot(-4 * e, 0, 0));
    Add(p, B::Head, Rot(-12 * e, 0, 0));
    p.hipsOffset.y += 0.02f * e;  // up on the toes
}

void ProceduralClips::Walk(const Context& c, AnimPose& p) {
    ApplyGait(kWalk, c.phase, p);
    Breathe(c.time, 0.5f, p);
}

void ProceduralClips::Run(const Context& c, AnimPose& p) {
    ApplyGait(kRun, c.phase, p);
    Breathe(c.time, 0.5f, p);
}

void ProceduralClips::Movement(const Context& c, AnimPose& p) {
    float v = Velocity(c);
    // Both candidate poses start from the same incoming pose, so bones that neither one writes
    // come out of the blend unchanged.
    AnimPose idle = p;
    Idle(c, idle);
    // Standing still needs no gait; the blend weight would be practically zero.
    if (v <= 1e-3f) {
        p = idle;
        return;
    }
    // Idle at 0, walk at 0.5, run at 1.
    Gait g = v <= 0.5f ? kWalk : LerpGait(kWalk, kRun, (v - 0.5f) / 0.5f);
    AnimPose moving = p;
    ApplyGait(g, c.phase, moving);
    Breathe(c.time, 0.5f, moving);
    // Below 0.5 the stride shrinks by mixing in idle, not by changing the gait: 0.25 gives half
    // idle, half walk. From 0.5 up the weight is 1 and only the gait changes.
    p = AnimPose::Blend(idle, moving, std::min(1.0f, v / 0.5f));
}

void ProceduralClips::Carry(const Context& c, AnimPose& p) {
    // Forearms level in front of the belly, hands about shoulder width apart.
    float b = std::sin(kTau * c.time / 3.2f);
    // Arms and hands are assigned, so this replaces their swing when layered over a moving pose.
    p[B::UpperArmL] = Arm(true, 35 + b, 4, 4);
    p[B::UpperArmR] = Arm(false, 35 + b, 4, 4);
    p[B::LowerArmL] = Elbow(55);
    p[B::LowerArmR] = Elbow(55);
    // Identity rotation (glm takes w first): the hands stay straight in line with the forearms.
    p[B::HandL] = glm::quat(1, 0, 0, 0);
    p[B::HandR] = glm::quat(1, 0, 0, 0);
    // Lean back a little against the load, keeping the motion of the layers below.
    Add(p, B::Spine, Rot(-2, 0, 0));
    Add(p, B::Chest, Rot(-4, 0, 0));
}

void ProceduralClips::CarryWalk(const Context& c, AnimPose& p) {
    // Must come first: Movement assigns the arms and would overwrite the carrying pose.
    Movement(c, p);
    Carry(c, p);
}

void ProceduralClips::Push(const Context& c, AnimPose& p) {
    Movement(c, p);
    // Added to the gait's own lean and twist, so at a full run the spine leans 10 + 12 = 22
    // degrees.
    Add(p, B::Spine, Rot(12, 0, 0));
    // Assigned, which drops the gait's chest twist. Hip and spine twist cancel, so the shoulders
    // stay square to the handle.
    p[B::Chest] = Rot(2, 0, 0);
    p[B::Neck] = Rot(-6, 0, 0);
    p[B::Head] = Rot(-6, 0, 0);
    p[B::UpperArmL] = Arm(true, 50, 8, 6);
    p[B::UpperArmR] = Arm(false, 50, 8, 6);
    p[B::LowerArmL] = Elbow(35);
    p[B::LowerArmR] = Elbow(35);
}

void ProceduralClips::Sit(const Context& c, AnimPose& p) { Seated(c, p); }

void ProceduralClips::Eat(const Context& c, AnimPose& p) {
    Seated(c, p);
    // Lifts from 0.1 to 0.4, holds until 0.6 and is down again by 0.9. At e = 0 the arm matches
    // Seated exactly, so the loop restarts with the hand on the lap.
    float e = Smooth(0.1f, 0.4f, c.phase) * (1.0f - Smooth(0.6f, 0.9f, c.phase));
    // From the lap up to the mouth and back.
    p[B::UpperArmR] = Arm(false, 50 * e, 4 + 36 * e, 10 + 50 * e);
    p[B::LowerArmR] = Elbow(80 + 45 * e);
    // Three small nods per cycle, faded out while the hand is at the mouth; the whole number of
    // nods keeps the loop smooth.
    Add(p, B::Head, Rot(6 * e + 1.5f * std::sin(kTau * 3.0f * c.phase) * (1 - e), 0, 0));
}

void ProceduralClips::Pay(const Context& c, AnimPose& p) {
    Idle(c, p);
    // Held out from 0.25 to 0.7 of the clip, 0.4 s to 1.12 s at the default length. The arm is
    // back near its idle pose at the end, so the return to Movement has little to blend.
    float e = Envelope(c.phase, 0.25f, 0.3f);
    p[B::UpperArmR] = Arm(false, 10 + 55 * e, 6, 12 * e);
    p[B::LowerArmR] = Elbow(12 + 18 * e);
    Add(p, B::Chest, Rot(5 * e, 0, 0));
    Add(p, B::Head, Rot(6 * e, 0, 0));
}

void ProceduralClips::Sleep(const Context& c, AnimPose& p) {
    // Breathes once per cycle by itself instead of calling Breathe, whose faster 3.2 s rhythm
    // would clash.
    float b = std::sin(kTau * c.phase);
    float sway = std::sin(kTau * c.time / 9.0f);
    // Sets the hip drop that the breathing at the end then lowers or raises by up to 4 mm.
    BendKnees(p, 10);
    p[B::Hips] = Rot(0, 0, 1.5f * sway);
    p[B::Spine] = Rot(6 + 1.5f * b, 0, 0);
    p[B::Chest] = Rot(2 - 2 * b, 0, 0);
    p[B::Neck] = Rot(10, 0, 0);
    p[B::Head] = Rot(32 + 3 * b, 0, 6);
    p[B::ShoulderL] = Shrug(true, -3 + 2 * b);
    p[B::ShoulderR] = Shrug(false, -3 + 2 * b);
    p[B::UpperArmL] = Arm(true, 3, 4);
    p[B::UpperArmR] = Arm(false, 3, 4);
    p[B::LowerArmL] = Elbow(8);
    p[B::LowerArmR] = Elbow(8);
    p.hipsOffset.y -= 0.004f * b;
}

void ProceduralClips::Sweep(const Context& c, AnimPose& p) {
    float s = std::sin(kTau * c.phase);
    BendKnees(p, 12);
    p[B::Hips] = Rot(0, 5 * s, 0);
    p[B::Spine] = Rot(15, 8 * s, 0);
    p[B::Chest] = Rot(5, 10 * s, 0);
    // Hips, spine and chest add up to 23 degrees of turn at the end of a stroke; the head takes
    // back 12 and so follows only about halfway.
    p[B::Head] = Rot(-10, -12 * s, 0);
    // Both hands on the broom handle, low in front.
    p[B::UpperArmL] = Arm(true, 45 + 5 * s, 0, 25);
    p[B::UpperArmR] = Arm(false, 30 - 5 * s, 0, 30);
    p[B::LowerArmL] = Elbow(25);
    p[B::LowerArmR] = Elbow(50);
}

void ProceduralClips::Cheer(const Context& c, AnimPose& p) {
    Idle(c, p);
    float e = Envelope(c.phase, 0.1f, 0.12f);
    float hop = std::abs(std::sin(kTau * c.phase));  // two hops
    for (bool left : {true, false}) {
        // At the top of a hop the arms reach 165 degrees with elbows bent 10; between hops they
        // drop to 150 and the elbows bend to 25.
        p[left ? B::UpperArmL : B::UpperArmR] = Arm(left, 15 * e, 6 + (144 + 15 * hop) * e);
        p[left ? B::LowerArmL : B::LowerArmR] = Elbow(10 + (15 - 15 * hop) * e);
        // Knees tuck in the air.
        p[left ? B::UpperLegL : B::UpperLegR] = Thigh(15 * hop * e);
        p[left ? B::LowerLegL : B::LowerLegR] = Knee(25 * hop * e);
    }
    p.hipsOffset.y += (0.10f * hop - 0.03f * (1 - hop)) * e;
    Add(p, B::Head, Rot(-12 * e, 0, 0));
}

void ProceduralClips::PhoneCall(const Context& c, AnimPose& p) {
    Idle(c, p);
    float s = std::sin(kTau * c.phase);
    // Right hand at the ear, the left one talking along.
    p[B::UpperArmR] = Arm(false, 75, 75, 60);
    p[B::LowerArmR] = Elbow(145);
    p[B::UpperArmL] = Arm(true, 15 + 10 * s, 8);
    // Only the positive half of the sine counts: the forearm lifts from 30 to 50 degrees and back
    // in the first half, then rests.
    p[B::LowerArmL] = Elbow(30 + 20 * std::max(0.0f, s));
    Add(p, B::Head, Rot(3 * std::sin(3 * kTau * c.phase), 0, -8));
    Add(p, B::Hips, Rot(0, 0, 2 * s));
}

void ProceduralClips::Argue(const Context& c, AnimPose& p) {
    Idle(c, p);
    float s = std::sin(kTau * c.phase);
    // Splits one sine into two half-waves so the arms take turns. At phase 0.25 the left arm is at
    // 55 degrees forward while the right waits at 30.
    float l = std::max(0.0f, s), r = std::max(0.0f, -s);
    p[B::UpperArmL] = Arm(true, 30 + 25 * l, 15, 10);
    p[B::UpperArmR] = Arm(false, 30 + 25 * r, 15, 10);
    p[B::LowerArmL] = Elbow(50 + 30 * l);
    p[B::LowerArmR] = Elbow(50 + 30 * r);
    Add(p, B::Chest, Rot(5, 5 * s, 0));
    Add(p, B::Head, Rot(5, 10 * std::sin(2 * kTau * c.phase), 0));
}

void ProceduralClips::Typing(const Context& c, AnimPose& p) {
    Idle(c, p);
    float s = std::sin(2 * kTau * c.phase);
    // Spine and head are assigned, removing Idle's sway and breathing there so the gaze stays
    // steady.
    p[B::Spine] = Rot(6, 0, 0);
    p[B::Head] = Rot(14, 0, 0);
    p[B::UpperArmL] = Arm(true, 40, 4, 18);
    p[B::UpperArmR] = Arm(false, 40, 4, 18);
    p[B::LowerArmL] = Elbow(55 + 4 * s);
    p[B::LowerArmR] = Elbow(55 - 4 * s);
    // Each hand dips on its own half-wave, two dips per cycle, alternating with the other.
    p[B::HandL] = Rot(12 * std::max(0.0f, s), 0, 0);
    p[B::HandR] = Rot(12 * std::max(0.0f, -s), 0, 0);
}

void ProceduralClips::Wave(const Context& c, AnimPose& p) {
    Idle(c, p);
    float e = Envelope(c.phase, 0.15f, 0.15f);
    p[B::UpperArmR] = Arm(false, 15 * e, 6 + 134 * e);
    // The sideways swing is applied inside the bent forearm's frame, three times per cycle, and
    // fades with e so the wave starts and ends still.
    p[B::LowerArmR] = Elbow(10 + 25 * e) * Rot(0, 0, 25 * e * std::sin(3 * kTau * c.phase));
    Add(p, B::Chest, Rot(-2 * e, 0, 0));
    Add(p, B::Head, Rot(0, 0, -5 * e));
}

// Leaves the incoming pose as it is.
void ProceduralClips::Empty(const Context&, AnimPose&) {}

void ProceduralClips::AddDefaultStates(Animator& a) {
    const int base = Animator::kBaseLayer;
    a.AddState(base, Locomotion("Movement", &ProceduralClips::Movement));
    // Exactly one breath long.
    a.AddState(base, State("Idle", &ProceduralClips::Idle, 3.2f));
    a.AddState(base, State("Idle2", &ProceduralClips::Idle2, 4.0f));
    a.AddState(base, State("Idle3", &ProceduralClips::Idle3, 4.0f));
    a.AddState(base, State("Walk", &ProceduralClips::Walk, 1.0f));
    a.AddState(base, State("Run", &ProceduralClips::Run, 0.7f));
    // Has the same rate function as Movement, so the legs step at the same pace with or without a
    // load.
    a.AddState(base, Locomotion("CarryWalk", &ProceduralClips::CarryWalk));
    a.AddState(base, Locomotion("Push", &ProceduralClips::Push));
    a.AddState(base, State("Sit", &ProceduralClips::Sit, 3.2f));
    a.AddState(base, State("Eat", &ProceduralClips::Eat, 2.5f));
    a.AddState(base, OneShot("Pay", &ProceduralClips::Pay, 1.6f));
    a.AddState(base, State("Sleep", &ProceduralClips::Sleep, 4.5f));
    a.AddState(base, State("Sweep", &ProceduralClips::Sweep, 1.4f));
    a.AddState(base, OneShot("Cheer", &ProceduralClips::Cheer, 2.0f));
    a.AddState(base, State("PhoneCall", &ProceduralClips::PhoneCall, 3.0f));
    a.AddState(base, State("Argue", &ProceduralClips::Argue, 1.6f));
    a.AddState(base, State("Typing", &ProceduralClips::Typing, 0.6f));
    a.AddState(base, OneShot("Wave", &ProceduralClips::Wave, 2.4f));

    const int upper = Animator::kUpperBodyLayer;
    a.AddState(upper, State("Empty", &ProceduralClips::Empty, 1.0f));
    a.AddState(upper, State("Carry", &ProceduralClips::Carry, 3.2f));
}
