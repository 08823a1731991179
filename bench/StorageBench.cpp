// Cost of saving one record the way the game does it: SetString of a JSON record, then Flush
// (one SQLite transaction in WAL mode). Reported per save and as a share of a 60 fps frame.
#include "storage/KeyValueStore.h"

#include "util/Guid.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

// A save record of about 300 bytes, like a stocked pad's.
std::string MakeRecord(int serial) {
    nlohmann::json record = {
        {"id", "7c9e6679-7425-40de-944b-e07fc1f90ae7"},
        {"type", "ProductPad"},
        {"aisle", "dairy"},
        {"unlocked", true},
        {"level", 3},
        {"stock", serial % 40},
        {"capacity", 40},
        {"price", 12},
        {"position", {12.5, 0.0, -4.25}},
        {"rotation", {0.0, 90.0, 0.0}},
        {"upgrades", {"speed", "capacity", "price"}},
        {"moneyWaiting", 135},
        {"lastServedShopper", "shopper-000123"},
        {"serial", serial},
    };
    return record.dump();
}

void BM_SaveRecordAndFlush(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("storage-bench-" + NewGuid());
    {
        KeyValueStore store;
        if (!store.Open(dir / "save.db")) {
            state.SkipWithError("could not open the database");
            return;
        }
        std::string record = MakeRecord(0);
        state.counters["record_bytes"] = static_cast<double>(record.size());
        int serial = 0;
        double timed = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            store.SetString("pad.dairy", record);
            store.Flush();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
            timed += took.count();
            // Fold the log back now and then, as the game does when idle, so that it does not
            // grow without bound over many iterations. Not part of the measured save.
            if (++serial % 4096 == 0) {
                store.Checkpoint();
                record = MakeRecord(serial);
            }
        }
        if (state.iterations() > 0)
            state.counters["frame_budget_pct"] =
                100.0 * timed / static_cast<double>(state.iterations()) / kFrameBudgetSeconds;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveRecordAndFlush)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
