// Frame overhead of the engine core: the component phases with many idle components, and
// the routine scheduler with many waiting routines. Reported per frame and as a share of a
// 60 fps frame (16.67 ms).
#include <benchmark/benchmark.h>

#include <chrono>

#include "routine/Routine.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"

namespace {

// Times whole engine frames over a scene filled by a callback. Each benchmark passes its setup to
// Frames, which resets the engine, builds the scene, runs one untimed frame and then times the
// rest with its own clock. The summed seconds travel to Report through a temporary counter, so
// Report must run after the loop and is the last user of that value.
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr float kFrame = 1.0f / 60.0f;

class Idle : public Component {
public:
    void Update() override {}
    void LateUpdate() override {}
    void FixedUpdate() override {}
};

class Waiter : public Component {};

// The reference is kept across suspensions, so the counter must outlive the routine; the caller
// passes a static one. At 1/60 s a frame, the 0.05 s wait spans about three frames.
Routine Tick(int& counter) {
    for (;;) {
        ++counter;
        co_await Seconds(0.05f);
        co_await NextFrame();
    }
}

void Report(benchmark::State& state) {
    double ms = 0;
    if (state.iterations() > 0) ms = 1000.0 * state.counters["_s"] / static_cast<double>(state.iterations());
    // Erased so that the raw sum is not printed beside the derived figures.
    state.counters.erase("_s");
    state.counters["ms_per_frame"] = ms;
    state.counters["frame_budget_pct"] = 100.0 * ms / kFrameMs;
}

template <class Body>
void Frames(benchmark::State& state, Body&& setup) {
    Engine::Get().Reset();
    Scene& s = Engine::Get().NewScene("Bench");
    setup(s);
    Engine::Get().Frame(kFrame);
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Engine::Get().Frame(kFrame);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["_s"] = total;
    Report(state);
    Engine::Get().Reset();
}

void BM_Frame_IdleComponents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Frames(state, [n](Scene& s) {
        for (int i = 0; i < n; ++i) s.CreateObject("Idle")->AddComponent<Idle>();
    });
}

void BM_Frame_RunningRoutines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static int counter = 0;
    Frames(state, [n](Scene& s) {
        for (int i = 0; i < n; ++i) s.CreateObject("Waiter")->AddComponent<Waiter>()->StartRoutine(Tick(counter));
    });
}

BENCHMARK(BM_Frame_IdleComponents)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_RunningRoutines)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
