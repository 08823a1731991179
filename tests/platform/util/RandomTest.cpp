/*
 * Pins down the seeded random generator: exact outputs for given seeds, the edge rules of its
 * integer and float ranges, and the evenness of its distributions. The generator is shared static
 * state, so each test seeds it before drawing and does not depend on which tests ran earlier. The
 * statistical checks also use fixed seeds, which makes their results repeatable.
 */
#include "util/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The raw generator is the reference PCG32: seed 42 on stream 54 prints these in the
// algorithm's published demo. Any platform or compiler must give the same.
TEST(RandomTest, RawOutputsMatchTheReferenceGenerator) {
    Random::Seed(42);
    const std::array<uint32_t, 6> expected = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                              0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (uint32_t e : expected) EXPECT_EQ(Random::NextUInt(), e);
}

// Derived values are pinned too (computed independently of this code), so the mappings
// from raw bits to ranges cannot drift.
TEST(RandomTest, DerivedValuesArePinnedForASeed) {
    Random::Seed(7);
    for (int e : {2, -2, -9, 4, 4, -1, 6, 5}) EXPECT_EQ(Random::Range(-10, 10), e);

    Random::Seed(7);
    // The distance from INT_MIN to INT_MAX is 2^32 - 1, too large for an int, so this also catches
    // a span computed with signed overflow.
    for (int e : {609532354, -332234821, -1718893316, 929459681}) EXPECT_EQ(Random::Range(INT_MIN, INT_MAX), e);

    Random::Seed(2024);
    for (uint32_t k : {11439029u, 6150638u, 14429225u, 1937335u})
        EXPECT_EQ(Random::Value(), static_cast<float>(k) / 16777215.0f);
}

TEST(RandomTest, SameSeedRepeatsAMixedSequenceAndOtherSeedsDiffer) {
    // Mixes integer, float and point draws, eight numbers a round. If one kind of call used up a
    // different amount of the sequence on a second run, the values after it would shift too.
    auto sequence = [](uint64_t seed) {
        Random::Seed(seed);
        std::vector<float> out;
        for (int i = 0; i < 200; ++i) {
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
            out.push_back(Random::Range(-5.0f, 5.0f));
            out.push_back(Random::Value());
            const glm::vec2 c = Random::InsideUnitCircle();
            const glm::vec3 s = Random::InsideUnitSphere();
            out.insert(out.end(), {c.x, c.y, s.x, s.y, s.z});
        }
        return out;
    };
    const auto first = sequence(123456789);
    EXPECT_EQ(first, sequence(123456789));
    EXPECT_NE(first, sequence(123456790));
    EXPECT_NE(first, sequence(0));
}

