#include "anim/ArmIK.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

#include "scene/Transform.h"

namespace {

// Shortest rotation taking direction `from` to direction `to` (both non-zero).
glm::quat FromTo(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 a = glm::normalize(from), b = glm::normalize(to);
    float d = glm::dot(a, b);
    if (d > 1.0f - 1e-7f) return glm::quat(1, 0, 0, 0);
    if (d < -1.0f + 1e-7f) {
        glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), a);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(0, 1, 0), a);
        return glm::angleAxis(3.14159265f, glm::normalize(axis));
    }
    return glm::rotation(a, b);
}

// Component of `v` perpendicular to unit `axis`.
glm::vec3 Perp(const glm::vec3& v, const glm::vec3& axis) { return v - axis * glm::dot(v, axis); }

void SetWorldRotation(Transform& t, const glm::quat& world) {
    Transform* p = t.parent();
    t.SetLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

}  // namespace

void ArmIK::Solve(Transform& upper, Transform& lower, const Transform& hand, const glm::vec3& target,
                  const glm::vec3& pole) {
    const glm::vec3 a = upper.position();
    const glm::vec3 b = lower.position();
    const glm::vec3 c = hand.position();
    const float l1 = glm::length(b - a);
    const float l2 = glm::length(c - b);
    if (l1 < 1e-5f || l2 < 1e-5f) return;

    glm::vec3 toTarget = target - a;
    float dist = glm::length(toTarget);
    glm::vec3 u = dist > 1e-6f ? toTarget / dist : glm::normalize(c - a);
    // Keep a hair of bend at full reach so the elbow direction stays defined.
    const float maxReach = (l1 + l2) * 0.9999f;
    const float minReach = std::max(std::abs(l1 - l2) * 1.0001f, 1e-4f);
    dist = std::clamp(dist, minReach, maxReach);

    // Bend plane: the arm's current elbow offset, steered by the pole so a straight arm
    // still bends the natural way.
    glm::vec3 bend = Perp(b - a, u) / l1 + Perp(glm::normalize(pole), u) * 0.5f;
    if (glm::dot(bend, bend) < 1e-8f) bend = Perp(glm::vec3(0, -1, 0), u);
    if (glm::dot(bend, bend) < 1e-8f) bend = Perp(glm::vec3(0, 0, -1), u);
    glm::vec3 v = glm::normalize(bend);

    // Elbow position from the law of cosines.
    float cosA = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2.0f * l1 * dist), -1.0f, 1.0f);
    float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    glm::vec3 elbow = a + u * (l1 * cosA) + v * (l1 * sinA);
    glm::vec3 wrist = a + u * dist;

    SetWorldRotation(upper, FromTo(b - a, elbow - a) * upper.rotation());
    glm::vec3 b2 = lower.position();
    glm::vec3 c2 = hand.position();
    SetWorldRotation(lower, FromTo(c2 - b2, wrist - b2) * lower.rotation());
}
