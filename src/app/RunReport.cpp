/*
 * Gathers a run's figures into one JSON object: the times passed in, whatever the registered
 * providers add, log counts, frame time statistics, navmesh rebuilds and memory. Providers live in
 * one shared event and are called during Build, each writing straight into the same object.
 */
#include "app/RunReport.h"

#include <sys/resource.h>

#include <algorithm>
#include <numeric>

#include "log/Log.h"
#include "nav/NavMeshSystem.h"
#include "render/ModelIcons.h"

namespace {
Event<nlohmann::json&>& Providers() {
    // Created on first use, so a provider can be added even while other static objects are being
    // set up.
    static Event<nlohmann::json&> providers;
    return providers;
}
struct FrameStats {
    double mean = 0, p99 = 0, max = 0;
    std::uint64_t over8 = 0;
};

FrameStats Stats(std::vector<double>::const_iterator begin, std::vector<double>::const_iterator end) {
    FrameStats f;
    // An empty range gives zeros; the mean would otherwise divide by zero and the maximum would
    // read past the end.
    if (begin == end) return f;
    // A copy, because nth_element below reorders it and the caller's times must stay in frame
    // order for the late-game tail.
    std::vector<double> sorted(begin, end);
    f.mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    f.max = *std::max_element(sorted.begin(), sorted.end());
    f.over8 = static_cast<std::uint64_t>(std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > 8.0; }));
    // With 250 frames the index is 247 (from 247.5), which leaves two slower frames above it.
    // nth_element places just that value, which is cheaper than a full sort.
    std::size_t k = std::min(sorted.size() - 1, static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size())));
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
    f.p99 = sorted[k];
    return f;
}
}  // namespace

RunReport::ProviderToken RunReport::AddProvider(Provider p) { return Providers().Add(std::move(p)); }
void RunReport::RemoveProvider(ProviderToken token) { Providers().Remove(token); }
void RunReport::ClearProviders() { Providers().RemoveAll(); }

double RunReport::PeakRssMb() {
    // Zeroed first, so a failed call reports 0.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

nlohmann::json RunReport::Build(double simSeconds, std::uint64_t frames, double wallSeconds,
                                const std::vector<double>& frameMs) {
    nlohmann::json j;
    j["sim_seconds"] = simSeconds;
    j["frames"] = frames;
    j["wall_seconds"] = wallSeconds;
    j["sim_minutes_per_wall_second"] = wallSeconds > 0 ? simSeconds / 60.0 / wallSeconds : 0.0;
    // Warnings logged by a provider are still counted, since the counts are read afterwards. A
    // provider that reuses a key set below is overwritten.
    Providers()(j);  // raised on a copy: a provider may add or remove providers
    j["warnings"] = Log::WarningCount();
    j["errors"] = Log::ErrorCount();
    const FrameStats all = Stats(frameMs.begin(), frameMs.end());
    j["update_ms_mean"] = all.mean;
    j["update_ms_p99"] = all.p99;
    j["update_ms_max"] = all.max;
    j["frames_over_8ms"] = all.over8;
    // The late game: the last ten simulated minutes of a run of at least twenty.
    if (simSeconds >= 1200.0 && frames > 0) {
        const double perFrame = simSeconds / static_cast<double>(frames);
        // Ten minutes turned into a frame count by the mean step: 1800 seconds in 108000 frames
        // give about 36000. The cap keeps the start inside frameMs if it holds fewer entries.
        const auto late = std::min(frameMs.size(), static_cast<std::size_t>(600.0 / perFrame));
        const FrameStats tail = Stats(frameMs.end() - static_cast<std::ptrdiff_t>(late), frameMs.end());
        j["late_update_ms_mean"] = tail.mean;
        j["late_update_ms_p99"] = tail.p99;
        j["late_update_ms_max"] = tail.max;
    }
    const NavMeshSystem::RebuildStats& nav = NavMeshSystem::rebuildStats();
    j["navmesh"] = {{"background_rebuilds", nav.rebuilds},
                    {"worker_ms_max", nav.workerMsMax},
                    {"wait_ms_total", nav.waitMsTotal},
                    {"wait_ms_max", nav.waitMsMax}};
    j["peak_rss_mb"] = PeakRssMb();
    j["model_icons_ms"] = ModelIcons::drawMilliseconds();  // drawing goods' icons, once each
    return j;
}
