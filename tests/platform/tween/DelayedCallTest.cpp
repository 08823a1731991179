/*
 * These tests check when delayed calls fire and how routines wait on tweens. Simulated time moves
 * in steps of 1/60 s, so each expected moment can be given as a frame number. Callbacks bump a
 * local counter, and a small component records the frame on which each of its waits ended. Calls
 * can end by firing or by being killed, and a waiting routine has to continue in both cases.
 */
#include <vector>

#include "platform/tween/TweenFixture.h"
#include "scene/GameObject.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"

namespace {

using DelayedCallTest = TweenFixture;

struct DelayCase {
    const char* name;
    float timeScale;
    bool unscaled;
    int frame;  // frame on which a 0.5 s call fires
};

TEST_F(DelayedCallTest, FiresOnTheFrameThatReachesTheDelay) {
    // At 60 frames a second, 0.5 s is 30 frames. Half time scale adds 1/120 s per frame and so
    // needs 60, while the unscaled call ignores the scale and stays at 30.
    const DelayCase cases[] = {
        {"scaled", 1.0f, false, 30},
        {"half speed", 0.5f, false, 60},
        {"unscaled at half speed", 0.5f, true, 30},
    };
    for (const auto& c : cases) {
        Time::SetTimeScale(c.timeScale);
        int calls = 0;
        Tween call = Tweens::DelayedCall(0.5f, [&] { ++calls; }, c.unscaled);
        int frame = FramesUntil([&] { return calls > 0; });
        EXPECT_EQ(frame, c.frame) << c.name;
        // Another full second shows that the call does not repeat.
        RunFor(1.0f);
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_FALSE(call.IsActive()) << c.name;
    }
}

TEST_F(DelayedCallTest, KilledByIdOrTargetNeverFires) {
    GameObject* owner = scene().CreateObject("Owner");
    int calls = 0;
    Tweens::DelayedCall(0.2f, [&] { ++calls; }).SetId("spawn");
    Tweens::DelayedCall(0.2f, [&] { ++calls; }).SetTarget(owner);
    // Adding 10 instead of 1 tells the calls apart: a total of exactly 10 means this one ran once
    // and neither killed call ran.
    Tween kept = Tweens::DelayedCall(0.2f, [&] { calls += 10; });
    Frame();
    EXPECT_EQ(TweenManager::Kill("spawn"), 1);
    EXPECT_EQ(TweenManager::KillTarget(owner), 1);
    RunFor(0.3f);
    EXPECT_EQ(calls, 10);
    EXPECT_FALSE(kept.IsActive());
}

// A component that awaits tweens inside a routine.
class Mover : public Component {
public:
    std::vector<std::uint64_t> frames;
    // Covers both ways of waiting, awaiting the tween itself and going through WaitFor, and notes
    // the frame after each.
    Routine Run(Tween a, Tween b) {
        co_await a;
        frames.push_back(Time::frameCount());
        co_await WaitFor(b);
        frames.push_back(Time::frameCount());
    }
};

TEST_F(DelayedCallTest, RoutinesAwaitTweens) {
    Mover* m = scene().CreateObject("Mover")->AddComponent<Mover>();
    Tween a = Tweens::DOMove(m->transform(), {0, 1, 0}, 0.25f);
    // Five seconds is far beyond this test's run, so the second wait can end only through the
    // kill.
    Tween b = Tweens::DelayedCall(5.0f, [] {});
    m->StartRoutine(m->Run(a, b));
    RunFor(0.25f);  // a completes on frame 15; routines resume before tweens advance
    EXPECT_TRUE(m->frames.empty());
    Frame();
    ASSERT_EQ(m->frames.size(), 1u);
    EXPECT_EQ(m->frames[0], 16u);
    b.Kill();  // killing also ends the wait
    Frame();
    ASSERT_EQ(m->frames.size(), 2u);
    EXPECT_EQ(m->frames[1], 17u);
}

TEST_F(DelayedCallTest, RoutineAwaitsATweenPlayedBackwards) {
    Mover* m = scene().CreateObject("Mover")->AddComponent<Mover>();
    // Without auto-kill off, the finished tween would be gone before it could be played backwards.
    Tween a = Tweens::DOScale(m->transform(), 2.0f, 0.25f).SetAutoKill(false);
    RunFor(0.25f);
    EXPECT_TRUE(a.IsComplete());
    a.PlayBackwards();
    Tween b = Tweens::DelayedCall(0.0f, [] {});
    m->StartRoutine(m->Run(a, b));
    RunFor(0.25f);  // back at the start on frame 15 of this run
    Frame();        // the routine sees it; then waits one pass for the finished call
    Frame();
    ASSERT_EQ(m->frames.size(), 2u);
    EXPECT_EQ(m->transform()->localScale(), glm::vec3(1));
}

}  // namespace
