#pragma once
// The summary of one run: printed at the end of a headless run and written by --report.
// Game subsystems add their own figures through providers.
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "util/Event.h"

namespace RunReport {
using Provider = std::function<void(nlohmann::json&)>;
using ProviderToken = EventToken;
ProviderToken AddProvider(Provider p);
void RemoveProvider(ProviderToken token);
void ClearProviders();
// Engine figures (frames, times, log counts, memory, simulated minutes per wall-clock
// second) plus every provider's, in the order they were added.
nlohmann::json Build(double simSeconds, std::uint64_t frames, double wallSeconds,
                     const std::vector<double>& frameMs);
double PeakRssMb();
}  // namespace RunReport
