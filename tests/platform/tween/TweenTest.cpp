/*
 * Checks how a tween turns elapsed time into a value, from delay and start through easing and
 * loops to completion. Most tests bind a local variable through a getter and a setter, run a known
 * number of 1/60 s frames, and compare the value with one worked out by hand. Values on the way
 * are compared with a tolerance, while end values are mostly compared exactly, because a tween
 * must land on its end without rounding error. The rest covers playback control, callback order,
 * time scale, ids and handles whose tween is gone.
 */
#include "tween/Tween.h"

#include <string>
#include <vector>

#include "scene/GameObject.h"
#include "tween/TransformTweens.h"
#include "platform/tween/TweenFixture.h"
#include "tween/Tweens.h"

namespace {

using TweenTest = TweenFixture;

// At 60 frames a second, 0.4 s is 24 frames. The handle still reports completion after the tween
// has left the manager.
TEST_F(TweenTest, CompletesOnTheFrameWhoseTimeReachesTheDurationAtTheExactEnd) {
    Transform* t = scene().CreateObject("Box")->transform();
    const glm::vec3 end{0.1f, 0.3f, 0.7f};
    Tween tw = Tweens::DOMove(t, end, 0.4f);
    EXPECT_EQ(FramesUntil([&] { return !tw.IsActive(); }), 24);
    EXPECT_EQ(t->position(), end);  // exact, no float drift
    EXPECT_TRUE(tw.IsComplete());
    EXPECT_TRUE(tw.IsDone());
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float v = 0;
    Tween tw = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    RunFor(0.5f);
    // Out-quad gives 1 - (1 - 0.5)² = 0.75 at half time.
    EXPECT_NEAR(v, 0.75f, 1e-4f);
    tw.SetEase(Ease::Linear);
    Frame();
    // The value is computed from elapsed time and not accumulated, so after the switch to linear
    // it drops from 0.75 to 31/60, about 0.517.
    EXPECT_NEAR(v, 0.5f + 1.0f / 60, 1e-4f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStartsAfterItsDelay) {
    float v = 0;
    Tween tw = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f)
                   .SetDelay(0.5f)
                   .SetEase(Ease::Linear);
    RunFor(0.25f);
    EXPECT_EQ(v, 0.0f);
    v = 4.0f;  // moved by someone else during the delay
    RunFor(0.25f);
    // The delay ends on this frame, and the getter is read now and not at creation, so the tween
    // starts from 4 and not from 0.
    EXPECT_NEAR(v, 4.0f, 1e-3f);
    RunFor(0.5f);
    EXPECT_NEAR(v, 7.0f, 1e-3f);  // half way from 4 to 10
    RunFor(0.5f);
    EXPECT_EQ(v, 10.0f);
    EXPECT_FALSE(tw.IsActive());
}

// Each supported type has its own interpolation, so each one is checked for landing on the exact
// end value instead of a result that is merely close.
TEST_F(TweenTest, EveryValueTypeReachesItsExactEnd) {
    float f = 0;
    int i = 0;
    double d = 0;
    glm::vec2 v2{0};
    glm::vec4 v4{0};
    Color c = Color::Black();
    glm::quat q{1, 0, 0, 0};
    const glm::quat qEnd = glm::normalize(glm::quat(0.3f, 0.1f, 0.9f, 0.2f));
    Tweens::To<float>([&] { return f; }, [&](float x) { f = x; }, 0.3f, 0.5f);
    Tweens::To<int>([&] { return i; }, [&](int x) { i = x; }, 7, 0.5f);
    Tweens::To<double>([&] { return d; }, [&](double x) { d = x; }, 0.1, 0.5f);
    Tweens::To<glm::vec2>([&] { return v2; }, [&](glm::vec2 x) { v2 = x; }, glm::vec2(0.1f, 0.7f), 0.5f);
    Tweens::To<glm::vec4>([&] { return v4; }, [&](glm::vec4 x) { v4 = x; }, glm::vec4(0.1f, 0.2f, 0.3f, 0.9f), 0.5f);
    Tweens::To<Color>([&] { return c; }, [&](Color x) { c = x; }, Color::Hex(0x3366CC, 0.7f), 0.5f);
    Tweens::To<glm::quat>([&] { return q; }, [&](glm::quat x) { q = x; }, qEnd, 0.5f);
    RunFor(0.25f);
    // Half way through, out-quad is at 0.75, which puts the integer near 5.25, strictly between
    // its two ends.
    EXPECT_GT(i, 0);
    EXPECT_LT(i, 7);
    EXPECT_GT(c.b, 0.0f);
    RunFor(0.25f);
    EXPECT_EQ(f, 0.3f);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 0.1);
    EXPECT_EQ(v2, glm::vec2(0.1f, 0.7f));
    EXPECT_EQ(v4, glm::vec4(0.1f, 0.2f, 0.3f, 0.9f));
    EXPECT_EQ(c, Color::Hex(0x3366CC, 0.7f));
    EXPECT_EQ(q, qEnd);
}

