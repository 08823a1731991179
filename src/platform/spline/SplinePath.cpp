/*
 * Turns control points into a smooth world-space curve that can be addressed by distance. Public
 * queries first go through Refresh, which compares the inputs with those of the last build and, if
 * they differ, has BuildTable resample the curve into cumulative lengths and then raises
 * onRebuilt. Locate inverts that table from a distance to a segment and a local u, and Point
 * evaluates the curve there. The caches are mutable so that const queries can rebuild them.
 */
#include "spline/SplinePath.h"

#include <algorithm>
#include <cmath>

#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"

REGISTER_COMPONENT(SplinePath, 0, [](auto& t) {
    t.Field("points", &SplinePath::points);
    t.Field("closed", &SplinePath::closed);
});

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Knot spacing of the centripetal curve: the square root of the chord length, kept above
// zero so that repeated points do not divide by zero.
float Knot(const glm::vec3& a, const glm::vec3& b) { return std::max(std::sqrt(glm::distance(a, b)), 1e-4f); }

// Linear blend by knot value. A t outside [ta, tb] extrapolates, which the outer pairs of the
// pyramid depend on.
glm::vec3 Mix(const glm::vec3& a, const glm::vec3& b, float ta, float tb, float t) {
    return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta));
}

// Point of the Catmull-Rom segment from p1 to p2 at u in [0, 1] (Barry and Goldman's pyramid).
glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float u) {
    const float t0 = 0.0f;
    const float t1 = t0 + Knot(p0, p1);
    const float t2 = t1 + Knot(p1, p2);
    const float t3 = t2 + Knot(p2, p3);
    // Covers the middle knot interval. Chords of 4, 9 and 1 give knots 0, 2, 5 and 6, so u = 0.5
    // means t = 3.5. At u = 0 the result is p1 and at u = 1 it is p2.
    const float t = t1 + (t2 - t1) * u;
    const glm::vec3 a1 = Mix(p0, p1, t0, t1, t);
    const glm::vec3 a2 = Mix(p1, p2, t1, t2, t);
    const glm::vec3 a3 = Mix(p2, p3, t2, t3, t);
    const glm::vec3 b1 = Mix(a1, a2, t0, t2, t);
    const glm::vec3 b2 = Mix(a2, a3, t1, t3, t);
    return Mix(b1, b2, t1, t2, t);
}

}  // namespace

void SplinePath::Rebuild() {
    BuildTable();
    onRebuilt();
}

bool SplinePath::Stale() const {
    if (!built_) return true;
    const Transform* t = transform();
    if (closed != usedClosed_) return true;
    // Explicit points are local, so the owner's own version matters here. The comparison covers
    // the whole list, as points is public and can be edited in place.
    if (!points.empty()) return usedChildren_ || t->version() != ownVersion_ || points != usedPoints_;
    if (!usedChildren_) return true;
    // Child versions also move when this object or an ancestor moves, so its own version need not
    // be checked. Matching counts first keeps the indexing below within bounds.
    if (t->childCount() != childVersions_.size()) return true;
    for (std::size_t i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->version() != childVersions_[i]) return true;
    return false;
}

void SplinePath::Refresh() const {
    if (!Stale()) return;
    BuildTable();
    // Raised after the table is complete, so listeners may query the path from their handlers.
    onRebuilt();
}

void SplinePath::BuildTable() const {
    const Transform* t = transform();
    world_.clear();
    childVersions_.clear();
    usedChildren_ = points.empty();
    if (usedChildren_) {
        for (Transform* c : t->children()) {
            world_.push_back(c->position());
            childVersions_.push_back(c->version());
        }
    } else {
        // Points with a NaN or infinite coordinate are dropped, so indices into world_ can differ
        // from indices into points.
        for (const glm::vec3& p : points)
            if (Finite(p)) world_.push_back(t->TransformPoint(p));
    }
    usedPoints_ = points;
    // Must be set before sampling, because segmentCount and Point read the stored flag and not
    // closed.
    usedClosed_ = closed;
    ownVersion_ = t->version();
    built_ = true;

    // The leading 0 keeps back() valid even without segments. Three points on an open curve give 2
    // segments and 65 entries.
    lengths_.assign(1, 0.0f);
    const int segments = segmentCount();
    glm::vec3 prev = segments > 0 ? Point(0, 0.0f) : glm::vec3(0.0f);
    for (int s = 0; s < segments; ++s)
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            // Accumulates straight chords between samples, so lengths fall slightly short of the
            // true arc on bends.
            glm::vec3 p = Point(s, static_cast<float>(k) / kSamplesPerSegment);
            lengths_.push_back(lengths_.back() + glm::distance(prev, p));
            prev = p;
        }
}

int SplinePath::segmentCount() const {
    const int n = static_cast<int>(world_.size());
    if (n < 2) return 0;
    // A closed curve has one more segment, from the last point back to the first.
    return usedClosed_ ? n : n - 1;
}

// Needs at least two control points, since the open ends are extended from a neighbour.
glm::vec3 SplinePath::Point(int segment, float u) const {
    const int n = static_cast<int>(world_.size());
    auto at = [&](int i) -> glm::vec3 {
        // Adding n before the second modulo handles negative indices: with 4 points, -1 becomes 3.
        if (usedClosed_) return world_[static_cast<std::size_t>(((i % n) + n) % n)];
        // Open ends continue straight: the missing neighbour is the mirror of the inner one.
        if (i < 0) return 2.0f * world_[0] - world_[1];
        if (i >= n) return 2.0f * world_[static_cast<std::size_t>(n - 1)] - world_[static_cast<std::size_t>(n - 2)];
        return world_[static_cast<std::size_t>(i)];
    };
    return CatmullRom(at(segment - 1), at(segment), at(segment + 1), at(segment + 2), u);
}

