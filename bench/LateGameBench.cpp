// Frames of the late game, headless: the real game scene with every pad unlocked at start
// (as --unlock-all does, every lesson recorded as done), so every rack, shelf and desk is
// open and every cashier hired, the cafe open with its staff, the autopilot playing (racks
// stocked, the cafe served, nights ended), and the shop filled with shoppers before timing
// starts. The counters also say that the game was being played: goods sold and cafe meals
// over the warm-up and the timed minute. Each iteration is one 1/60 s frame of all game and engine work except drawing;
// the counters give the mean and 99th-percentile frame against the 16.67 ms budget and the
// simulated minutes per wall-clock second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameSceneSetup.h"
#include "cafe/CafeRecorder.h"
#include "log/Log.h"
#include "nav/NavMeshSystem.h"
#include "physics/PhysicsWorld.h"
#include "scene/Engine.h"
#include "scene/SceneLoader.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherBot.h"
#include "shoppers/Customer.h"
#include "shoppers/PoolingManager.h"
#include "storage/KeyValueStore.h"
#include "ui/UiEventSystem.h"
#include "util/Random.h"
#include "util/WebPage.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kWarmUpSeconds = 180.0;

int ShoppersOut() {
    int n = 0;
    if (PoolingManager* pool = PoolingManager::Instance.Get())
        for (const auto& c : pool->customerPool)
            if (c && c->gameObject()->activeInHierarchy()) ++n;
    return n;
}

void BM_LateGameFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    KeyValueStore::Instance().Close();  // memory only: the save's cost is measured elsewhere
    KeyValueStore::Instance().DeleteAll();
    Engine& e = Engine::Get();
    e.Reset();
    e.SetHeadless(true);
    SetWebPagesDisabled(true);
    SceneLoader::ForgetPrefabs();
    PhysicsWorld::ResetLayerCollisions();
    UiEventSystem::Instance().Reset();
    NavMeshSystem::SetDefaultCacheDir({});
    Random::Seed(1);
    e.AddScene(GameSceneSetup::kGameSceneName,
               [](Scene& s) { return SceneLoader::LoadNamedScene(GameSceneSetup::kGameSceneName, s); });
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.unlockAll = true;
    GameSceneSetup::Install(o);
    if (!e.LoadScene(GameSceneSetup::kGameSceneName)) {
        state.SkipWithError("the game scene does not load");
        GameSceneSetup::Uninstall();
        return;
    }
    // Until the shop is busy: every pad open, the shoppers sent in.
    const auto warmFrames = static_cast<int>(kWarmUpSeconds / kFrame);
    for (int i = 0; i < warmFrames; ++i) e.Frame(kFrame);

    auto sold = [&e] {
        int n = 0;
        for (Casher* d : e.scene().FindAll<Casher>(true)) n += d->itemsSold;
        return n;
    };
    int desks = 0, staffed = 0;
    for (Casher* d : e.scene().FindAll<Casher>(true)) {
        if (!d->isUnlocked) continue;
        ++desks;
        if (d->casherBot && d->casherBot->IsUnlocked) ++staffed;
    }

    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(state.max_iterations));
    int shoppers = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        e.Frame(kFrame);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(took / 1000.0);
        ms.push_back(took);
        shoppers = std::max(shoppers, ShoppersOut());
    }
    if (!ms.empty()) {
        const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
        std::vector<double> sorted = ms;
        const std::size_t k = std::min(sorted.size() - 1, static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size())));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
        state.counters["frame_ms_mean"] = mean;
        state.counters["frame_ms_p99"] = sorted[k];
        state.counters["budget_pct_mean"] = 100.0 * mean / kBudgetMs;
        state.counters["budget_pct_p99"] = 100.0 * sorted[k] / kBudgetMs;
        state.counters["sim_min_per_wall_s"] = (kFrame / 60.0) / (mean / 1000.0);
        state.counters["shoppers_out"] = shoppers;
        state.counters["desks_open"] = desks;
        state.counters["desks_staffed"] = staffed;
        state.counters["items_sold"] = sold();
        nlohmann::json cafe;
        CafeRecorder::WriteActive(cafe);
        state.counters["cafe_meals"] = cafe.contains("cafe") ? cafe["cafe"].value("meals_paid", 0) : 0;
    }
    GameSceneSetup::Uninstall();
    e.Reset();
    Log::SetConsoleEnabled(true);
}
// One simulated minute of frames.
BENCHMARK(BM_LateGameFrame)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMillisecond);

}  // namespace
