/*
 * Stores placement as local position, rotation and scale, and derives world values from it on
 * demand. Setters that take world values convert them into the parent's space and end in a local
 * setter, which marks the transform and its descendants as changed; the next world read rebuilds
 * the cached matrix and rotation, parent first. Re-parenting and sibling moves edit the same child
 * lists, with the scene's root list standing in when there is no parent. The Math helpers supply
 * the angle conventions and the smoothing functions.
 */
#include "scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace {
constexpr float kRad = 3.14159265358979323846f / 180.0f;
// Brings degrees into [0, 360), so -90 gives 270. Values within 1e-4 of 360 become 0, so rounding
// noise just below zero doesn't read as a full turn.
float Wrap360(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}
}  // namespace

// ---- Math -------------------------------------------------------------------------------

glm::quat Math::Euler(const glm::vec3& d) {
    glm::quat qx = glm::angleAxis(d.x * kRad, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(d.y * kRad, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(d.z * kRad, glm::vec3(0, 0, 1));
    // A quaternion product acts right to left, so Z turns first and Y last. ToEuler is derived
    // from this exact order, so the two must change together.
    return qy * qx * qz;
}

// Inverts Euler, but the angles may differ from those put in: pitch comes from asin and stays
// within 90 degrees of level, so (120, 0, 0) returns (60, 180, 180), the same rotation.
glm::vec3 Math::ToEuler(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes column first, so r12 (row 1, column 2) is m[2][1].
    float r12 = m[2][1], r02 = m[2][0], r22 = m[2][2], r10 = m[0][1], r11 = m[1][1];
    float sx = std::clamp(-r12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(r02, r22);
        z = std::atan2(r10, r11);
    } else {
        // With pitch at 90 degrees up or down, yaw and roll turn about the same axis and can't be
        // told apart. Roll is set to 0 and yaw takes both: (90, 30, 10) comes back as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x / kRad), Wrap360(y / kRad), Wrap360(z / kRad)};
}

// Builds an orthonormal basis with forward exact and up only a hint, since y is recomputed from z
// and x. A near-zero forward gives the identity.
glm::quat Math::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    glm::vec3 z = forward / len;
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Looking straight along the up axis: pick any perpendicular right vector.
        x = glm::cross(std::abs(z.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1), z);
    }
    x = glm::normalize(x);
    glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float Math::Angle(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, hence the absolute value. Capping at 1 keeps acos from
    // returning NaN after rounding.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Angles below about 0.16 degrees count as 0, which makes RotateTowards finish exactly on its
    // target.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) / kRad;
}

glm::quat Math::Slerp(const glm::quat& a, const glm::quat& b, float t) {
    t = Clamp01(t);
    // Flipping the sign keeps the rotation but makes the blend take the shorter arc.
    glm::quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}

glm::quat Math::RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= 0.0f) return to;
    // Turns the step into a fraction of the whole: 30 of 90 degrees is t = 1/3. Slerp clamps t, so
    // a negative step stays at `from`.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

glm::vec3 Math::MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
    glm::vec3 d = target - current;
    float dist = glm::length(d);
    // The second test guards the division below when maxDelta is negative and the points coincide.
    // Otherwise a negative maxDelta moves away from the target.
    if (dist <= maxDelta || dist < 1e-9f) return target;
    return current + d / dist * maxDelta;
}

float Math::MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Math::Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Math::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Also works for a descending range: a = 10, b = 0, v = 2.5 gives 0.75.
float Math::InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

float Math::DeltaAngle(float current, float target) {
    // fmod keeps the sign, leaving a value in (-360, 360) that one correction can fix: 350 to 10
    // is -340, then +20.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// Critically damped spring step. The caller keeps `velocity` between calls, as it carries the
// motion from one step to the next.
float Math::SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates e^-x without calling the exponential: x = 1 gives 0.3683 against 0.3679.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // True when the step reached or passed the target from the side it started on; it then stops
    // there with zero velocity instead of oscillating.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.0f;
    }
    return out;
}

// ---- Transform --------------------------------------------------------------------------

void Transform::MarkDirty() {
    // Every local change must end here, or cached world values go stale. This transform's version
    // rises even when it is already fresh; only the walk into fresh children is cut short.
    dirty_ = true;
    fresh_ = true;
    ++version_;
    for (Transform* c : children_)
        if (!c->fresh_) c->MarkDirty();
}

