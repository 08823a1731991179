/*
 * Keeps one shared list of reporters, each under its own token, and runs them in order against the
 * sink given to Collect.
 */
#include "core/WatchReport.h"

#include <utility>
#include <vector>

namespace WatchReport {
namespace {
struct Entry {
    EventToken token;
    Reporter reporter;
};
std::vector<Entry>& Reporters() {
    static std::vector<Entry> list;
    return list;
}
EventToken next = 0;
}  // namespace

EventToken Add(Reporter reporter) {
    // Counting up before use makes the first token 1, so 0 is not given to the first reporter.
    Reporters().push_back({++next, std::move(reporter)});
    return next;
}

void Remove(EventToken token) {
    std::erase_if(Reporters(), [token](const Entry& e) { return e.token == token; });
}

void Collect(Sink& sink) {
    // A copy: a reporter may add or remove reporters.
    const std::vector<Entry> list = Reporters();
    // A reporter removed during this loop is still called in it; one added is first called at the
    // next Collect.
    for (const Entry& e : list)
        if (e.reporter) e.reporter(sink);
}

}  // namespace WatchReport
