/*
 * Checks how transforms place objects in a tree: the angle convention, reparenting, flattened
 * parents, change versions, rotation helpers and the active state that comes down from a parent.
 * The tests build small hierarchies in the fixture's scene, set values on one transform and read
 * the results back from it or its descendants. Vectors are compared with a tolerance because
 * rotations leave rounding errors, while the version test moves along x alone, so its sums can be
 * worked out by hand.
 */
#include <cmath>

#include <glm/gtc/epsilon.hpp>

#include "support/EngineFixture.h"

namespace {

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    // The comparison is made per component, and a NaN fails it, since comparisons with NaN are
    // false.
    if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << ","
                                         << b.y << "," << b.z << ")";
}

using TransformTest = EngineTest;

TEST_F(TransformTest, EulerConventionYawTurnsForwardToRight) {
    GameObject* a = scene().CreateObject("A");
    a->transform()->SetEulerAngles({0, 90, 0});
    // Forward is local +Z, so a yaw of +90 degrees has to swing it onto +X; the opposite sign
    // would give (-1, 0, 0).
    EXPECT_TRUE(Near(a->transform()->forward(), {1, 0, 0}));
    struct Case {
        glm::vec3 euler;
    };
    for (Case c : {Case{{10, 20, 30}}, Case{{350, 0, 45}}, Case{{0, 270, 0}}, Case{{80, 200, 10}}}) {
        // One rotation has many angle triples (350 and -10 degrees about x are the same), so the
        // round trip compares the rotations and not the numbers.
        glm::vec3 back = Math::ToEuler(Math::Euler(c.euler));
        EXPECT_LT(Math::Angle(Math::Euler(back), Math::Euler(c.euler)), 0.01f);
    }
}

TEST_F(TransformTest, ParentingKeepsOrDropsWorldPlacement) {
    GameObject* p = scene().CreateObject("P");
    p->transform()->SetPosition({10, 0, 0});
    p->transform()->SetEulerAngles({0, 90, 0});
    p->transform()->SetLocalScale({2, 2, 2});
    GameObject* c = scene().CreateObject("C");
    c->transform()->SetPosition({10, 0, 2});

    c->transform()->SetParent(p->transform(), true);
    EXPECT_TRUE(Near(c->transform()->position(), {10, 0, 2}));
    // The world offset (0, 0, 2) lies along the parent's local -X after its 90 degree yaw, and
    // dividing by the scale of 2 gives (-1, 0, 0).
    EXPECT_TRUE(Near(c->transform()->localPosition(), {-1, 0, 0}));
    EXPECT_TRUE(Near(c->transform()->localScale(), {0.5f, 0.5f, 0.5f}));

    GameObject* d = scene().CreateObject("D");
    d->transform()->SetLocalPosition({1, 0, 0});
    d->transform()->SetParent(p->transform(), false);
    EXPECT_TRUE(Near(d->transform()->localPosition(), {1, 0, 0}));
    // Going the other way, local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and added
    // to the parent's (10, 0, 0).
    EXPECT_TRUE(Near(d->transform()->position(), {10, 0, -2}));
    EXPECT_EQ(p->transform()->GetChild(0), c->transform());
    EXPECT_EQ(p->transform()->GetChild(1), d->transform());

    // Moving the parent moves the children; refusing a cycle keeps the hierarchy intact.
    p->transform()->SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(d->transform()->position(), {0, 0, -2}));
    Log::Capture cap;
    p->transform()->SetParent(d->transform());
    EXPECT_EQ(p->transform()->parent(), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(scene().Find("P/D"), d);
}

