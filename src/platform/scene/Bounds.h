#pragma once
// An axis-aligned box in world space, given by its centre and half size (extents).
#include <glm/glm.hpp>

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    Bounds() = default;
    Bounds(const glm::vec3& c, const glm::vec3& fullSize) : center(c), extents(fullSize * 0.5f) {}

    static Bounds FromMinMax(const glm::vec3& lo, const glm::vec3& hi) {
        Bounds b;
        b.center = (lo + hi) * 0.5f;
        b.extents = (hi - lo) * 0.5f;
        return b;
    }

    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }

    // Points on the faces count as inside.
    bool Contains(const glm::vec3& p) const {
        glm::vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& o) const {
        glm::vec3 d = glm::abs(o.center - center);
        glm::vec3 r = extents + o.extents;
        return d.x <= r.x && d.y <= r.y && d.z <= r.z;
    }
    // Grows the box to take in `p`.
    void Encapsulate(const glm::vec3& p) {
        glm::vec3 lo = glm::min(min(), p), hi = glm::max(max(), p);
        *this = FromMinMax(lo, hi);
    }
    void Encapsulate(const Bounds& o) {
        glm::vec3 lo = glm::min(min(), o.min()), hi = glm::max(max(), o.max());
        *this = FromMinMax(lo, hi);
    }
    // The nearest point of the box to `p` (p itself when inside).
    glm::vec3 ClosestPoint(const glm::vec3& p) const { return glm::clamp(p, min(), max()); }
};