TEST_F(TweenTest, IntegerValuesAreRounded) {
    std::vector<int> seen;
    Tweens::Value(0, 10, 1.0f, [&](int v) { seen.push_back(v); }).SetEase(Ease::Linear);
    RunFor(0.2f);  // 0.2 s -> 2.0
    EXPECT_EQ(seen.back(), 2);
    Frame();  // 0.2167 -> 2.17
    EXPECT_EQ(seen.back(), 2);
    RunFor(0.1f);  // 0.3167 -> 3.17
    EXPECT_EQ(seen.back(), 3);
    // The runs add up to 12 + 1 + 6 + 42 = 61 frames, one more than the 60 of the duration, so the
    // last value seen is the end.
    RunFor(0.7f);
    EXPECT_EQ(seen.back(), 10);
}

// From 10 to 350 degrees the short arc is 20 degrees and its middle is 0. The long arc is 340
// degrees and would pass through 180 at half time.
TEST_F(TweenTest, QuaternionsTakeTheShortestWay) {
    glm::quat q = Math::Euler({0, 10, 0});
    Tweens::To<glm::quat>([&] { return q; }, [&](glm::quat x) { q = x; }, Math::Euler({0, 350, 0}), 1.0f)
        .SetEase(Ease::Linear);
    RunFor(0.5f);
    EXPECT_NEAR(Math::Angle(q, Math::Euler({0, 0, 0})), 0.0f, 0.05f);  // through 0, not 180
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float end;  // value after all loops of a 0 -> 1 tween
};

// Yoyo flips direction on each loop, so an even count ends at the start value and an odd one at
// the end value. Incremental adds the 0 to 1 step once per loop, so three loops end at 3.
TEST_F(TweenTest, LoopsEndAtTheRightEnd) {
    const LoopCase cases[] = {
        {"restart x2", 2, LoopType::Restart, 1.0f},
        {"yoyo x1", 1, LoopType::Yoyo, 1.0f},
        {"yoyo x2", 2, LoopType::Yoyo, 0.0f},
        {"yoyo x3", 3, LoopType::Yoyo, 1.0f},
        {"incremental x3", 3, LoopType::Incremental, 3.0f},
    };
    for (const auto& c : cases) {
        float v = 0;
        int steps = 0;
        Tween tw = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f)
                       .SetLoops(c.loops, c.type)
                       .SetEase(Ease::Linear)
                       .OnStepComplete([&] { ++steps; });
        RunFor(0.25f);
        EXPECT_NEAR(v, 0.5f, 1e-3f) << c.name;
        RunFor(0.5f);
        // At 0.75 s the second loop is 0.25 s old, half its length. Yoyo is on its way back at 1 -
        // 0.5, incremental is at 1 + 0.5, and restart is at 0.5 again. A single loop has already
        // finished by now, so it is left out.
        if (c.loops > 1) {  // a quarter into the second loop
            float expected = c.type == LoopType::Yoyo ? 0.5f : (c.type == LoopType::Incremental ? 1.5f : 0.5f);
            EXPECT_NEAR(v, expected, 1e-3f) << c.name;
        }
        // Together with the 0.75 s already played, this outlasts the total of 0.5 s per loop for
        // each case.
        RunFor(0.5f * c.loops);
        EXPECT_EQ(v, c.end) << c.name;
        EXPECT_EQ(steps, c.loops) << c.name;
        EXPECT_FALSE(tw.IsActive()) << c.name;
    }
}