// An object growing in from nothing (an unlock's scale tween starts at zero) has no inverse
// placement; whatever is placed under it in world terms must still come out finite.
TEST_F(TransformTest, PlacingUnderAZeroScaledParentNeverGivesNaN) {
    auto finite = [](const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    struct Case {
        glm::vec3 parentScale;
    };
    // The cases flatten all axes, y alone and x alone. The height check at the end runs for the
    // last one, where yaw leaves y untouched and the 2 given to b must survive.
    for (Case c : {Case{{0, 0, 0}}, Case{{1, 0, 1}}, Case{{0, 1, 1}}}) {
        GameObject* p = scene().CreateObject("Growing");
        p->transform()->SetPosition({4, 0, 2});
        p->transform()->SetEulerAngles({0, 90, 0});
        p->transform()->SetLocalScale(c.parentScale);
        GameObject* a = scene().CreateObject("Child", p->transform());
        a->transform()->SetPosition({5, 1, 2});
        EXPECT_TRUE(finite(a->transform()->localPosition())) << c.parentScale.x << c.parentScale.y;
        GameObject* b = scene().CreateObject("Moved");
        b->transform()->SetPosition({6, 2, 3});
        b->transform()->SetParent(p->transform(), true);
        EXPECT_TRUE(finite(b->transform()->localPosition()));
        EXPECT_TRUE(finite(p->transform()->InverseTransformPoint({1, 2, 3})));
        p->transform()->SetLocalScale({1, 1, 1});
        EXPECT_TRUE(finite(a->transform()->position()));
        EXPECT_TRUE(finite(b->transform()->position()));
        // The axes that kept their scale keep the point where it was put.
        if (c.parentScale.y != 0) EXPECT_NEAR(b->transform()->position().y, 2.0f, 1e-4f);
    }
}

TEST_F(TransformTest, VersionAndPlacementFollowEveryAncestorChange) {
    // Chains of sets in different orders, with reads of the child's version in between: a
    // read version must change after any later set of the child or an ancestor, and the world
    // placement must follow, however often the hierarchy was set before.
    Transform* root = scene().CreateObject("Root")->transform();
    Transform* mid = scene().CreateObject("Mid", root)->transform();
    Transform* leaf = scene().CreateObject("Leaf", mid)->transform();
    struct Step {
        Transform* set;
        float x;
    };
    const std::vector<std::vector<Step>> cases = {
        {{leaf, 1}, {root, 2}},
        {{mid, 1}, {mid, 2}, {root, 3}},
        {{leaf, 1}, {mid, 2}, {leaf, 3}, {root, 4}},
        {{root, 1}, {root, 2}},
    };
    // The transforms are not reset between cases, so values carry over: in the second case leaf
    // still has 1 from the first, giving 3 + 2 + 1 = 6.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (const Step& s : cases[i]) {
            const std::uint64_t leafBefore = leaf->version();
            const std::uint64_t midBefore = mid->version();
            s.set->SetLocalPosition({s.x, 0, 0});
            EXPECT_NE(leaf->version(), leafBefore) << "case " << i;
            if (s.set != leaf) {
                EXPECT_NE(mid->version(), midBefore) << "case " << i;
            }
        }
        const float expected =
            root->localPosition().x + mid->localPosition().x + leaf->localPosition().x;
        EXPECT_FLOAT_EQ(leaf->position().x, expected) << "case " << i;
    }
    // Sets between two reads of the leaf's placement (not of its version) are all seen.
    const glm::vec3 before = leaf->position();
    // All three sets come before the next read: 5 + 6 + 7 = 18, while the last case left 2 + 2 + 3
    // = 7.
    leaf->SetLocalPosition({5, 0, 0});
    mid->SetLocalPosition({6, 0, 0});
    root->SetLocalPosition({7, 0, 0});
    EXPECT_FLOAT_EQ(leaf->position().x, 18.0f);
    EXPECT_NE(leaf->position(), before);
}

TEST_F(TransformTest, LookRotationAndRotateTowards) {
    glm::quat q = Math::LookRotation({1, 0, 1});
    EXPECT_TRUE(Near(q * glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1, 0, 1))));
    glm::quat from(1, 0, 0, 0);
    glm::quat to = Math::Euler({0, 90, 0});
    glm::quat step = Math::RotateTowards(from, to, 30);
    EXPECT_NEAR(Math::Angle(from, step), 30.0f, 0.01f);
    // A step limit of 500 exceeds the 90 degrees between the two, so the result must stop at the
    // target and not overshoot.
    EXPECT_NEAR(Math::Angle(Math::RotateTowards(from, to, 500), to), 0.0f, 0.01f);
}

TEST_F(TransformTest, ReparentingUnderInactiveParentDisables) {
    GameObject* hidden = scene().CreateObject("Hidden");
    hidden->SetActive(false);
    GameObject* c = scene().CreateObject("C");
    EXPECT_TRUE(c->activeInHierarchy());
    c->transform()->SetParent(hidden->transform());
    EXPECT_FALSE(c->activeInHierarchy());
    // The object's own flag survives; activeInHierarchy combines it with the parent's, which is
    // off here.
    EXPECT_TRUE(c->activeSelf());
}

}  // namespace
