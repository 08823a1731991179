/*
 * Makes tweens that move, turn and scale a Transform. Each public function rejects a null
 * transform through Present and then uses one of two builders. Property interpolates between a
 * value read from the transform and a fixed end; Progress runs a number from 0 to 1 and computes
 * the pose from state captured at the start, which its two closures share. Jumps, punches, shakes,
 * added turns and look-at use Progress, and they work out each frame from the captured start
 * instead of adding to the previous frame, so errors do not build up.
 */
#include "tween/TransformTweens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "tween/Tweens.h"
#include "tween/ValueTween.h"
#include "util/Random.h"

const std::vector<std::string> kRotateModeNames = {"Fast", "FastBeyond360", "WorldAxisAdd", "LocalAxisAdd"};

namespace {

// The callers return an empty Tween when this is false, so the builders below can rely on a
// non-null transform.
bool Present(Transform* t, const char* what) {
    if (t) return true;
    Log::Warning("Tweens.{0}: the transform is missing; no tween is made.", what);
    return false;
}

// A value tween on a transform property. The closures hold a weak reference and do nothing
// once the transform is gone; the tween also targets the GameObject, so it dies with it.
template <class T, class Get, class Set>
Tween Property(Transform* t, Get get, Set set, T end, float duration) {
    Ref<Transform> ref(t);
    Tween tw = Tweens::To<T>(
        [ref, get, end]() -> T {
            Transform* x = ref.Get();
            // With the transform gone, start and end are the same value, so there is nothing left
            // to animate.
            return x ? get(*x) : end;
        },
        [ref, set](T v) {
            if (Transform* x = ref.Get()) set(*x, v);
        },
        end, duration);
    tw.SetTarget(t);
    return tw;
}

// A tween of progress 0 -> 1 driving a computed motion. `capture(transform, state)` runs when
// the tween starts, `apply(transform, state, p)` every frame with the eased progress; at
// p == 1 each motion lands exactly on its end.
template <class State, class Capture, class Apply>
Tween Progress(Transform* t, float duration, std::shared_ptr<State> st, Capture capture, Apply apply) {
    Ref<Transform> ref(t);
    Tween tw = Tweens::To<float>(
        [ref, st, capture]() {
            // The getter doubles as the start hook: it fills the shared state as a side effect and
            // then reports progress 0. It has to run before the setter, or apply would work on
            // default state.
            if (Transform* x = ref.Get()) capture(*x, *st);
            return 0.0f;
        },
        [ref, st, apply](float p) {
            if (Transform* x = ref.Get()) apply(*x, *st, p);
        },
        1.0f, duration);
    tw.SetTarget(t);
    return tw;
}

// Takes v by value, so the caller's vector is untouched; axis must be 0, 1 or 2.
glm::vec3 WithAxis(glm::vec3 v, int axis, float value) {
    v[axis] = value;
    return v;
}

// ---- jumps ----
struct JumpState {
    glm::vec3 start{0}, end{0};
    float power = 0;
    int jumps = 1;
};

glm::vec3 JumpAt(const JumpState& s, float p) {
    // Returned directly because start + (end - start) can miss end by a rounding error.
    if (p == 1.0f) return s.end;
    glm::vec3 pos = s.start + (s.end - s.start) * p;
    // An overshooting ease takes p outside 0 to 1; there the motion follows the straight line
    // without hops.
    if (p > 0.0f && p < 1.0f) {
        float f = p * static_cast<float>(s.jumps);
        // hop is the progress within the current jump. With 2 jumps and power 2, p = 0.25 gives f
        // = 0.5 and hop = 0.5, so y rises by 2 * 4 * 0.5 * 0.5 = 2; at p = 0.5 hop is 0 again and
        // the object touches the line.
        float hop = f - std::floor(f);
        pos.y += s.power * 4.0f * hop * (1.0f - hop);  // a parabola peaking mid-hop
    }
    return pos;
}

Tween Jump(Transform* t, const glm::vec3& endPos, float power, int jumps, float duration, bool local) {
    auto st = std::make_shared<JumpState>();
    st->end = endPos;
    st->power = power;
    // At least one jump; a count of 0 would leave a plain slide.
    st->jumps = std::max(1, jumps);
    return Progress(
        t, duration, st,
        [local](Transform& x, JumpState& s) { s.start = local ? x.localPosition() : x.position(); },
        [local](Transform& x, JumpState& s, float p) {
            glm::vec3 pos = JumpAt(s, p);
            if (local)
                x.SetLocalPosition(pos);
            else
                x.SetPosition(pos);
        });
}

// ---- punches ----
// Swings out to 1, back past 0 by `elasticity`, and so on `vibrato` times, fading to 0 at p = 1.
float PunchAt(float p, int vibrato, float elasticity) {
    // Written as a negated test so that NaN also gives 0.
    if (!(p > 0.0f) || p >= 1.0f) return 0.0f;
    // vibrato counts half waves, outward and backward ones together. With vibrato 2 and elasticity
    // 0.5, p = 0.25 gives 1 * 0.75 = 0.75 outward, and p = 0.75 gives -0.5 * 0.25 = -0.125. With
    // vibrato 1 there is no swing back at all.
    float s = std::sin(std::numbers::pi_v<float> * static_cast<float>(vibrato) * p);
    if (s < 0.0f) s *= elasticity;
    return s * (1.0f - p);
}

enum class Channel { Position, Rotation, Scale };

// Shared by punches and shakes. The rotation channel uses startRot, the other two use startVec;
// keys stays empty for punches.
struct OffsetState {
    glm::vec3 startVec{0};
    glm::quat startRot{1, 0, 0, 0};
    std::vector<glm::vec3> keys;  // shake offsets at evenly spaced progress
};

// Reads local values, matching the local setters in SetChannel, so a parent may move during the
// effect.
void CaptureChannel(Transform& x, OffsetState& s, Channel c) {
    switch (c) {
        case Channel::Position: s.startVec = x.localPosition(); break;
        case Channel::Rotation: s.startRot = x.localRotation(); break;
        case Channel::Scale: s.startVec = x.localScale(); break;
    }
}

// Sets the channel to its start plus `offset` (Euler degrees for rotation); exactly the start
// when `atStart`.
void SetChannel(Transform& x, const OffsetState& s, Channel c, const glm::vec3& offset, bool atStart) {
    switch (c) {
        case Channel::Position: x.SetLocalPosition(atStart ? s.startVec : s.startVec + offset); break;
        case Channel::Rotation:
            // Multiplying on the right turns about the transform's own axes as they were at the
            // start. Normalising keeps the product a unit quaternion.
            x.SetLocalRotation(atStart ? s.startRot : glm::normalize(s.startRot * Math::Euler(offset)));
            break;
        case Channel::Scale: x.SetLocalScale(atStart ? s.startVec : s.startVec + offset); break;
    }
}

Tween Punch(Transform* t, Channel c, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
    auto st = std::make_shared<OffsetState>();
    // With vibrato 0 the sine would stay at 0 and nothing would move.
    vibrato = std::max(1, vibrato);
    // 0 removes the backward swing, 1 makes it as strong as the outward one before fading.
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return Progress(
        t, duration, st, [c](Transform& x, OffsetState& s) { CaptureChannel(x, s, c); },
        [c, punch, vibrato, elasticity](Transform& x, OffsetState& s, float p) {
            float f = PunchAt(p, vibrato, elasticity);
            // A zero factor restores the captured value itself, so the tween ends without a
            // rounding residue.
            SetChannel(x, s, c, punch * f, f == 0.0f);
        });
}

// ---- shakes ----
glm::vec3 RandomDirection() {
    // Very short vectors are drawn again, since dividing by a length near zero gives a useless
    // direction. After 8 failed draws the x axis is used, so the loop is bounded.
    for (int i = 0; i < 8; ++i) {
        glm::vec3 v = Random::InsideUnitSphere();
        float len = glm::length(v);
        if (len > 1e-3f) return v / len;
    }
    return {1, 0, 0};
}

// `dir` turned by a random angle of at most `degrees` about a random perpendicular axis.
glm::vec3 Stray(const glm::vec3& dir, float degrees) {
    // With randomness 0 the direction is kept, and a shake then swings back and forth along one
    // line.
    if (!(degrees > 0.0f)) return dir;
    // The cross product is perpendicular to dir. If the random direction is almost parallel to
    // dir, the product is too short to serve as an axis and dir is returned unturned.
    glm::vec3 axis = glm::cross(dir, RandomDirection());
    float len = glm::length(axis);
    if (len < 1e-4f) return dir;
    float angle = glm::radians(Random::Range(-degrees, degrees));
    return glm::normalize(glm::angleAxis(angle, axis / len) * dir);
}

Tween Shake(Transform* t, Channel c, float duration, const glm::vec3& strength, int vibrato, float randomness,
            bool fadeOut) {
    auto st = std::make_shared<OffsetState>();
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    // vibrato is jolts per second here: 10 over 0.25 seconds gives 2.5, rounded up to 3 segments.
    // At least 2 are needed, because the first and last keys are zero and only the keys between
    // them move anything.
    int segments = std::max(2, static_cast<int>(std::ceil(std::max(1, vibrato) * std::max(0.0f, duration))));
    return Progress(
        t, duration, st,
        [c, strength, randomness, fadeOut, segments](Transform& x, OffsetState& s) {
            CaptureChannel(x, s, c);
            // One key more than segments, all zero at first. The loop leaves both ends at zero, so
            // the shake leaves from the start pose and returns to it. assign replaces old keys, so
            // each capture draws a new path.
            s.keys.assign(static_cast<std::size_t>(segments) + 1, glm::vec3(0));
            glm::vec3 dir = RandomDirection();
            for (int k = 1; k < segments; ++k) {
                // With 4 segments the inner keys are scaled by 0.75, 0.5 and 0.25.
                float fade = fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(segments) : 1.0f;
                // strength is applied per component, so a zero component keeps the shake off that
                // axis.
                s.keys[static_cast<std::size_t>(k)] = dir * strength * fade;
                dir = Stray(-dir, randomness);  // each jolt heads roughly back the other way
            }
        },
        [c](Transform& x, OffsetState& s, float p) {
            // The size test also protects the subtraction below, which would wrap around on an
            // empty list.
            if (!(p > 0.0f) || p >= 1.0f || s.keys.size() < 2) {
                SetChannel(x, s, c, glm::vec3(0), true);
                return;
            }
            // Finds the pair of keys around p and blends them linearly. With 5 keys, p = 0.6 gives
            // seg = 2.4: 40 percent of the way from key 2 to key 3.
            float seg = p * static_cast<float>(s.keys.size() - 1);
            auto i = static_cast<std::size_t>(seg);
            // For p just below 1 the float product can round up to the last index, where keys[i +
            // 1] would be out of range.
            if (i >= s.keys.size() - 1) i = s.keys.size() - 2;
            float f = seg - static_cast<float>(i);
            SetChannel(x, s, c, s.keys[i] + (s.keys[i + 1] - s.keys[i]) * f, false);
        });
}

// ---- rotations ----
struct AxisAddState {
    glm::quat start{1, 0, 0, 0};
};

// local selects the rotation relative to the parent instead of the world one, for both reading and
// writing.
Tween Rotate(Transform* t, const glm::vec3& euler, float duration, RotateMode mode, bool local) {
    switch (mode) {
        // The end becomes an orientation, so whole turns are lost: 450 degrees about an axis ends
        // in the same pose as 90.
        case RotateMode::Fast:
            if (local)
                return Property<glm::quat>(
                    t, [](Transform& x) { return x.localRotation(); },
                    [](Transform& x, glm::quat q) { x.SetLocalRotation(q); }, Math::Euler(euler), duration);
            return Property<glm::quat>(
                t, [](Transform& x) { return x.rotation(); }, [](Transform& x, glm::quat q) { x.SetRotation(q); },
                Math::Euler(euler), duration);
        // Interpolates the three angles as plain numbers, so whole turns survive: from 0 to 720
        // the object spins twice.
        case RotateMode::FastBeyond360:
            if (local)
                return Property<glm::vec3>(
                    t, [](Transform& x) { return x.localEulerAngles(); },
                    [](Transform& x, glm::vec3 e) { x.SetLocalEulerAngles(e); }, euler, duration);
            return Property<glm::vec3>(
                t, [](Transform& x) { return x.eulerAngles(); }, [](Transform& x, glm::vec3 e) { x.SetEulerAngles(e); },
                euler, duration);
        case RotateMode::WorldAxisAdd:
        case RotateMode::LocalAxisAdd: {
            auto st = std::make_shared<AxisAddState>();
            // Decides the side of the multiplication below: start * turn rotates about the
            // object's own axes, turn * start about the axes of the surrounding space, which is
            // the parent's when local is set.
            bool own = mode == RotateMode::LocalAxisAdd;
            return Progress(
                t, duration, st,
                [local](Transform& x, AxisAddState& s) { s.start = local ? x.localRotation() : x.rotation(); },
                [local, own, euler](Transform& x, AxisAddState& s, float p) {
                    // The angles are scaled before conversion, so turns beyond 360 work: 720 about
                    // y at p = 0.25 is a turn of 180.
                    glm::quat turn = Math::Euler(euler * p);
                    glm::quat q = glm::normalize(own ? s.start * turn : turn * s.start);
                    if (local)
                        x.SetLocalRotation(q);
                    else
                        x.SetRotation(q);
                });
        }
    }
    // Reached only for a mode value outside the four cases; the result is an empty Tween.
    return {};
}

// Both rotations are worked out when the tween starts, because the end depends on where the object
// is then.
struct LookState {
    glm::quat from{1, 0, 0, 0}, to{1, 0, 0, 0};
};

}  // namespace