TEST(RandomTest, IntegerRangeEdgeCases) {
    Random::Seed(1);
    struct Case {
        int a, b, expected;
    };
    // An empty or reversed range returns its first argument, so {5, 3} gives 5. In {0, 1} the
    // upper end is excluded, which leaves 0 as the sole result.
    const std::vector<Case> degenerate = {{5, 5, 5}, {5, 3, 5}, {-2, -9, -2}, {INT_MAX, INT_MIN, INT_MAX},
                                          {0, 1, 0},  {-4, -3, -4}};
    for (const auto& c : degenerate)
        for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST(RandomTest, IntegerRangeIsHalfOpenAndCoversEveryValueEvenly) {
    Random::Seed(99);
    struct Case {
        int a, b;
    };
    // The last range ends at INT_MAX, so adding one to the upper bound would overflow. It has four
    // values, INT_MAX - 4 to INT_MAX - 1.
    for (const auto& c : std::vector<Case>{{-3, 3}, {0, 7}, {10, 12}, {INT_MAX - 4, INT_MAX}}) {
        const int span = c.b - c.a;
        std::vector<int> counts(static_cast<std::size_t>(span), 0);
        const int draws = 7000 * span;
        for (int i = 0; i < draws; ++i) {
            const int v = Random::Range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
            ++counts[static_cast<std::size_t>(v - c.a)];
        }
        // About 7000 hits are expected per value whatever the span. The standard deviation is
        // below 84, so a tolerance of 500 is roughly six deviations.
        for (int n : counts) EXPECT_NEAR(n, 7000, 500) << c.a << ", " << c.b;
    }
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    // Seeds whose first raw output maps to Value() == 1 and Value() == 0 exactly.
    constexpr uint64_t kTopSeed = 72881006;
    constexpr uint64_t kBottomSeed = 7926344;
    Random::Seed(kTopSeed);
    EXPECT_EQ(Random::Value(), 1.0f);
    Random::Seed(kBottomSeed);
    EXPECT_EQ(Random::Value(), 0.0f);

    struct Case {
        float a, b;
    };
    const std::vector<Case> cases = {{0.0f, 1.0f}, {-2.5f, 4.0f}, {0.1f, 0.7f}, {1e-3f, 1e6f}, {3.0f, -1.5f}};
    for (const auto& c : cases) {
        Random::Seed(kTopSeed);
        // The comparison is exact on purpose: a plain a + (b - a) * t can round to a neighbour of
        // b at t = 1. For the reversed pair {3, -1.5} the top seed gives -1.5 and the bottom seed
        // gives 3.
        EXPECT_EQ(Random::Range(c.a, c.b), c.b) << c.a << ", " << c.b;
        Random::Seed(kBottomSeed);
        EXPECT_EQ(Random::Range(c.a, c.b), c.a) << c.a << ", " << c.b;
    }
    Random::Seed(3);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, FloatRangeStaysInsideAndIsUniform) {
    Random::Seed(5);
    struct Case {
        float a, b;
    };
    for (const auto& c : std::vector<Case>{{-2.5f, 4.0f}, {0.1f, 0.7f}, {10.0f, -10.0f}}) {
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        double sum = 0.0;
        int lowerHalf = 0;
        const int draws = 50000;
        for (int i = 0; i < draws; ++i) {
            const float v = Random::Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sum += v;
            if (v < (lo + hi) / 2) ++lowerHalf;
        }
        // The mean may be off by 1% of the width: for -2.5 to 4 that is 0.75 give or take 0.065.
        EXPECT_NEAR(sum / draws, (lo + hi) / 2.0, (hi - lo) * 0.01);
        // Expects 25000 of the 50000 draws below the midpoint, within 1000.
        EXPECT_NEAR(lowerHalf, draws / 2, draws / 50);
    }
}

TEST(RandomTest, PointsFillTheUnitCircleAndSphereUniformly) {
    Random::Seed(11);
    const int draws = 40000;
    int innerCircle = 0, innerSphere = 0;
    glm::dvec2 circleSum(0.0);
    glm::dvec3 sphereSum(0.0);
    std::array<int, 4> quadrants{};
    for (int i = 0; i < draws; ++i) {
        const glm::vec2 c = Random::InsideUnitCircle();
        const glm::vec3 s = Random::InsideUnitSphere();
        ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
        ASSERT_LE(glm::length(s), 1.0f + 1e-6f);
        if (glm::length(c) < 0.5f) ++innerCircle;
        if (glm::length(s) < 0.5f) ++innerSphere;
        // Negative x adds 1 and negative y adds 2, so a point with both negative is counted in
        // slot 3.
        ++quadrants[(c.x < 0 ? 1 : 0) + (c.y < 0 ? 2 : 0)];
        circleSum += glm::dvec2(c);
        sphereSum += glm::dvec3(s);
    }
    // Uniform by area / volume: a quarter of the disc and an eighth of the ball lie
    // within half the radius.
    EXPECT_NEAR(innerCircle, draws / 4, draws / 100);
    EXPECT_NEAR(innerSphere, draws / 8, draws / 100);
    for (int q : quadrants) EXPECT_NEAR(q, draws / 4, draws / 100);
    // Averages near the origin show that the points do not lean to one side.
    EXPECT_LT(glm::length(circleSum / double(draws)), 0.02);
    EXPECT_LT(glm::length(sphereSum / double(draws)), 0.02);
}

}  // namespace
