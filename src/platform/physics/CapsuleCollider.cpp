/*
 * Scales a capsule's radius and height into a physics shape, and reports the first field value
 * that cannot be used.
 */
#include "physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "scene/Reflection.h"

Collider::Shape CapsuleCollider::ScaledShape(const glm::vec3& s) const {
    Shape out;
    out.kind = Shape::Kind::Capsule;
    out.axis = direction;
    // An out-of-range direction falls back to Y, so that indexing `a` below stays in bounds.
    const int axis = direction >= 0 && direction <= 2 ? direction : 1;
    const glm::vec3 a = glm::abs(s);
    // The larger scale across the axis sets the radius: radius 0.5, direction 1 and scale (2, 5,
    // 3) give 1.5.
    const float cross = axis == 0 ? std::max(a.y, a.z) : axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
    out.radius = radius * cross;
    out.height = height * a[axis];
    return out;
}

std::string CapsuleCollider::ShapeProblem() const {
    if (!std::isfinite(radius) || radius < 0) return "radius must be finite and not negative";
    if (!std::isfinite(height) || height < 0) return "height must be finite and not negative";
    if (direction < 0 || direction > 2) return "direction must be 0 (X), 1 (Y) or 2 (Z)";
    return {};
}

REGISTER_COMPONENT(CapsuleCollider, 0, [](auto& t) {
    t.template Base<Collider>();
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
});
