/*
 * Runs coroutines on a component and steps them by advancing engine frames. StartRoutine runs the
 * body at once up to its first wait; Frame and RunFor then resume it when that wait is over. The
 * returned handle tells whether the routine is still alive and can stop it, and disabling or
 * destroying the owner ends it too. The tests watch progress through logs and counters passed in
 * by reference.
 */
#include "routine/Routine.h"

#include "support/EngineFixture.h"

namespace {

// Adds nothing to Component; it only gives the routines an owner.
class Host : public Component {};

using RoutineTest = EngineTest;

// The coroutine keeps just the reference, so the log must outlive the routine; the same holds for
// the flag in Parent.
Routine Child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await Seconds(0.1f);
    log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log, bool& flag) {
    log.push_back("start");
    co_await NextFrame();
    log.push_back("frame");
    co_await Child(log);
    log.push_back("after child");
    co_await Until([&] { return flag; });
    log.push_back("flag");
}

TEST_F(RoutineTest, WaitsRunInOrderAndNestedRoutinesRunInline) {
    Host* h = scene().CreateObject("H")->AddComponent<Host>();
    std::vector<std::string> log;
    bool flag = false;
    RoutineHandle handle = h->StartRoutine(Parent(log, flag));
    EXPECT_EQ(log, (std::vector<std::string>{"start"})) << "runs at once up to its first wait";
    // One frame ends NextFrame, logs "frame" and goes straight on into Child up to its wait, all
    // without a further frame.
    Frame();
    EXPECT_EQ(log.back(), "child start");
    // When the 0.1 s are over, Child ends and Parent continues in the same frame. It then waits on
    // the flag, so the next half second adds nothing.
    RunFor(0.1f);
    EXPECT_EQ(log.back(), "after child");
    RunFor(0.5f);
    EXPECT_EQ(log.back(), "after child");
    flag = true;
    Frame();
    EXPECT_EQ(log.back(), "flag");
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, SecondsCompleteOnTheFrameThatReachesTheTime) {
    Host* h = scene().CreateObject("H")->AddComponent<Host>();
    int frames = 0;
    bool done = false;
    // The lambda captures nothing and takes its state as a parameter: parameters live in the
    // coroutine, while captures live in the lambda object, which may be gone when the body
    // resumes.
    auto r = [](bool& d) -> Routine {
        co_await Seconds(0.4f);
        d = true;
    };
    h->StartRoutine(r(done));
    // The limit of 100 turns a wait that does not end into a failed check instead of a hang.
    while (!done && frames < 100) {
        Frame();
        ++frames;
    }
    // 24 equal frames over 0.4 s are 1/60 s each. A count of 25 would mean that rounding in the
    // summed time cost an extra frame.
    EXPECT_EQ(frames, 24);
}

// One way of ending a routine; a case uses the owner, the handle or both.
struct StopCase {
    const char* name;
    std::function<void(Host*, RoutineHandle&)> stop;
};

TEST_F(RoutineTest, StopsOnDisableDestroyAndHandle) {
    std::vector<StopCase> cases = {
        {"disable component", [](Host* h, RoutineHandle&) { h->SetEnabled(false); }},
        {"deactivate object", [](Host* h, RoutineHandle&) { h->gameObject()->SetActive(false); }},
        {"destroy object", [](Host* h, RoutineHandle&) { h->scene()->DestroyImmediate(h->gameObject()); }},
        {"stop by handle", [](Host*, RoutineHandle& r) { r.Stop(); }},
    };
    for (auto& c : cases) {
        Host* h = scene().CreateObject(c.name)->AddComponent<Host>();
        int ticks = 0;
        auto loop = [](int& t) -> Routine {
            for (;;) {
                ++t;
                co_await NextFrame();
            }
        };
        RoutineHandle r = h->StartRoutine(loop(ticks));
        Frame();
        // One tick comes from the start itself and one from the frame.
        EXPECT_EQ(ticks, 2) << c.name;
        // The destroy case leaves h pointing at a deleted component, so only the handle and the
        // counter may be used after this.
        c.stop(h, r);
        EXPECT_FALSE(r.IsRunning()) << c.name;
        RunFor(0.1f);
        EXPECT_EQ(ticks, 2) << c.name;
    }
}

TEST_F(RoutineTest, RoutineMayDisableItsOwnComponent) {
    Host* h = scene().CreateObject("H")->AddComponent<Host>();
    int after = 0;
    auto self = [](Host* host, int& a) -> Routine {
        co_await NextFrame();
        host->SetEnabled(false);
        ++a;  // the body runs on until its next wait
        co_await NextFrame();
        ++a;
    };
    RoutineHandle r = h->StartRoutine(self(h, after));
    // The first resume disables the owner and raises the counter to 1; the second increment is
    // behind a wait that is not resumed.
    RunFor(0.2f);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(RoutineTest, StartOnInactiveComponentWarnsAndDoesNothing) {
    Host* h = scene().CreateObject("H")->AddComponent<Host>();
    h->gameObject()->SetActive(false);
    Log::Capture cap;
    bool ran = false;
    auto r = [](bool& x) -> Routine {
        x = true;
        co_return;
    };
    // The body does not run even up to its first wait, unlike a start on an active owner.
    RoutineHandle handle = h->StartRoutine(r(ran));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
}

}  // namespace