namespace Tweens {

Tween DOMove(Transform* t, const glm::vec3& p, float duration) {
    if (!Present(t, "DOMove")) return {};
    return Property<glm::vec3>(
        t, [](Transform& x) { return x.position(); }, [](Transform& x, glm::vec3 v) { x.SetPosition(v); }, p,
        duration);
}

// The setter reads the current vector each time and replaces one component, so tweens on different
// axes can run together. DOMove and DOLocalMove write all three components and would override
// them.
static Tween MoveAxis(Transform* t, int axis, float value, float duration, bool local) {
    return Property<float>(
        t, [axis, local](Transform& x) { return local ? x.localPosition()[axis] : x.position()[axis]; },
        [axis, local](Transform& x, float v) {
            if (local)
                x.SetLocalPosition(WithAxis(x.localPosition(), axis, v));
            else
                x.SetPosition(WithAxis(x.position(), axis, v));
        },
        value, duration);
}

// Axis numbers 0, 1 and 2 stand for x, y and z, as glm indexes a vector.
Tween DOMoveX(Transform* t, float v, float d) { return Present(t, "DOMoveX") ? MoveAxis(t, 0, v, d, false) : Tween(); }
Tween DOMoveY(Transform* t, float v, float d) { return Present(t, "DOMoveY") ? MoveAxis(t, 1, v, d, false) : Tween(); }
Tween DOMoveZ(Transform* t, float v, float d) { return Present(t, "DOMoveZ") ? MoveAxis(t, 2, v, d, false) : Tween(); }

Tween DOLocalMove(Transform* t, const glm::vec3& p, float duration) {
    if (!Present(t, "DOLocalMove")) return {};
    return Property<glm::vec3>(
        t, [](Transform& x) { return x.localPosition(); }, [](Transform& x, glm::vec3 v) { x.SetLocalPosition(v); }, p,
        duration);
}

Tween DOLocalMoveX(Transform* t, float v, float d) {
    return Present(t, "DOLocalMoveX") ? MoveAxis(t, 0, v, d, true) : Tween();
}
Tween DOLocalMoveY(Transform* t, float v, float d) {
    return Present(t, "DOLocalMoveY") ? MoveAxis(t, 1, v, d, true) : Tween();
}
Tween DOLocalMoveZ(Transform* t, float v, float d) {
    return Present(t, "DOLocalMoveZ") ? MoveAxis(t, 2, v, d, true) : Tween();
}

Tween DOJump(Transform* t, const glm::vec3& end, float power, int jumps, float duration) {
    return Present(t, "DOJump") ? Jump(t, end, power, jumps, duration, false) : Tween();
}
// Start, end and the height of the hops are in the parent's space, so the object rises along the
// parent's y axis.
Tween DOLocalJump(Transform* t, const glm::vec3& end, float power, int jumps, float duration) {
    return Present(t, "DOLocalJump") ? Jump(t, end, power, jumps, duration, true) : Tween();
}

Tween DOScale(Transform* t, const glm::vec3& s, float duration) {
    if (!Present(t, "DOScale")) return {};
    return Property<glm::vec3>(
        t, [](Transform& x) { return x.localScale(); }, [](Transform& x, glm::vec3 v) { x.SetLocalScale(v); }, s,
        duration);
}

// The null check and its warning are left to the vector overload, so they happen once.
Tween DOScale(Transform* t, float s, float duration) { return DOScale(t, glm::vec3(s), duration); }

// Like MoveAxis, keeps the current values of the other two axes.
static Tween ScaleAxis(Transform* t, int axis, float value, float duration) {
    return Property<float>(
        t, [axis](Transform& x) { return x.localScale()[axis]; },
        [axis](Transform& x, float v) { x.SetLocalScale(WithAxis(x.localScale(), axis, v)); }, value, duration);
}

Tween DOScaleX(Transform* t, float v, float d) { return Present(t, "DOScaleX") ? ScaleAxis(t, 0, v, d) : Tween(); }
Tween DOScaleY(Transform* t, float v, float d) { return Present(t, "DOScaleY") ? ScaleAxis(t, 1, v, d) : Tween(); }
Tween DOScaleZ(Transform* t, float v, float d) { return Present(t, "DOScaleZ") ? ScaleAxis(t, 2, v, d) : Tween(); }

Tween DORotate(Transform* t, const glm::vec3& euler, float duration, RotateMode mode) {
    return Present(t, "DORotate") ? Rotate(t, euler, duration, mode, false) : Tween();
}

Tween DOLocalRotate(Transform* t, const glm::vec3& euler, float duration, RotateMode mode) {
    return Present(t, "DOLocalRotate") ? Rotate(t, euler, duration, mode, true) : Tween();
}

// Normalising lets the caller pass a quaternion of another length; the interpolation then ends on
// a unit rotation.
Tween DORotateQuaternion(Transform* t, const glm::quat& q, float duration) {
    if (!Present(t, "DORotateQuaternion")) return {};
    return Property<glm::quat>(
        t, [](Transform& x) { return x.rotation(); }, [](Transform& x, glm::quat v) { x.SetRotation(v); },
        glm::normalize(q), duration);
}

Tween DOLocalRotateQuaternion(Transform* t, const glm::quat& q, float duration) {
    if (!Present(t, "DOLocalRotateQuaternion")) return {};
    return Property<glm::quat>(
        t, [](Transform& x) { return x.localRotation(); }, [](Transform& x, glm::quat v) { x.SetLocalRotation(v); },
        glm::normalize(q), duration);
}

Tween DOLookAt(Transform* t, const glm::vec3& point, float duration, const glm::vec3& up) {
    if (!Present(t, "DOLookAt")) return {};
    auto st = std::make_shared<LookState>();
    return Progress(
        t, duration, st,
        [point, up](Transform& x, LookState& s) {
            s.from = x.rotation();
            // Measured once, at the start: if the object moves during the tween, the target
            // rotation is not corrected.
            glm::vec3 dir = point - x.position();
            // A point at the object's own position gives no direction, so the end equals the start
            // and the rotation holds still.
            s.to = glm::length(dir) > 1e-6f ? Math::LookRotation(dir, up) : s.from;
        },
        [](Transform& x, LookState& s, float p) { x.SetRotation(tween_detail::Lerp(s.from, s.to, p)); });
}

Tween DOPunchScale(Transform* t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
    return Present(t, "DOPunchScale") ? Punch(t, Channel::Scale, punch, duration, vibrato, elasticity) : Tween();
}
Tween DOPunchScale(Transform* t, float punch, float duration, int vibrato, float elasticity) {
    return DOPunchScale(t, glm::vec3(punch), duration, vibrato, elasticity);
}
Tween DOPunchPosition(Transform* t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
    return Present(t, "DOPunchPosition") ? Punch(t, Channel::Position, punch, duration, vibrato, elasticity) : Tween();
}
// punch is in Euler degrees, and each component is scaled by the swing before it becomes a
// rotation.
Tween DOPunchRotation(Transform* t, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
    return Present(t, "DOPunchRotation") ? Punch(t, Channel::Rotation, punch, duration, vibrato, elasticity) : Tween();
}

// Uses the same strength on all three axes; the vector overload checks the transform.
Tween DOShakePosition(Transform* t, float d, float s, int v, float r, bool f) {
    return DOShakePosition(t, d, glm::vec3(s), v, r, f);
}
Tween DOShakePosition(Transform* t, float d, const glm::vec3& s, int v, float r, bool f) {
    return Present(t, "DOShakePosition") ? Shake(t, Channel::Position, d, s, v, r, f) : Tween();
}
Tween DOShakeRotation(Transform* t, float d, float s, int v, float r, bool f) {
    return DOShakeRotation(t, d, glm::vec3(s), v, r, f);
}
// strength is in Euler degrees per axis.
Tween DOShakeRotation(Transform* t, float d, const glm::vec3& s, int v, float r, bool f) {
    return Present(t, "DOShakeRotation") ? Shake(t, Channel::Rotation, d, s, v, r, f) : Tween();
}
Tween DOShakeScale(Transform* t, float d, float s, int v, float r, bool f) {
    return DOShakeScale(t, d, glm::vec3(s), v, r, f);
}
// Offsets are added to the captured scale, so a strength larger than a component of that scale can
// turn it negative.
Tween DOShakeScale(Transform* t, float d, const glm::vec3& s, int v, float r, bool f) {
    return Present(t, "DOShakeScale") ? Shake(t, Channel::Scale, d, s, v, r, f) : Tween();
}

}  // namespace Tweens
