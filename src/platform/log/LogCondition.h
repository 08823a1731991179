#pragma once
// A condition that code meets again and again (every try, every frame) logged as one story
// instead of a line per meeting: the line is written once when the condition begins; while it
// lasts, the repeats are counted and summed up once a minute of game time; when it ends, the
// count is given once more.
//
//   static LogCondition noTrolley(LogLevel::Warning, "No available trolleys found in any TrollyArea.");
//   if (!trolley) noTrolley.Hit(); else noTrolley.Clear();
#include <cstdint>
#include <string>

#include "log/Log.h"

class LogCondition {
public:
    static constexpr double kSummaryInterval = 60.0;

    LogCondition(LogLevel level, std::string text) : level_(level), text_(std::move(text)) {}

    // The condition holds now.
    void Hit();
    // The condition does not hold (any more).
    void Clear();

    bool active() const { return active_; }
    std::uint64_t count() const { return count_; }

private:
    LogLevel level_;
    std::string text_;
    bool active_ = false;
    std::uint64_t count_ = 0;          // meetings since it began
    std::uint64_t sinceSummary_ = 0;   // meetings since the last line
    double began_ = 0;
    double lastLine_ = 0;
};
