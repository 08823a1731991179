#pragma once
// A sphere collider of `radius` around `center`.
#include "physics/Collider.h"

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    Shape ScaledShape(const glm::vec3& lossyScale) const override;
    std::string ShapeProblem() const override;
};