// Skipped
void Transform::UpdateWorld() const {
    if (!dirty_) return;
    // Someone is now reading the placement, so the next change has to travel down again. The
    // parent reads below clear the ancestors' flags too, which keeps a fresh parent from having a
    // child that isn't fresh.
    fresh_ = false;
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        // Rotation is cached apart from the matrix because scale, and skew from scaled parents,
        // would distort one extracted from it.
        worldRotation_ = parent_->rotation() * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    const glm::mat4& m = localToWorldMatrix();
    const float det = glm::determinant(m);
    if (std::isfinite(det) && std::abs(det) > 1e-12f) return glm::inverse(m);
    // A zero scale on the way up (an object growing in from nothing) has no inverse, and a
    // plain inverse would fill every local point with NaN. Undo the position and rotation,
    // and the scale on the axes that still have one; a flat axis maps to 0.
    const glm::vec3 s = lossyScale();
    auto inv = [](float v) { return std::abs(v) > 1e-6f ? 1.0f / v : 0.0f; };
    // Read right to left: undo position, then rotation, then scale. A world scale of (2, 0, 1)
    // gives factors (0.5, 0, 1).
    return glm::scale(glm::mat4(1.0f), glm::vec3(inv(s.x), inv(s.y), inv(s.z))) * glm::mat4_cast(glm::inverse(rotation())) *
           glm::translate(glm::mat4(1.0f), -position());
}

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

void Transform::SetPosition(const glm::vec3& p) {
    // If the parent is flat on an axis, that part of the position can't be expressed and the local
    // value becomes 0.
    SetLocalPosition(parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1.0f)) : p);
}

glm::quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

glm::vec3 Transform::eulerAngles() const { return Math::ToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(Math::Euler(d)); }
glm::vec3 Transform::localEulerAngles() const { return Math::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(Math::Euler(d)); }

// Multiplies scales per axis and ignores rotations between levels, so it is only approximate when
// a rotated child sits under a non-uniformly scaled parent.
glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const glm::quat& q) {
    // Normalizing here stops repeated Rotate calls from drifting away from unit length.
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    MarkDirty();
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
// Uses rotation alone, so length is kept whatever the scale; TransformPoint applies scale and
// position as well.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

// Multiplying on the right turns about the object's own axes; on the left it would use the
// parent's.
void Transform::Rotate(const glm::vec3& euler) { SetLocalRotation(localRotation_ * Math::Euler(euler)); }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(Math::LookRotation(dir, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf counts the transform itself, so this also refuses self-parenting. A cycle would
    // make every walk up the parents endless.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Warning("Cannot parent {0} under its own descendant {1}.", name(), newParent->name());
        return;
    }
    if (newParent && newParent->scene() != scene()) {
        Log::Warning("Cannot parent {0} under {1}: they are in different scenes.", name(), newParent->name());
        return;
    }
    glm::vec3 wp{}, ws{};
    glm::quat wr{};
    // World values must be read before parent_ changes, since they are computed through the old
    // parent.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    GameObject* go = gameObject();
    bool wasActive = go->activeInHierarchy();
    scene()->Unlink(go);
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(this);
    else
        scene()->roots_.push_back(this);
    if (worldPositionStays) {
        glm::vec3 ps = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        // Per-axis division: world scale 2 under a parent scaled 4 becomes local 0.5. An axis
        // where the parent's scale is 0 gets 0 instead of a division by zero.
        localScale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        localRotation_ = newParent ? glm::normalize(glm::inverse(newParent->rotation()) * wr) : wr;
        localPosition_ = newParent ? glm::vec3(newParent->worldToLocalMatrix() * glm::vec4(wp, 1.0f)) : wp;
    }
    // Needed even when local values are kept, because the ancestors changed. It also makes this
    // branch fresh, as it must be if the new parent is.
    MarkDirty();
    Scene::RefreshActive(go);
    // Reported only when the move changed the effective active state, compared with the value
    // taken before unlinking.
    if (wasActive != go->activeInHierarchy()) scene()->ActivationChanged(go, wasActive);
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene()->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene()->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the removal, so the index is the final position: moving A in [A, B, C] to 5
    // gives 2, hence [B, C, A]. Negative values go to the front.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Matches one path segment per level among direct children. The first child of a given name wins
// with no backtracking, so a later namesake's children are unreachable. An empty path returns this
// transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// Includes the root's own name, whereas Find starts below its transform: "Shop/Rack1" is found
// from Shop as "Rack1".
std::string Transform::Path() const {
    std::string p = name();
    for (const Transform* t = parent_; t; t = t->parent_) p = t->name() + "/" + p;
    return p;
}

#include "scene/Reflection.h"
// Placement is set through the scene format's position/rotation/scale keys, not as fields.
REGISTER_COMPONENT(Transform, 0, [](auto&) {});
