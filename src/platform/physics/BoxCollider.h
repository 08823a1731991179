#pragma once
// A box collider: `size` is the full size along the object's local axes, centred on `center`.
// The size may be changed at run time, by SetSize or by writing the field: the shape is
// rebuilt before the next physics step or query, and overlaps follow the new size.
#include "physics/Collider.h"

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};

    void SetSize(const glm::vec3& s) { size = s; }

    Shape ScaledShape(const glm::vec3& lossyScale) const override;
    std::string ShapeProblem() const override;
};
