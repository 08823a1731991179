// Cost of one step of a money count: the economy's UpdateMoneyCountUI after the amount
// changed, which sets the HUD text, raises OnMoneyUpdate to a listener and saves the
// economy's record (JSON record, SetString and Flush on the SQLite store in WAL mode). A
// running count does this on every frame, so it is reported against the 60 fps frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "storage/KeyValueStore.h"
#include "ui/Text.h"
#include "util/Guid.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

void BM_UpdateMoneyCountUIWithSave(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("economy-bench-" + NewGuid());
    KeyValueStore& store = KeyValueStore::Instance();
    if (!store.Open(dir / "save.db")) {
        state.SkipWithError("could not open the database");
        return;
    }
    Log::SetConsoleEnabled(false);
    Engine::Get().Reset();
    Scene& scene = Engine::Get().NewScene("Bench");
    scene.BeginBatch();
    scene.CreateObject("GameManager")->AddComponent<GameManager>();
    GameObject* go = scene.CreateObject("Economy");
    auto* economy = go->AddComponent<EconomyManager>();
    economy->moneyText = scene.CreateObject("MoneyText")->AddComponent<Text>();
    go->AddComponent<SaveDataComponent>()->componentEntries.push_back({economy, true, {"TotalMoney"}});
    scene.EndBatch();
    Engine::Get().Frame(1.0f / 60.0f);  // first frame: load and first save

    int heard = 0;
    EventToken listener = EconomyManager::OnMoneyUpdate.Add([&heard] { ++heard; });
    double timed = 0.0;
    int calls = 0;
    for (auto _ : state) {
        economy->TotalMoney += 7.0f;  // a count step writes the amount, then refreshes
        const auto start = std::chrono::steady_clock::now();
        economy->UpdateMoneyCountUI();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        timed += took.count();
        // Fold the write-ahead log back now and then, as the game does when it pauses; not
        // part of the measured step.
        if (++calls % 4096 == 0) store.Checkpoint();
    }
    EconomyManager::OnMoneyUpdate.Remove(listener);
    benchmark::DoNotOptimize(heard);
    if (state.iterations() > 0) {
        const double perCall = timed / static_cast<double>(state.iterations());
        state.counters["us_per_step"] = perCall * 1e6;
        state.counters["frame_budget_pct"] = 100.0 * perCall / kFrameBudgetSeconds;
    }

    Engine::Get().Reset();
    store.Close();
    Log::SetConsoleEnabled(true);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_UpdateMoneyCountUIWithSave)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
