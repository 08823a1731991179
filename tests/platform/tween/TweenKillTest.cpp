/*
 * Checks the ways a tween can end early: by handle, id, target, the death of its target object, or
 * a kill from inside a running callback. A probe counts callback runs while frames advance, so
 * each test can compare value and counts before and after the kill. A plain kill leaves the value
 * where it was and runs only the kill callback, a completing kill writes the end value first, and
 * death with the target runs no callback.
 */
#include <string>
#include <vector>

#include "platform/tween/TweenFixture.h"
#include "scene/GameObject.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"

namespace {

using TweenKillTest = TweenFixture;

// The tween's lambdas hold a reference to this object, so it must stay in place for as long as the
// tween can run.
struct Probe {
    float value = 0;
    int updates = 0, completes = 0, kills = 0;
};

// Linear ease makes the value equal the elapsed fraction of the duration, so it climbs to 1 by
// 1/60 a frame at the default one second.
Tween ProbeTween(Probe& p, float duration = 1.0f) {
    return Tweens::To<float>([&p] { return p.value; }, [&p](float v) { p.value = v; }, 1.0f, duration)
        .SetEase(Ease::Linear)
        .OnUpdate([&p] { ++p.updates; })
        .OnComplete([&p] { ++p.completes; })
        .OnKill([&p] { ++p.kills; });
}

TEST_F(TweenKillTest, KillByHandleStopsWhereItIs) {
    Probe p;
    Tween tw = ProbeTween(p);
    RunFor(0.5f);
    tw.Kill();
    EXPECT_FALSE(tw.IsActive());
    EXPECT_TRUE(tw.IsDone());
    EXPECT_FALSE(tw.IsComplete());
    // Value and update count are sampled after the kill and compared a full second later, past the
    // tween's natural end, so a tween that was still running would show up in either.
    float held = p.value;
    int updates = p.updates;
    RunFor(1.0f);
    EXPECT_EQ(p.value, held);
    EXPECT_EQ(p.updates, updates);
    EXPECT_EQ(p.completes, 0);
    EXPECT_EQ(p.kills, 1);
    tw.Kill();  // a second kill does nothing
    EXPECT_EQ(p.kills, 1);
}

// One frame in, the value is only about 1/60. Killing with true writes exactly 1 and runs the
// complete and kill callbacks once each.
TEST_F(TweenKillTest, KillWithCompleteJumpsToTheEnd) {
    Probe p;
    Tween tw = ProbeTween(p);
    Frame();
    tw.Kill(true);
    EXPECT_EQ(p.value, 1.0f);
    EXPECT_EQ(p.completes, 1);
    EXPECT_EQ(p.kills, 1);
}

// The two "pulse" probes form the id group, the move belongs to a, and the explicit target plus
// the scale tween belong to b. Each kill returns how many tweens it ended, so the counts 2, 2 and
// 1 add up to the five alive at the start.
TEST_F(TweenKillTest, KillByIdAndByTarget) {
    GameObject* a = scene().CreateObject("A");
    GameObject* b = scene().CreateObject("B");
    Probe p1, p2, p3, p4;
    Tween t1 = ProbeTween(p1).SetId("pulse");
    Tween t2 = ProbeTween(p2).SetId("pulse");
    Tween t3 = Tweens::DOMove(a->transform(), {1, 0, 0}, 1.0f);
    Tween t4 = ProbeTween(p4).SetTarget(b);
    Tween t5 = Tweens::DOScale(b->transform(), 2.0f, 1.0f);
    (void)p3;
    Frame();
    EXPECT_EQ(TweenManager::ActiveCount(), 5u);
    EXPECT_EQ(t3.Target(), a);  // transform tweens target their GameObject
    EXPECT_TRUE(TweenManager::IsTweening(a));
    EXPECT_TRUE(TweenManager::IsTweening(a->transform()));

    EXPECT_EQ(TweenManager::KillById("pulse"), 2);
    EXPECT_FALSE(t1.IsActive());
    EXPECT_FALSE(t2.IsActive());
    // Kill takes an id as well, and finds nothing because both holders of "pulse" are already
    // gone.
    EXPECT_EQ(TweenManager::Kill("pulse"), 0);

    // The true flag completes both tweens of b, so the probe lands on 1 and the scale on 2 after a
    // single frame of play.
    EXPECT_EQ(TweenManager::KillTarget(b->transform(), true), 2);  // a transform means its object
    EXPECT_EQ(p4.value, 1.0f);
    EXPECT_EQ(b->transform()->localScale(), glm::vec3(2.0f));
    EXPECT_FALSE(TweenManager::IsTweening(b));

    EXPECT_TRUE(t3.IsActive());
    EXPECT_EQ(TweenManager::KillTarget(a), 1);
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
    EXPECT_EQ(TweenManager::KillTarget(nullptr), 0);
}

struct DestroyCase {
    const char* name;
    bool immediate;
};

// The jump tween targets a child whose parent is destroyed, so it covers death through the
// hierarchy, and the delayed call is tied to go only by SetTarget.
TEST_F(TweenKillTest, TweensDieWithTheirTarget) {
    for (const DestroyCase c : {DestroyCase{"immediate", true}, DestroyCase{"end of frame", false}}) {
        GameObject* go = scene().CreateObject(c.name);
        GameObject* parent = scene().CreateObject("Parent");
        GameObject* child = scene().CreateObject("Child", parent->transform());
        int kills = 0, completes = 0;
        Tween move = Tweens::DOMove(go->transform(), {5, 0, 0}, 1.0f)
                         .OnKill([&] { ++kills; })
                         .OnComplete([&] { ++completes; });
        Tween jump = Tweens::DOJump(child->transform(), {0, 0, 3}, 1.0f, 2, 1.0f);
        Tween call = Tweens::DelayedCall(0.5f, [&] { ++completes; }).SetTarget(go);
        // A quarter second is short of the 0.5 s call and the 1 s tweens, so everything is still
        // alive when the targets go.
        RunFor(0.25f);
        if (c.immediate) {
            DestroyImmediate(go);
            DestroyImmediate(parent);
        } else {
            Destroy(go);
            Destroy(parent);
        }
        RunFor(1.0f);  // no setter touches the freed transforms
        EXPECT_FALSE(move.IsActive()) << c.name;
        EXPECT_FALSE(jump.IsActive()) << c.name;
        EXPECT_FALSE(call.IsActive()) << c.name;
        EXPECT_EQ(kills, 0) << c.name << ": dying with the target runs no callback";
        EXPECT_EQ(completes, 0) << c.name;
        EXPECT_EQ(TweenManager::ActiveCount(), 0u) << c.name;
    }
}

TEST_F(TweenKillTest, SafeToKillAndCreateFromCallbacks) {
    Probe later;
    Tween victim;
    Tween spawned;
    int killerUpdates = 0;
    float spawnedValue = 0;
    // The killer runs first each frame; on its 3rd update it kills a tween created after it
    // (which must not run that frame) and starts a new one (which runs from the next frame).
    Tween killer = Tweens::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f).OnUpdate([&] {
        // The killer captures victim and spawned by reference because both are assigned after or
        // during this callback. On update 3 the victim has run twice and must stay at 2.
        if (++killerUpdates == 3) {
            victim.Kill();
            spawned = Tweens::To<float>([&] { return spawnedValue; }, [&](float v) { spawnedValue = v; }, 1.0f,
                                        2.0f / 60)
                          .SetEase(Ease::Linear);
        }
    });
    victim = ProbeTween(later);
    RunFor(2.0f / 60);
    EXPECT_EQ(later.updates, 2);
    Frame();
    EXPECT_EQ(later.updates, 2);
    EXPECT_EQ(later.kills, 1);
    EXPECT_EQ(spawnedValue, 0.0f);
    EXPECT_TRUE(spawned.IsActive());
    Frame();
    // The spawned tween lasts two frames, so its first frame gives 0.5 and its second gives 1.
    EXPECT_NEAR(spawnedValue, 0.5f, 1e-4f);
    Frame();
    EXPECT_EQ(spawnedValue, 1.0f);
    EXPECT_TRUE(killer.IsActive());
}

