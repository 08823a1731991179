/*
 * Keeps one atomic flag; its exchange lets a single caller log, even when threads race to
 * initialise.
 */
#include "util/Analytics.h"

#include "log/Log.h"

#include <atomic>

namespace Analytics {
namespace {
std::atomic<bool> initialized{false};
}

void Initialize() {
    if (initialized.exchange(true)) return;
    Log::Info("Analytics initialised.");
}

bool IsInitialized() { return initialized.load(); }

}  // namespace Analytics
