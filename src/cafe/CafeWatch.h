#pragma once
// The cafe's places for the run's watchdog (core/WatchReport.h): the machines a chef
// reserves, the counters and stocks chefs and waiters stand at, the chairs guests are led to
// and waiters serve, and the staff's waiting places, each with the active staff or guest that
// holds it.
namespace WatchReport {
class Sink;
}

namespace CafeWatch {
void Report(WatchReport::Sink& sink);
}
