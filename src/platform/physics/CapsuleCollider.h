#pragma once
// A capsule collider: `height` is the full length, caps included, along local axis
// `direction` (0 X, 1 Y, 2 Z); a height under twice the radius gives a sphere.
#include "physics/Collider.h"

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    Shape ScaledShape(const glm::vec3& lossyScale) const override;
    std::string ShapeProblem() const override;
};
