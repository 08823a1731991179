#include "app/RunReport.h"

#include <sys/resource.h>

#include <algorithm>
#include <numeric>

#include "log/Log.h"
#include "render/ModelIcons.h"

namespace {
Event<nlohmann::json&>& Providers() {
    static Event<nlohmann::json&> providers;
    return providers;
}
}  // namespace

RunReport::ProviderToken RunReport::AddProvider(Provider p) { return Providers().Add(std::move(p)); }
void RunReport::RemoveProvider(ProviderToken token) { Providers().Remove(token); }
void RunReport::ClearProviders() { Providers().RemoveAll(); }

double RunReport::PeakRssMb() {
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
    Providers()(j);  // raised on a copy: a provider may add or remove providers
    j["warnings"] = Log::WarningCount();
    j["errors"] = Log::ErrorCount();
    double mean = 0, p99 = 0;
    if (!frameMs.empty()) {
        mean = std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / static_cast<double>(frameMs.size());
        std::vector<double> sorted = frameMs;
        std::size_t k = std::min(sorted.size() - 1, static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size())));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k), sorted.end());
        p99 = sorted[k];
    }
    j["update_ms_mean"] = mean;
    j["update_ms_p99"] = p99;
    j["peak_rss_mb"] = PeakRssMb();
    j["model_icons_ms"] = ModelIcons::drawMilliseconds();  // drawing goods' icons, once each
    return j;
}
