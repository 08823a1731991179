/*
 * Gives the collider base its sphere: the radius after scaling, and a message when the radius is
 * unusable.
 */
#include "physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "scene/Reflection.h"

Collider::Shape SphereCollider::ScaledShape(const glm::vec3& s) const {
    Shape out;
    out.kind = Shape::Kind::Sphere;
    // A sphere stays round, so the largest absolute axis scale wins: radius 0.5 under (1, -3, 2)
    // becomes 1.5.
    const float scale = std::max(std::abs(s.x), std::max(std::abs(s.y), std::abs(s.z)));
    out.radius = radius * scale;
    return out;
}

std::string SphereCollider::ShapeProblem() const {
    if (!std::isfinite(radius) || radius < 0) return "radius must be finite and not negative";
    return {};
}

REGISTER_COMPONENT(SphereCollider, 0, [](auto& t) {
    t.template Base<Collider>();
    t.Field("radius", &SphereCollider::radius);
});