float SplinePath::Length() const {
    Refresh();
    return lengths_.back();
}

// Expects a fresh table with at least one segment; callers run Refresh and check segmentCount
// first.
void SplinePath::Locate(float distance, int& segment, float& u) const {
    const float total = lengths_.back();
    if (!std::isfinite(distance)) distance = 0.0f;
    if (usedClosed_ && total > 0.0f) {
        distance = std::fmod(distance, total);
        if (distance < 0.0f) distance += total;
    }
    distance = std::clamp(distance, 0.0f, total);
    // First sample at or beyond the distance, then interpolate within the sample step.
    auto it = std::lower_bound(lengths_.begin() + 1, lengths_.end(), distance);
    // The search starts at the second entry, so k is at least 1 and k - 1 stays valid.
    std::size_t k = it == lengths_.end() ? lengths_.size() - 1 : static_cast<std::size_t>(it - lengths_.begin());
    const float a = lengths_[k - 1], b = lengths_[k];
    // Repeated points produce steps of zero length, which must not be divided by.
    const float f = b > a ? (distance - a) / (b - a) : 0.0f;
    const float sample = static_cast<float>(k - 1) + f;  // in sample steps from the start
    // Sample 40.5 gives 40.5 / 32 = 1.2656, so segment 1 and u about 0.266. The cap puts the
    // curve's very end at u = 1 of the last segment, not at a segment past it.
    segment = std::min(static_cast<int>(sample / kSamplesPerSegment), segmentCount() - 1);
    u = std::clamp(sample / kSamplesPerSegment - static_cast<float>(segment), 0.0f, 1.0f);
}

glm::vec3 SplinePath::Evaluate(float distance) const {
    Refresh();
    if (world_.empty()) return transform()->position();
    if (segmentCount() == 0) return world_[0];
    int segment = 0;
    float u = 0.0f;
    Locate(distance, segment, u);
    return Point(segment, u);
}

glm::vec3 SplinePath::Tangent(float distance) const {
    Refresh();
    if (segmentCount() == 0) return transform()->forward();
    int segment = 0;
    float u = 0.0f;
    Locate(distance, segment, u);
    constexpr float h = 1e-3f;
    // Takes the difference over a small span around u, cut off at the segment's ends, where it
    // becomes one-sided.
    const float u0 = std::max(u - h, 0.0f), u1 = std::min(u + h, 1.0f);
    glm::vec3 d = Point(segment, u1) - Point(segment, u0);
    float len = glm::length(d);
    if (len < 1e-7f) {
        // Where the curve stands still locally, the chord of the whole segment gives the
        // direction; if that has no length either, the object's forward is used.
        d = Point(segment, 1.0f) - Point(segment, 0.0f);
        len = glm::length(d);
        if (len < 1e-7f) return transform()->forward();
    }
    return d / len;
}

glm::quat SplinePath::RotationAt(float distance, const glm::vec3& up) const {
    return Math::LookRotation(Tangent(distance), up);
}

float SplinePath::ClosestDistance(const glm::vec3& worldPosition) const {
    Refresh();
    const int segments = segmentCount();
    if (segments == 0) return 0.0f;
    // Nearest table sample, then a refinement along the chords on either side of it.
    std::size_t best = 0;
    float bestD = 1e30f;
    for (std::size_t k = 0; k < lengths_.size(); ++k) {
        // Converts a table index back to segment and u. With 2 segments the last index, 64,
        // becomes segment 1 with u = 1.
        const int s = std::min(static_cast<int>(k) / kSamplesPerSegment, segments - 1);
        const float u = static_cast<float>(k) / kSamplesPerSegment - static_cast<float>(s);
        const float d = glm::distance(Point(s, u), worldPosition);
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    float result = lengths_[best];
    bestD = 1e30f;
    // The window spans one sample step on each side of the best sample and shrinks to one side at
    // the table's ends.
    const float lo = lengths_[best > 0 ? best - 1 : 0], hi = lengths_[std::min(best + 1, lengths_.size() - 1)];
    // Tries 33 evenly spaced distances in the window, so the answer is good to about a sixteenth
    // of a sample step.
    for (int i = 0; i <= 32; ++i) {
        const float d = lo + (hi - lo) * static_cast<float>(i) / 32.0f;
        const float e = glm::distance(Evaluate(d), worldPosition);
        if (e < bestD) {
            bestD = e;
            result = d;
        }
    }
    return result;
}

std::size_t SplinePath::controlPointCount() const {
    Refresh();
    return world_.size();
}

glm::vec3 SplinePath::ControlPoint(std::size_t i) const {
    Refresh();
    // An index past the end yields the object's position instead of failing.
    return i < world_.size() ? world_[i] : transform()->position();
}

float SplinePath::DistanceAtControlPoint(std::size_t i) const {
    Refresh();
    if (world_.empty()) return 0.0f;
    // Control points fall on every 32nd sample, so point 2 is entry 64. On a closed curve an index
    // equal to the point count is allowed and gives the full length.
    const std::size_t k = std::min(i, world_.size() - (usedClosed_ ? 0 : 1)) * kSamplesPerSegment;
    return lengths_[std::min(k, lengths_.size() - 1)];
}
