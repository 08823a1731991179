/*
 * Hit opens a story or counts a repeat and Clear closes it, both timed by the game clock;
 * summaries are written from within Hit, so none appears while the condition is not met.
 */
#include "log/LogCondition.h"

#include <cmath>

#include "time/Time.h"

void LogCondition::Hit() {
    const double now = Time::time();
    // Without the clock test, a restarted clock would hold back summaries until it caught up.
    if (!active_ || now < began_) {
        // A new story (or the clock went back: a new run).
        active_ = true;
        count_ = 1;
        sinceSummary_ = 0;
        began_ = lastLine_ = now;
        Log::Write(level_, text_);
        return;
    }
    ++count_;
    ++sinceSummary_;
    if (now - lastLine_ >= kSummaryInterval) {
        Log::Write(level_, text_ + " (still, " + std::to_string(sinceSummary_) + " more times in the last " +
                               std::to_string(static_cast<long long>(std::lround(now - lastLine_))) + " s)");
        sinceSummary_ = 0;
        lastLine_ = now;
    }
}

void LogCondition::Clear() {
    if (!active_) return;
    active_ = false;
    // A single meeting was fully told by its opening line.
    if (count_ > 1)
        Log::Info(text_ + " Over after {0} times in {1} s.", count_,
                  static_cast<long long>(std::lround(Time::time() - began_)));
}
