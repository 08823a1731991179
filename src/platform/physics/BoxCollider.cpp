/*
 * Scales a box's full size into the half extents of a physics shape, and reports sizes that cannot
 * be used.
 */
#include "physics/BoxCollider.h"

#include <cmath>

#include "scene/Reflection.h"

Collider::Shape BoxCollider::ScaledShape(const glm::vec3& s) const {
    Shape out;
    out.kind = Shape::Kind::Box;
    // Size 2 at scale 3 gives 3.
    out.halfExtents = size * s * 0.5f;
    return out;
}

std::string BoxCollider::ShapeProblem() const {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(size[i]) || size[i] < 0) return "size must be finite and not negative";
    return {};
}

REGISTER_COMPONENT(BoxCollider, 0, [](auto& t) {
    t.template Base<Collider>();
    t.Field("size", &BoxCollider::size);
});
