/*
 * Counts log lines, copies them to live captures and prints them when no capture is live. Write
 * does this in that order on one shared State, so console settings never affect counts or
 * captures. The State has no lock, so calls must not overlap between threads.
 */
#include "log/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace Log {
namespace {

struct State {
    std::vector<Capture*> captures;
    std::size_t warnings = 0;
    std::size_t errors = 0;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
    std::shared_ptr<spdlog::logger> logger;
};

State& St() {
    static State s;
    return s;
}

// Created at the first printed line and then kept, because spdlog throws when a logger name is
// registered twice.
spdlog::logger& Logger() {
    State& s = St();
    if (!s.logger) {
        s.logger = spdlog::stderr_color_mt("game");
        s.logger->set_pattern("[%l] %v");
    }
    return *s.logger;
}

}  // namespace

// Works in one pass; inserted arguments are not scanned again, so an argument holding "{0}" comes
// out unchanged. With arguments a and b, "{1}-{0}" gives "b-a" and "{2}" stays.
std::string FormatPlaceholders(std::string_view text, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            std::size_t j = i + 1;
            std::size_t index = 0;
            bool digits = false;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
                index = index * 10 + static_cast<std::size_t>(text[j] - '0');
                digits = true;
                ++j;
            }
            if (digits && j < text.size() && text[j] == '}' && index < args.size()) {
                out += args[index];
                i = j;
                continue;
            }
        }
        // A brace that opens no valid placeholder is copied alone and scanning resumes right after
        // it: "{{0}" with x gives "{x".
        out += text[i];
    }
    return out;
}

void Write(LogLevel level, std::string_view text) {
    State& s = St();
    if (level == LogLevel::Warning) ++s.warnings;
    if (level == LogLevel::Error) ++s.errors;
    for (Capture* c : s.captures) c->lines_.push_back({level, std::string(text)});
    // Captured lines belong to the test that asked for them; they are not echoed.
    if (!s.captures.empty() || !s.consoleEnabled || level < s.consoleLevel) return;
    // The text is passed as an argument, not as the format, so spdlog does not parse braces left
    // in it.
    switch (level) {
        case LogLevel::Info: Logger().info("{}", text); break;
        case LogLevel::Warning: Logger().warn("{}", text); break;
        case LogLevel::Error: Logger().error("{}", text); break;
    }
}

void SetConsoleLevel(LogLevel minimum) { St().consoleLevel = minimum; }
void SetConsoleEnabled(bool on) { St().consoleEnabled = on; }
std::size_t WarningCount() { return St().warnings; }
std::size_t ErrorCount() { return St().errors; }
void ResetCounts() {
    St().warnings = 0;
    St().errors = 0;
}

Capture::Capture() { St().captures.push_back(this); }
// Erases by address, so captures may end in any order; Write would otherwise use a dangling
// pointer.
Capture::~Capture() {
    auto& v = St().captures;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool Capture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
}

bool Capture::ContainsSubstring(std::string_view part) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

std::size_t Capture::Count(LogLevel level) const {
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace Log
