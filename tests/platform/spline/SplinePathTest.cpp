/*
 * Checks the geometry of a spline path: points, tangents and rotations are looked up by distance
 * travelled, not by curve parameter. Tests build paths through MakePath or from child objects,
 * then compare lengths and positions with values known from simple shapes. Nearly all of them edit
 * the path and query it directly without a rebuild call, relying on the path to notice changes
 * when it is next asked.
 */
#include <cmath>
#include <vector>

#include "scene/GameObject.h"
#include "spline/SplinePath.h"
#include "support/EngineFixture.h"

namespace {

class SplinePathTest : public EngineTest {
protected:
    // Fills the point list after the component exists and calls no rebuild, so the first query has
    // to pick up the points.
    SplinePath* MakePath(const std::vector<glm::vec3>& points, bool closed = false) {
        auto* s = scene().CreateObject("Path")->AddComponent<SplinePath>();
        s->points = points;
        s->closed = closed;
        return s;
    }
};

TEST_F(SplinePathTest, StraightPathsHaveTheirChordLength) {
    struct Case {
        std::vector<glm::vec3> points;
        float length;
    };
    // The second case spans (3, 4, 0), hence length 5. The third has its middle point at 1 of 5,
    // so half the length must give x = 2.5 and not that middle point.
    const Case cases[] = {
        {{{0, 0, 0}, {0, 0, 4}}, 4.0f},
        {{{1, 2, 3}, {4, 6, 3}}, 5.0f},
        {{{0, 0, 0}, {1, 0, 0}, {5, 0, 0}}, 5.0f},  // unevenly spaced, still straight
    };
    for (const Case& c : cases) {
        SplinePath* s = MakePath(c.points);
        EXPECT_NEAR(s->Length(), c.length, 1e-4f);
        const glm::vec3 a = c.points.front(), b = c.points.back(), dir = glm::normalize(b - a);
        for (float f : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
            const glm::vec3 p = s->Evaluate(f * c.length);
            EXPECT_LT(glm::distance(p, a + dir * (f * c.length)), 2e-3f) << "at " << f;
            EXPECT_GT(glm::dot(s->Tangent(f * c.length), dir), 0.9999f);
        }
        EXPECT_EQ(s->Evaluate(-3.0f), a) << "clamped before the start";
        EXPECT_LT(glm::distance(s->Evaluate(c.length + 3.0f), b), 1e-5f) << "clamped after the end";
        EXPECT_GT(glm::dot(s->RotationAt(0.5f) * glm::vec3(0, 0, 1), dir), 0.9999f) << "looks along the path";
    }
}

TEST_F(SplinePathTest, CurvePassesThroughEveryControlPoint) {
    const std::vector<glm::vec3> pts = {{0, 0, 0}, {2, 0, 1}, {3, 0, 4}, {0, 0, 6}, {-1, 1, 3}};
    SplinePath* s = MakePath(pts);
    // Starting below zero lets the first control point, at distance 0, pass the strictly
    // increasing check.
    float previous = -1.0f;
    float chords = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const float d = s->DistanceAtControlPoint(i);
        EXPECT_GT(d, previous);
        previous = d;
        EXPECT_LT(glm::distance(s->Evaluate(d), pts[i]), 1e-4f) << "point " << i;
        // Searching from a position back to its distance reverses Evaluate; it gets a looser
        // tolerance than the position check above.
        EXPECT_NEAR(s->ClosestDistance(pts[i]), d, 0.02f) << "point " << i;
        if (i > 0) chords += glm::distance(pts[i - 1], pts[i]);
    }
    EXPECT_NEAR(s->DistanceAtControlPoint(pts.size() - 1), s->Length(), 1e-5f);
    EXPECT_GT(s->Length(), chords) << "a curve is longer than its chords";
    // The upper bound catches a curve that swings far out or loops between its points.
    EXPECT_LT(s->Length(), chords * 1.3f);
    // Evenly spaced distances give evenly spaced points: the table measures arc length.
    const float step = s->Length() / 200.0f;
    // Each of the 200 chords should be about one step long; the 5 percent slack leaves room for a
    // chord being shorter than its arc.
    for (int i = 1; i <= 200; ++i)
        EXPECT_NEAR(glm::distance(s->Evaluate(step * static_cast<float>(i - 1)), s->Evaluate(step * static_cast<float>(i))),
                    step, step * 0.05f);
}

