#pragma once
// A smooth path through control points: a centripetal Catmull-Rom curve, which passes through
// every point and neither loops nor overshoots on uneven spacing. Positions along it are
// addressed by distance (metres along the curve from the first point).
//
// Fields set in scene files:
//   points  control points in this object's local space; when empty, the positions of the
//           child objects are used instead, in sibling order
//   closed  the curve runs from the last point back to the first
//
// The curve is kept in world space. It is rebuilt by Rebuild(), and on its own whenever the
// points list, this object's transform or (with child points) a child's transform has
// changed; every rebuild raises onRebuilt. With no points it is the object's position; with
// one point, that point.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "scene/Component.h"
#include "util/Event.h"

class SplinePath : public Component {
public:
    std::vector<glm::vec3> points;
    bool closed = false;

    Event<> onRebuilt;

    // Samples per curve segment in the distance table.
    static constexpr int kSamplesPerSegment = 32;

    void Rebuild();
    float Length() const;
    // World position at `distance` along the curve: clamped to [0, Length()] on an open curve,
    // wrapped around on a closed one.
    glm::vec3 Evaluate(float distance) const;
    // Unit direction of travel at `distance` (the object's forward when the curve is a point).
    glm::vec3 Tangent(float distance) const;
    // Looks along the tangent, with `up` kept as well as it can be.
    glm::quat RotationAt(float distance, const glm::vec3& up = {0.0f, 1.0f, 0.0f}) const;
    // Distance of the curve point nearest to `worldPosition`.
    float ClosestDistance(const glm::vec3& worldPosition) const;

    // Control points in world space as the curve currently uses them.
    std::size_t controlPointCount() const;
    glm::vec3 ControlPoint(std::size_t i) const;
    // Distance along the curve at which it passes control point i.
    float DistanceAtControlPoint(std::size_t i) const;

private:
    void Refresh() const;  // rebuilds when anything it depends on has changed
    bool Stale() const;
    void BuildTable() const;
    glm::vec3 Point(int segment, float u) const;  // u in [0, 1] within a segment
    void Locate(float distance, int& segment, float& u) const;
    int segmentCount() const;

    mutable std::vector<glm::vec3> world_;      // control points, world space
    mutable std::vector<float> lengths_;        // cumulative length at each table sample
    mutable std::vector<glm::vec3> usedPoints_;  // copy of `points` the table was built from
    mutable std::vector<std::uint64_t> childVersions_;
    mutable std::uint64_t ownVersion_ = 0;
    mutable bool usedClosed_ = false;
    mutable bool usedChildren_ = false;
    mutable bool built_ = false;
};