TEST_F(TweenTest, InfiniteLoopsKeepGoingAndCountLoops) {
    float v = 0;
    Tween tw = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.25f)
                   .SetLoops(-1, LoopType::Yoyo)
                   .SetEase(Ease::Linear);
    RunFor(2.1f);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_TRUE(tw.IsPlaying());
    // 2.1 s / 0.25 s = 8.4, so eight loops are done and the ninth is 0.4 through. After an even
    // number of yoyo loops the direction is forward again, which gives 0.4 and not 0.6.
    EXPECT_EQ(tw.CompletedLoops(), 8);
    EXPECT_NEAR(v, 0.4f, 1e-3f);
    tw.Complete();  // ignored: there is no end
    EXPECT_TRUE(tw.IsActive());
    tw.Kill();
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    Transform* t = scene().CreateObject("Box")->transform();
    t->SetPosition({2, 0, 0});
    Tweens::DOMove(t, {1, 0, -1}, 0.2f).SetRelative();
    RunFor(0.2f);
    // The offset is added to the start on each axis: 2 + 1, 0 + 0 and 0 - 1.
    EXPECT_EQ(t->position(), glm::vec3(3, 0, -1));
}

TEST_F(TweenTest, CallbacksRunInOrder) {
    std::vector<std::string> log;
    float v = 0;
    Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.05f)
        .SetDelay(0.05f)
        .OnStart([&] { log.push_back("start"); })
        .OnUpdate([&] { log.push_back("update"); })
        .OnStepComplete([&] { log.push_back("step"); })
        .OnComplete([&] { log.push_back("complete"); })
        .OnKill([&] { log.push_back("kill"); });
    // Frame 3 ends the delay with no play time yet and already counts as an update, so there are
    // four updates and not three.
    RunFor(0.2f);
    // The delay ends on frame 3 (0.05 s); frames 3..6 play the 0.05 s.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update", "update", "update", "step", "complete",
                                             "kill"}));
}

TEST_F(TweenTest, PauseStopsTimeAndPlayResumes) {
    float v = 0;
    Tween tw = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    RunFor(0.25f);
    tw.Pause();
    EXPECT_FALSE(tw.IsPlaying());
    float held = v;
    RunFor(1.0f);
    EXPECT_EQ(v, held);
    tw.Play();
    // 0.25 s before the pause plus 0.75 s now make up the full second, so the second spent paused
    // did not count.
    RunFor(0.75f);
    EXPECT_EQ(v, 1.0f);
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, AuthoredTweenPlaysForwardsAndBackwards) {
    Transform* t = scene().CreateObject("Panel")->transform();
    t->SetLocalScale(glm::vec3(0.2f));
    // Without auto kill the tween stays active after completing, which is what lets it be played
    // back and forth below.
    Tween tw = Tweens::DOScale(t, 1.0f, 0.3f).SetAutoKill(false);
    RunFor(0.3f);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_TRUE(tw.IsComplete());
    EXPECT_EQ(t->localScale(), glm::vec3(1.0f));

    bool rewound = false;
    tw.OnRewind([&] { rewound = true; });
    tw.PlayBackwards();
    EXPECT_FALSE(tw.IsDone());
    int frames = FramesUntil([&] { return tw.IsDone(); });
    // Playing back takes as long as playing forward: 0.3 s is 18 frames. The rewind callback
    // reports the arrival at the start, where the tween stops but stays usable.
    EXPECT_EQ(frames, 18);
    EXPECT_EQ(t->localScale(), glm::vec3(0.2f));  // exactly the start again
    EXPECT_TRUE(rewound);
    EXPECT_FALSE(tw.IsPlaying());
    EXPECT_TRUE(tw.IsActive());

    tw.PlayForward();
    RunFor(0.15f);
    EXPECT_GT(t->localScale().x, 0.2f);
    EXPECT_LT(t->localScale().x, 1.0f);
    RunFor(0.15f);
    EXPECT_EQ(t->localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(tw.IsComplete());
}

TEST_F(TweenTest, RestartRewindAndGoto) {
    float v = 0;
    int starts = 0;
    Tween tw = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f)
                   .SetEase(Ease::Linear)
                   .SetDelay(0.1f)
                   .SetAutoKill(false)
                   .OnStart([&] { ++starts; });
    // 0.35 s less the 0.1 s delay is 0.25 s of play, half of the duration.
    RunFor(0.35f);
    EXPECT_NEAR(v, 0.5f, 1e-3f);
    // Rewinding writes the start value at once and also pauses, so the following 0.2 s change
    // nothing.
    tw.Rewind();
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(tw.IsPlaying());
    RunFor(0.2f);
    EXPECT_EQ(v, 0.0f);
    tw.Restart();  // the delay plays again, the start value stays the one first read
    RunFor(0.1f);
    EXPECT_NEAR(v, 0.0f, 1e-5f);
    RunFor(0.25f);
    EXPECT_NEAR(v, 0.5f, 1e-3f);
    // A restart does not count as a new start, so the start callback has run once although the
    // tween played twice.
    EXPECT_EQ(starts, 1);
    // The position given to Goto leaves out the delay: 0.4 s of 0.5 s is 0.8. The jump writes the
    // value at once and leaves the tween paused.
    tw.Goto(0.4f);
    EXPECT_NEAR(v, 0.8f, 1e-5f);
    EXPECT_FALSE(tw.IsPlaying());
    tw.Goto(0.5f);
    EXPECT_EQ(v, 1.0f);
    EXPECT_TRUE(tw.IsComplete());
}