TEST_F(SplinePathTest, ClosedPathWrapsAround) {
    SplinePath* s = MakePath({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, true);
    const float length = s->Length();
    // The three listed sides of the square add up to 12, so a greater length shows that the
    // closing segment is included. The full outline is 16, with 10 percent allowed for the curve
    // bulging.
    EXPECT_GT(length, 12.0f);
    EXPECT_LT(length, 16.0f * 1.1f);
    EXPECT_LT(glm::distance(s->Evaluate(0.0f), glm::vec3(0, 0, 0)), 1e-4f);
    EXPECT_LT(glm::distance(s->Evaluate(length), glm::vec3(0, 0, 0)), 1e-3f);
    EXPECT_LT(glm::distance(s->Evaluate(length + 1.0f), s->Evaluate(1.0f)), 1e-3f);
    // On a closed path a negative distance counts back from the end, where an open path would
    // clamp it to the start.
    EXPECT_LT(glm::distance(s->Evaluate(-1.0f), s->Evaluate(length - 1.0f)), 1e-3f);
    // Compares directions just after and just before the seam; a dot product above 0.99 means they
    // differ by less than about 8 degrees.
    EXPECT_GT(glm::dot(s->Tangent(0.0f), s->Tangent(length - 1e-3f)), 0.99f) << "smooth across the seam";
}

TEST_F(SplinePathTest, FollowsItsTransformAndChildPoints) {
    SplinePath* s = MakePath({{0, 0, 0}, {0, 0, 2}});
    s->transform()->SetPosition({10, 0, 0});
    s->transform()->SetEulerAngles({0, 90, 0});  // local +Z becomes world +X
    // The local end (0, 0, 2) turns to (2, 0, 0) and is then shifted by 10, giving x = 12.
    EXPECT_LT(glm::distance(s->Evaluate(2.0f), glm::vec3(12, 0, 0)), 1e-4f);
    int rebuilt = 0;
    s->onRebuilt.Add([&] { ++rebuilt; });
    // Changes the public list without telling the path, so the next Length call has to detect the
    // edit and raise onRebuilt once.
    s->points.push_back({0, 0, 5});
    EXPECT_NEAR(s->Length(), 5.0f, 1e-4f) << "an edited list is picked up";
    EXPECT_EQ(rebuilt, 1);
    EXPECT_NEAR(s->Length(), 5.0f, 1e-4f);
    EXPECT_EQ(rebuilt, 1) << "nothing changed: no rebuild";

    // This path's own list stays empty, so its two child objects serve as control points.
    SplinePath* c = scene().CreateObject("ChildPath")->AddComponent<SplinePath>();
    GameObject* a = scene().CreateObject("A", c->transform());
    GameObject* b = scene().CreateObject("B", c->transform());
    b->transform()->SetLocalPosition({0, 0, 3});
    EXPECT_EQ(c->controlPointCount(), 2u);
    EXPECT_NEAR(c->Length(), 3.0f, 1e-4f);
    // The children now sit at z = -1 and z = 3, hence a length of 4.
    a->transform()->SetLocalPosition({0, 0, -1});
    EXPECT_NEAR(c->Length(), 4.0f, 1e-4f) << "a moved child reshapes the path";
    c->transform()->SetPosition({0, 5, 0});
    // Results are in world space: the first child's local (0, 0, -1) is lifted by the path's own y
    // of 5.
    EXPECT_LT(glm::distance(c->Evaluate(0.0f), glm::vec3(0, 5, -1)), 1e-4f);
}

TEST_F(SplinePathTest, DegeneratePathsStayFinite) {
    SplinePath* empty = MakePath({});
    empty->transform()->SetPosition({1, 2, 3});
    EXPECT_EQ(empty->Length(), 0.0f);
    // With no points there is no curve to evaluate, and the path's own position is the expected
    // answer.
    EXPECT_EQ(empty->Evaluate(5.0f), glm::vec3(1, 2, 3));
    SplinePath* one = MakePath({{1, 0, 0}});
    EXPECT_EQ(one->Length(), 0.0f);
    EXPECT_LT(glm::distance(one->Evaluate(1.0f), glm::vec3(1, 0, 0)), 1e-6f);
    // Doubled end points have no direction between them, and normalising a zero vector would give
    // NaN, so tangents are checked for unit length as well.
    SplinePath* repeated = MakePath({{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 0, 2}});
    EXPECT_NEAR(repeated->Length(), 2.0f, 1e-3f);
    // NaN compares false with everything, so it can slip through ordinary range clamping; it has
    // to give a finite point too.
    for (float d : {0.0f, 0.5f, 1.0f, 2.0f, NAN}) {
        const glm::vec3 p = repeated->Evaluate(d), t = repeated->Tangent(d);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << d;
        EXPECT_NEAR(glm::length(t), 1.0f, 1e-4f) << d;
    }
    // Leaving out the middle point joins z = 0 straight to z = 2, hence the length of 2.
    SplinePath* bad = MakePath({{0, 0, 0}, {NAN, 0, 0}, {0, 0, 2}});
    EXPECT_NEAR(bad->Length(), 2.0f, 1e-3f) << "a non-finite point is left out";
}

}  // namespace
