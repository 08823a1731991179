/*
 * Runs walkers with a real navigation agent, animator and floor through simulated frames, and
 * checks what a movement order promises. An order waits out a start delay, then the agent is
 * stepped through the updater's event until it arrives, stops and calls back; a newer order, a
 * stop or a deactivation in between must cancel the right part of that. The tests advance time
 * with Frame(), RunFor() and RunUntil(), so their waits are chosen against the delay and the
 * walking speed. Callbacks count into locals captured by reference, and most checks are on those
 * counts. Later fixtures cover the updater event itself and the simpler modeler mover.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "log/Log.h"
#include "shoppers/NPCModeler.h"
#include "shoppers/ShopperTestScene.h"
#include "time/Time.h"

namespace {

class NPCMovementTest : public ShopperTest {
protected:
    void SetUp() override {
        ShopperTest::SetUp();
        AddFloor();
    }
};

TEST_F(NPCMovementTest, WalksAfterTheStartDelayAndCallsBackOnceOnArrival) {
    NPCMovement* m = AddWalker("Walker", {-4, 0, 0});
    // The walk heads along +x while the spot is turned by 180 degrees, so the final facing can
    // only come from the turn after arrival, not from the walk.
    Transform* spot = AddSpot("Spot", {4, 0, 0}, 180.0f);
    Frame();
    int calls = 0;
    const double t0 = Time::time();
    m->MoveToTarget(spot, [&] {
        ++calls;
        EXPECT_FALSE(m->isMoving) << "stopped before the callback";
    });
    // Frame() runs before the checks, so the time seen inside the loop can pass its bound by up to
    // one frame. The 0.02 s margin keeps that last frame within the delay.
    while (Time::time() - t0 < NPCMovement::kStartDelay - 0.02) {
        Frame();
        EXPECT_FALSE(m->isMoving) << "standing still during the start delay";
        EXPECT_FALSE(m->isSubscribed());
    }
    // The loop ended at most 0.02 s before the delay runs out, so 0.05 s more is sure to cross it.
    RunFor(0.05f);
    EXPECT_TRUE(m->isMoving);
    EXPECT_TRUE(m->isSubscribed());
    EXPECT_EQ(BaseState(m), "Move");
    RunFor(0.5f);
    EXPECT_GT(m->animator->animator->GetFloat("Velocity"), 0.5f) << "the walk follows the agent's speed";
    EXPECT_LE(m->animator->animator->GetFloat("Velocity"), NPCMovement::kMaxVelocityParameter);

    ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 10.0f));
    // Allows for the 0.1 m stopping distance AddWalker() sets, plus some slack.
    EXPECT_LT(glm::distance(m->transform()->position(), spot->position()), 0.2f);
    EXPECT_FALSE(m->navmeshAgent->enabled()) << "the agent is left disabled";
    EXPECT_FALSE(m->isSubscribed()) << "standing characters are not stepped";
    EXPECT_EQ(BaseState(m), "Idle");
    // The callback comes at the stop, before the turn is finished, so the facing is compared only
    // after the turn time has passed.
    RunFor(NPCMovement::kTurnTime + 0.05f);
    EXPECT_LT(Math::Angle(m->transform()->rotation(), spot->rotation()), 0.5f) << "faces the way the spot faces";
    RunFor(2.0f);
    EXPECT_EQ(calls, 1) << "exactly once";
}

// Even with no distance to cover, the callback must not run inside MoveToTarget(): callers can
// count on the delay in every case. The small tolerance absorbs rounding in the clock.
TEST_F(NPCMovementTest, TargetAlreadyReachedCompletesRightAfterTheDelay) {
    NPCMovement* m = AddWalker("Walker", {1, 0, 1});
    Transform* here = AddSpot("Here", {1, 0, 1}, 90.0f);
    Frame();
    int calls = 0;
    double calledAt = 0;
    const double t0 = Time::time();
    m->MoveToTarget(here, [&] {
        ++calls;
        calledAt = Time::time() - t0;
    });
    RunFor(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(calledAt, NPCMovement::kStartDelay - 1e-4);
    EXPECT_LT(calledAt, NPCMovement::kStartDelay + 0.1);
}

TEST_F(NPCMovementTest, SecondOrderWithinTheDelayWinsAndTheFirstNeverStarts) {
    NPCMovement* m = AddWalker("Walker", {0, 0, 0});
    Transform* a = AddSpot("A", {-5, 0, 0});
    Transform* b = AddSpot("B", {5, 0, 0});
    Frame();
    int first = 0, second = 0;
    m->MoveToTarget(a, [&] { ++first; });
    RunFor(0.1f);
    m->MoveToTarget(b, [&] { ++second; });
    // With a delay of 0.2 s, the first start would have come at 0.2 s and the second is due at 0.3
    // s. This check falls at about 0.25 s, between the two, so movement here could only come from
    // the dropped order.
    RunFor(0.15f);
    EXPECT_FALSE(m->isMoving) << "the first start was dropped";
    ASSERT_TRUE(RunUntil([&] { return second > 0; }, 10.0f));
    EXPECT_GT(m->transform()->position().x, 4.5f);
    // Leaves time for a stray first callback to show up before the counts are read.
    RunFor(1.0f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(NPCMovementTest, NewOrderWhileWalkingReplacesDestinationAndCallback) {
    NPCMovement* m = AddWalker("Walker", {0, 0, 0});
    Transform* a = AddSpot("A", {-8, 0, 0});
    Transform* b = AddSpot("B", {0, 0, 8});
    Frame();
    int first = 0, second = 0;
    m->MoveToTarget(a, [&] { ++first; });
    // Past the delay but far from arrival: 8 m at 3.5 m/s takes over two seconds, so the second
    // order meets a walk in progress.
    RunFor(0.6f);
    ASSERT_TRUE(m->isMoving);
    m->MoveToTarget(b, [&] { ++second; });
    ASSERT_TRUE(RunUntil([&] { return second > 0; }, 10.0f));
    EXPECT_LT(glm::distance(m->transform()->position(), b->position()), 0.2f);
    EXPECT_EQ(first, 0) << "the earlier callback is never invoked";
}

// An order given in the last 0.2 s of a walk is not lost when that walk arrives: the arrival
// calls its own callback, and the newer walk starts as ordered (at nightfall a shopper just
// reaching a queue place or a shelf is sent home this way).
TEST_F(NPCMovementTest, OrderGivenJustBeforeArrivalStillStarts) {
    NPCMovement* m = AddWalker("Walker", {0, 0, 0});
    m->navmeshAgent->acceleration = 60.0f;  // a short first walk that ends well inside 0.2 s
    m->navmeshAgent->autoBraking = false;
    // With the 0.1 m stopping distance about 0.3 m is walked. At 60 m/s² the agent reaches 3.5 m/s
    // after about 0.06 s and 0.1 m, and the rest takes about as long, so the walk lasts roughly
    // 0.12 s.
    Transform* near = AddSpot("Near", {0.4f, 0, 0});
    Transform* b = AddSpot("B", {-5, 0, 0});
    Frame();
    int first = 0, second = 0;
    m->MoveToTarget(near, [&] { ++first; });
    // The second order has to be given as soon as the first walk begins; any later wait would only
    // use up time, and the arrival must fall inside the second order's delay.
    ASSERT_TRUE(RunUntil([&] { return m->isMoving; }, 1.0f));
    m->MoveToTarget(b, [&] { ++second; });
    bool pendingAtArrival = false;
    ASSERT_TRUE(RunUntil([&] {
        // Sampled each time the condition is tried, so the value left over belongs to the frame in
        // which the first callback was seen.
        pendingAtArrival = m->hasPendingStart();
        return first > 0;
    }, 1.0f));
    ASSERT_TRUE(pendingAtArrival) << "the first walk should end inside the second's delay";
    EXPECT_TRUE(m->hasPendingStart()) << "arrival does not drop the newer order";
    ASSERT_TRUE(RunUntil([&] { return second > 0; }, 10.0f)) << "the newer walk was dropped on arrival";
    EXPECT_LT(glm::distance(m->transform()->position(), b->position()), 0.5f);
    EXPECT_EQ(first, 1);
}

// Someone stands on the point a walker heads for (a new shopper appearing at the exit as one
// walks out): the walker gets within a step of it and no closer. It has arrived all the same,
// instead of standing there walking on the spot for good.
TEST_F(NPCMovementTest, WalkerHeldUpJustShortOfItsTargetArrives) {
    // Places the neighbour just before the point, on it and just past it, as seen by the walker
    // coming from -x.
    for (const float offset : {-0.2f, 0.0f, 0.2f}) {
        SCOPED_TRACE("neighbour " + std::to_string(offset) + " m past the point");
        // Offsets -0.2, 0 and 0.2 give z = 0, 2 and 4.
        const float z = 10.0f * (offset + 0.2f);  // each case on a lane of its own
        Transform* exit = AddSpot("Exit", {0, 0, z});
        NPCMovement* w = AddWalker("Leaving", {-5, 0, z});
        w->navmeshAgent->stoppingDistance = kShopperStop;
        NPCMovement* standing = AddWalker("Standing", {offset, 0, z});
        Frame();
        int arrived = 0;
        w->MoveToTarget(exit, [&] { ++arrived; });
        ASSERT_TRUE(RunUntil([&] { return arrived > 0; }, 8.0f))
            << "stands " << glm::distance(w->transform()->position(), exit->position()) << " m off, speed "
            << glm::length(w->navmeshAgent->velocity());
        EXPECT_FALSE(w->isMoving);
        // The walker may stop short by its stopping distance plus the reach within which a held-up
        // walker counts as arrived; 0.05 m is slack.
        EXPECT_LT(glm::distance(w->transform()->position(), exit->position()),
                  kShopperStop + NPCMovement::kHeldUpReach + 0.05f);
        Destroy(standing->gameObject());
        Destroy(w->gameObject());
        Frame();
    }
}

TEST_F(NPCMovementTest, StopNpcWhileWalkingOrPendingNeverCallsBack) {
    NPCMovement* m = AddWalker("Walker", {0, 0, 0});
    Transform* a = AddSpot("A", {8, 0, 0});
    Frame();
    int calls = 0;
    m->MoveToTarget(a, [&] { ++calls; });
    RunFor(0.6f);
    ASSERT_TRUE(m->isMoving);
    // Unlike an arrival, a stop discards the callback. The flags, the subscription and the agent
    // are checked straight away, while the animator gets a frame to change state.
    m->StopNpc();
    EXPECT_FALSE(m->isMoving);
    EXPECT_FALSE(m->isSubscribed());
    EXPECT_FALSE(m->navmeshAgent->enabled());
    Frame();
    EXPECT_EQ(BaseState(m), "Idle");
    const glm::vec3 stoppedAt = m->transform()->position();

    // Stopped while the start is still pending: it never walks off later.
    Log::Capture log;
    m->MoveToTarget(a, [&] { ++calls; });
    RunFor(0.1f);
    m->StopNpc();
    // Long enough for the delay to pass and a wrongly kept start to carry the walker well away
    // from where it stopped.
    RunFor(3.0f);
    EXPECT_FALSE(m->isMoving);
    EXPECT_LT(glm::distance(m->transform()->position(), stoppedAt), 0.05f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "dropping the pending start is a real stop";

    // A stop with nothing to stop only warns.
    m->StopNpc();
    // The count was still zero after the stop that dropped a pending start, so this one warning
    // belongs to the idle stop alone.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    // The next order re-enables the agent and walks as usual.
    m->MoveToTarget(a, [&] { ++calls; });
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 10.0f));
    // One call in total over three orders: both stopped orders stay silent for good.
    EXPECT_EQ(calls, 1);
}

TEST_F(NPCMovementTest, DeactivatedWalkerForgetsItsWalk) {
    NPCMovement* m = AddWalker("Walker", {0, 0, 0});
    Transform* a = AddSpot("A", {8, 0, 0});
    Frame();
    int calls = 0;
    m->MoveToTarget(a, [&] { ++calls; });
    RunFor(0.6f);
    ASSERT_TRUE(m->isSubscribed());
    // Deactivation must unsubscribe at once, since the updater's event would otherwise go on
    // stepping a pooled character.
    m->gameObject()->SetActive(false);
    EXPECT_FALSE(m->isSubscribed());
    RunFor(1.0f);
    m->gameObject()->SetActive(true);
    RunFor(5.0f);
    EXPECT_EQ(calls, 0) << "the old walk never completes";
    // Only about 0.4 s of walking came before the deactivation, at most some 1.4 m. Had the walk
    // resumed, five seconds would have brought it close to x = 8.
    EXPECT_LT(m->transform()->position().x, 6.0f) << "and it does not walk on by itself";

    // Pooled while its start is pending: the start is dropped.
    m->MoveToTarget(a, [&] { ++calls; });
    RunFor(0.1f);
    m->gameObject()->SetActive(false);
    // Together with the 0.1 s before, this passes the 0.2 s delay while the object is inactive. A
    // timer that kept running would fire here, and one that merely paused would fire in the three
    // seconds after reactivation.
    RunFor(0.2f);
    m->gameObject()->SetActive(true);
    RunFor(3.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(m->isMoving);

    // Forgetting two walks must leave the mover usable: a fresh order still completes.
    m->MoveToTarget(a, [&] { ++calls; });
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 10.0f));
}

TEST_F(NPCMovementTest, DisabledMoverStillWalksWhenOrdered) {
    NPCMovement* m = AddWalker("Walker", {0, 0, 0});
    Transform* a = AddSpot("A", {3, 0, 0});
    Frame();
    // This switches off the component, not its object. Unlike a deactivation, it must not keep a
    // later order from starting or finishing.
    m->SetEnabled(false);
    int calls = 0;
    m->MoveToTarget(a, [&] { ++calls; });
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 10.0f));
    EXPECT_EQ(calls, 1);
}

TEST_F(NPCMovementTest, CallbackMayStartTheNextWalkAtOnce) {
    NPCMovement* m = AddWalker("Walker", {0, 0, 0});
    Transform* a = AddSpot("A", {3, 0, 0});
    Transform* b = AddSpot("B", {3, 0, 3});
    Frame();
    std::vector<std::string> order;
    m->MoveToTarget(a, [&] {
        order.push_back("A");
        // Given while the first arrival is still being handled. The mover therefore has to finish
        // its own clean-up before it calls back, or it would wipe the order just made.
        m->MoveToTarget(b, [&] { order.push_back("B"); });
    });
    ASSERT_TRUE(RunUntil([&] { return order.size() == 2; }, 15.0f));
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B"}));
    EXPECT_LT(glm::distance(m->transform()->position(), b->position()), 0.2f);
}

TEST_F(NPCMovementTest, MissingPartsAreReported) {
    // With neither agent nor model the mover cannot work, so Init() reports an error and disables
    // it.
    GameObject* bare = scene().CreateObject("Bare");
    auto* m = bare->AddComponent<NPCMovement>();
    Log::Capture log;
    m->Init();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NPCMovement on Bare is missing required components!"));
    EXPECT_FALSE(m->enabled());

    // An agent is enough to stay enabled. The missing animator only costs the animation, which is
    // skipped with a warning naming the object and the animation.
    GameObject* noModel = scene().CreateObject("NoModel");
    noModel->AddComponent<NavMeshAgent>();
    auto* n = noModel->AddComponent<NPCMovement>();
    n->Init();
    EXPECT_TRUE(n->enabled());
    n->PlayAnimation(AnimType::Sit);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator is null on NoModel. Cannot play animation: Sit"));
}

TEST_F(NPCMovementTest, SpeedReadsAndWritesTheAgent) {
    NPCMovement* m = AddWalker("Walker", {0, 0, 0});
    m->SetMoveSpeed(2.25f);
    EXPECT_FLOAT_EQ(m->moveSpeed(), 2.25f);
    EXPECT_FLOAT_EQ(m->navmeshAgent->speed, 2.25f);
}

// Relies on the updater that the base SetUp() creates, so each test here adds a second one. No
// floor is needed, as nothing walks.
class NpcUpdaterTest : public ShopperTest {};

// Records in which phase of the frame it was called.
class PhaseProbe : public Component {
public:
    // Used without a null check, so it must be set before the first frame runs.
    std::vector<std::string>* log = nullptr;
    void LateUpdate() override { log->push_back("late"); }
};

// If both updaters raised the event, each frame would log "npc" twice.
TEST_F(NpcUpdaterTest, RaisesOncePerFrameAfterLateUpdateEvenWithTwoUpdaters) {
    scene().CreateObject("SecondUpdater")->AddComponent<NpcUpdater>();
    std::vector<std::string> log;
    scene().CreateObject("Probe")->AddComponent<PhaseProbe>()->log = &log;
    EventToken t = NpcUpdater::OnNpcUpdate.Add([&] { log.push_back("npc"); });
    Frame();
    Frame();
    // The event is shared by the whole program and the handler refers to a local, so it has to be
    // removed before the test returns.
    NpcUpdater::OnNpcUpdate.Remove(t);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "npc", "late", "npc"}));
}

TEST_F(NpcUpdaterTest, AnotherUpdaterTakesOverWhenTheFirstGoesAway) {
    GameObject* second = scene().CreateObject("SecondUpdater");
    second->AddComponent<NpcUpdater>();
    int raised = 0;
    EventToken t = NpcUpdater::OnNpcUpdate.Add([&] { ++raised; });
    // Switches off whichever updater is raising the event now. Two frames must still give two
    // calls, so the handover may not skip a frame.
    NpcUpdater::Active()->gameObject()->SetActive(false);
    Frame();
    Frame();
    NpcUpdater::OnNpcUpdate.Remove(t);
    EXPECT_EQ(raised, 2);
}

class NPCModelerTest : public ShopperTest {
protected:
    void SetUp() override {
        ShopperTest::SetUp();
        AddFloor();
    }
};

TEST_F(NPCModelerTest, ArrivesOnceWithTheDefaultOrGivenStoppingDistance) {
    // An empty optional selects the modeler's default distance, a value overrides it.
    const std::optional<float> distances[] = {std::nullopt, 1.5f};
    for (const auto& d : distances) {
        GameObject* go = scene().CreateObject("Modeler");
        go->transform()->SetPosition({-5, 0, 0});
        go->AddComponent<NavMeshAgent>();
        // The child exists before the modeler is added, because the modeler takes the first child
        // as its visual and remembers that child's local position.
        scene().CreateObject("Visual", go->transform())->transform()->SetLocalPosition({0, 0.5f, 0});
        auto* m = go->AddComponent<NPCModeler>();
        Frame();
        EXPECT_EQ(m->visual.Get(), go->transform()->GetChild(0)) << "the first child by default";
        EXPECT_EQ(m->originalLocalPosition(), glm::vec3(0, 0.5f, 0));
        Log::Capture log;
        int calls = 0;
        m->MoveTo({5, 0, 0}, [&] { ++calls; }, d);
        const float expected = d.value_or(NPCModeler::kDefaultStoppingDistance);
        EXPECT_FLOAT_EQ(m->agent->stoppingDistance, expected);
        ASSERT_TRUE(RunUntil([&] { return calls > 0; }, 10.0f));
        RunFor(1.0f);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(log.ContainsSubstring("Arrived: remainingDistance = "));
        EXPECT_LE(glm::distance(go->transform()->position(), glm::vec3(5, 0, 0)), expected + 0.1f);
        // Both passes start from the same place, so the first modeler is cleared away before the
        // next is made.
        Destroy(go);
        Frame();
    }
}

}  // namespace
