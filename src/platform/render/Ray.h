#pragma once
// A half line from `origin` along the unit vector `direction`.
#include <glm/glm.hpp>

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
    // Distance along the ray to the horizontal plane at height y; false if the ray is parallel
    // to it or points away.
    bool IntersectPlaneY(float y, float* distance) const {
        if (direction.y > -1e-6f && direction.y < 1e-6f) return false;
        float t = (y - origin.y) / direction.y;
        if (t < 0.0f) return false;
        if (distance) *distance = t;
        return true;
    }
};