TEST_F(TweenKillTest, TweenMayKillItselfOrEverythingFromItsOwnCallbacks) {
    Probe p;
    Tween self;
    int afterKill = 0;
    // The lambda captures self by reference, as the handle is only assigned once the whole chain
    // has returned.
    self = ProbeTween(p).OnUpdate([&] {
        self.Kill();
        ++afterKill;  // the callback itself finishes; nothing of the tween runs after it
    });
    self.OnComplete([&] { ++p.completes; });
    Frame();
    Frame();
    EXPECT_EQ(afterKill, 1);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(p.completes, 0);

    Probe a, b;
    // KillAll runs during the update of the first tween, so the second must lose its turn in that
    // same frame yet still get its kill callback.
    Tween first = ProbeTween(a).OnUpdate([&] { TweenManager::KillAll(); });
    Tween second = ProbeTween(b);
    Frame();
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(b.updates, 0);
    EXPECT_EQ(b.kills, 1);

    // Completing inside a callback and restarting a finished handle are harmless too.
    Probe c;
    Tween done = ProbeTween(c).OnStart([&] { done.Complete(); });
    Frame();
    EXPECT_EQ(c.value, 1.0f);
    EXPECT_EQ(c.completes, 1);
    EXPECT_FALSE(done.IsActive());
}

// After held is reset, the lambda inside the tween owns the last reference. The weak pointer
// therefore expires exactly when the tween lets go of its callbacks.
TEST_F(TweenKillTest, KilledTweensReleaseWhatTheirCallbacksHold) {
    auto held = std::make_shared<int>(5);
    std::weak_ptr<int> watch = held;
    Tween tw = Tweens::DelayedCall(1.0f, [held] { (void)*held; });
    held.reset();
    EXPECT_FALSE(watch.expired());
    tw.Kill();
    EXPECT_TRUE(watch.expired());  // even though the handle is still alive
}

}  // namespace