// No frame runs here, so the tween is still in its delay when it is completed. The end value must
// be written either way, and the flag decides only whether the complete callback runs.
TEST_F(TweenTest, CompleteWithAndWithoutCallbacks) {
    for (bool withCallbacks : {true, false}) {
        float v = 0;
        int completes = 0;
        Tween tw = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 5.0f, 1.0f)
                       .SetDelay(1.0f)
                       .OnComplete([&] { ++completes; });
        tw.Complete(withCallbacks);
        EXPECT_EQ(v, 5.0f);
        EXPECT_EQ(completes, withCallbacks ? 1 : 0);
        EXPECT_FALSE(tw.IsActive());
    }
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    float scaled = 0, unscaled = 0;
    Tweens::To<float>([&] { return scaled; }, [&](float x) { scaled = x; }, 1.0f, 0.5f);
    Tweens::To<float>([&] { return unscaled; }, [&](float x) { unscaled = x; }, 1.0f, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0.0f);
    RunFor(0.5f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(unscaled, 1.0f);
    // The scaled tween lost no progress at scale 0. At scale 2, 0.25 s of frames cover its whole
    // 0.5 s.
    Time::SetTimeScale(2.0f);
    RunFor(0.25f);
    EXPECT_EQ(scaled, 1.0f);
}

// The curve rises from 0 to 1 at half time and falls back to 0. Its output multiplies the 0 to 2
// range, so the tween peaks at 2 and finishes on the curve's last value instead of on the target.
TEST_F(TweenTest, CustomCurveEasesTheTween) {
    float v = 0;
    AnimationCurve bump({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    Tween tw = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 2.0f, 1.0f).SetEase(bump);
    RunFor(0.5f);
    EXPECT_NEAR(v, 2.0f, 1e-3f);
    RunFor(0.5f);
    EXPECT_EQ(v, 0.0f);  // the curve came back to 0
}

TEST_F(TweenTest, EmptyAndFinishedHandlesAreSafeAndInactive) {
    // A handle with no tween accepts the whole chain of setters and controls as no-ops, and counts
    // as done but not active.
    Tween none;
    none.SetEase(Ease::InQuad).SetLoops(3).OnComplete([] {});
    none.Kill();
    none.Complete();
    none.PlayBackwards();
    EXPECT_FALSE(none.IsActive());
    EXPECT_TRUE(none.IsDone());

    float v = 0;
    Tween tw = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.1f);
    // Copies refer to the same tween, so both handles turn inactive when it finishes, and a
    // restart through either cannot bring it back.
    Tween copy = tw;
    RunFor(0.2f);
    EXPECT_FALSE(copy.IsActive());
    copy.Restart();
    copy.Play();
    RunFor(0.2f);
    EXPECT_EQ(v, 1.0f);
    EXPECT_FALSE(tw.IsActive());
}

// The integer id is kept as its decimal text, so 42 and "42" name the same tween in lookups and
// kills.
TEST_F(TweenTest, IntegerAndStringIdsMatch) {
    float v = 0;
    Tween tw = Tweens::To<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetId(42);
    EXPECT_EQ(tw.Id(), "42");
    EXPECT_TRUE(TweenManager::IsTweening("42"));
    EXPECT_EQ(TweenManager::Kill(42), 1);
    EXPECT_FALSE(tw.IsActive());
}

}  // namespace
