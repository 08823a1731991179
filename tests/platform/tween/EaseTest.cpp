/*
 * These tests pin down the easing functions, their names and the keyed animation curve. Evaluation
 * is checked at the ends, outside the range and at hand-computed points. Names are then taken
 * through the parser and through the reflection reader used for scene data, which have to agree on
 * the same enum. The curve tests cover interpolation between keys, key sorting and the values held
 * beyond the last key.
 */
#include "tween/Ease.h"

#include <gtest/gtest.h>

#include "scene/Reflection.h"
#include "tween/AnimationCurve.h"

namespace {

TEST(EaseTest, EveryCurveMapsZeroToZeroAndOneToOneExactly) {
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = static_cast<Ease>(i);
        // Compared without tolerance, so a formula that only comes near 0 or 1 at its ends fails
        // here.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << EaseName(e);
        // Out of range inputs hold the ends.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f) << EaseName(e);
        // In-out curves pass through the middle.
        if (std::string(EaseName(e)).starts_with("InOut")) {
            EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-5f) << EaseName(e);
        }
    }
}

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

TEST(EaseTest, CurvesFollowTheStandardFormulas) {
    // Some values by hand: InExpo gives 2^(10*0.5-10) = 2^-5 = 0.03125. InBack gives 2.70158*0.125
    // - 1.70158*0.25 = -0.0876975, below zero because it pulls back first. OutElastic at 0.1 gives
    // 2^-1 * sin(30 degrees) + 1 = 1.25. OutBounce first touches 1 at t = 1/2.75.
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutElastic, 0.1f, 1.25f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f) << EaseName(c.ease);
}

TEST(EaseTest, NamesParseBackIgnoringCase) {
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = static_cast<Ease>(i);
        bool ok = false;
        EXPECT_EQ(ParseEase(EaseName(e), &ok), e);
        EXPECT_TRUE(ok);
    }
    bool ok = false;
    EXPECT_EQ(ParseEase("outback", &ok), Ease::OutBack);
    EXPECT_TRUE(ok);
    // The flag is still true from the parse above, so the call itself has to clear it when it
    // falls back to the default.
    EXPECT_EQ(ParseEase("Wobbly", &ok), kDefaultEase);
    EXPECT_FALSE(ok);
    // The flag pointer may be left out.
    EXPECT_EQ(ParseEase(""), Ease::OutQuad);
}

TEST(EaseTest, SceneFilesNameEasesThroughReflection) {
    const ValueType* type = ValueTypeOf<Ease>::Get();
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->enumNames(), nullptr);
    ASSERT_EQ(type->enumNames()->size(), static_cast<std::size_t>(kEaseCount));
    Ease e = Ease::Linear;
    ReadContext ctx;
    type->read(&e, Json("OutBack"), ctx);
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(e, Ease::OutBack);
    // The context is reused, and it was checked to be empty just above, so an error found now
    // comes from this read.
    type->read(&e, Json("Sideways"), ctx);
    EXPECT_FALSE(ctx.errors.empty());
}

TEST(AnimationCurveTest, HermiteKeysAndHeldEnds) {
    AnimationCurve smooth = AnimationCurve::EaseInOut();
    EXPECT_EQ(smooth.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(smooth.Evaluate(1.0f), 1.0f);
    EXPECT_NEAR(smooth.Evaluate(0.5f), 0.5f, 1e-6f);
    // 3*0.0625 - 2*0.015625 = 0.15625.
    EXPECT_NEAR(smooth.Evaluate(0.25f), 0.15625f, 1e-6f);  // 3t^2 - 2t^3
    EXPECT_NEAR(AnimationCurve::Linear().Evaluate(0.3f), 0.3f, 1e-6f);

    // Keys given out of order are sorted; a bump curve goes up and returns.
    AnimationCurve bump({{1, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 1, 0, 0}});
    EXPECT_EQ(bump.keys().front().time, 0.0f);
    EXPECT_NEAR(bump.Evaluate(0.5f), 1.0f, 1e-6f);
    // Past the last key, at time 1, its value 0 is held.
    EXPECT_EQ(bump.Evaluate(2.0f), 0.0f);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
}

}  // namespace
