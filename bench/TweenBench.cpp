// Frame cost of the tween engine at scale: 5,000 transforms each moved by its own DOMove
// (yoyo loops, so every tween runs in every frame), stepped with the engine's frame loop.
// The same scene without tweens gives the baseline; the difference is the tweens' share.
// Both report milliseconds per frame and the share of a 60 fps frame (16.67 ms).
#include <benchmark/benchmark.h>

#include <chrono>

#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "tween/TransformTweens.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;
constexpr float kFrame = 1.0f / 60.0f;

void BuildScene(int objects, bool withTweens) {
    Engine::Get().Reset();
    TweenManager::Clear();
    Scene& s = Engine::Get().NewScene("TweenBench");
    for (int i = 0; i < objects; ++i) {
        Transform* t = s.CreateObject("Box")->transform();
        float x = static_cast<float>(i % 100), z = static_cast<float>(i / 100);
        t->SetPosition({x, 0, z});
        if (withTweens)
            Tweens::DOMove(t, {x, 2.0f, z + 0.5f}, 0.5f + 0.0001f * static_cast<float>(i % 97))
                .SetLoops(-1, LoopType::Yoyo)
                .SetEase(Ease::InOutSine);
    }
    Engine::Get().Frame(kFrame);  // first frame: starts and start values
}

void RunFrames(benchmark::State& state, bool withTweens) {
    const int objects = static_cast<int>(state.range(0));
    BuildScene(objects, withTweens);
    double timed = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Engine::Get().Frame(kFrame);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        timed += took.count();
    }
    if (state.iterations() > 0) {
        double perFrame = timed / static_cast<double>(state.iterations());
        state.counters["ms_per_frame"] = 1000.0 * perFrame;
        state.counters["frame_budget_pct"] = 100.0 * perFrame / kFrameBudgetSeconds;
    }
    state.counters["tweens"] = static_cast<double>(TweenManager::ActiveCount());
    TweenManager::Clear();
    Engine::Get().Reset();
}

void BM_Frame_DOMoveTweens(benchmark::State& state) { RunFrames(state, true); }
void BM_Frame_SameSceneWithoutTweens(benchmark::State& state) { RunFrames(state, false); }

BENCHMARK(BM_Frame_DOMoveTweens)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_SameSceneWithoutTweens)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
