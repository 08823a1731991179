#pragma once
// Game log: info, warning and error lines with fixed texts. Placeholders "{0}", "{1}", ...
// are replaced by the arguments in order. Lines go to stderr through spdlog and, when a
// capture is active (tests), into an in-memory list that can be inspected.
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {

// Replaces "{0}", "{1}", ... with the given values. Unknown placeholders stay as they are.
std::string FormatPlaceholders(std::string_view text, const std::vector<std::string>& args);

template <class T>
std::string ToText(const T& v) {
    if constexpr (std::is_convertible_v<T, std::string_view>) {
        return std::string(std::string_view(v));
    } else {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s << v;
        return s.str();
    }
}

void Write(LogLevel level, std::string_view text);

template <class... A>
void Info(std::string_view text, const A&... args) {
    Write(LogLevel::Info, sizeof...(A) ? FormatPlaceholders(text, {ToText(args)...}) : std::string(text));
}
template <class... A>
void Warning(std::string_view text, const A&... args) {
    Write(LogLevel::Warning, sizeof...(A) ? FormatPlaceholders(text, {ToText(args)...}) : std::string(text));
}
template <class... A>
void Error(std::string_view text, const A&... args) {
    Write(LogLevel::Error, sizeof...(A) ? FormatPlaceholders(text, {ToText(args)...}) : std::string(text));
}

// Lowest level echoed to stderr (captured lines are kept whatever the level).
void SetConsoleLevel(LogLevel minimum);
// Silences the console entirely (headless simulation keeps counting lines).
void SetConsoleEnabled(bool on);

// Number of warning and error lines written since start (or since ResetCounts).
std::size_t WarningCount();
std::size_t ErrorCount();
void ResetCounts();

// Records every line written while it lives. Captures nest; each sees all lines. While a
// capture is active, lines are not echoed to the console.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(LogLevel level, std::string_view text) const;   // exact line match
    bool ContainsSubstring(std::string_view part) const;
    std::size_t Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend void Write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
};

}  // namespace Log
