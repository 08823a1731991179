/*
 * Converts numbers and booleans to and from text. The numeric parsers share one template, which
 * trims blanks, reads with std::from_chars and insists on using up the whole text, so a caller
 * gets a complete value or nullopt.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

template <class T>
std::optional<T> Parse(std::string_view s) {
    s = Trim(s);
    // std::from_chars takes a leading '-' but not a '+', so "+5" would fail without this step.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A pointer short of the end means trailing characters: "12abc" stops after 12 and is refused
    // as a whole.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

template <class T>
std::string Shortest(T v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}
}  // namespace

std::string NumberText::Format(float v) { return Shortest(v); }
std::string NumberText::Format(double v) { return Shortest(v); }
std::string NumberText::Format(int v) { return std::to_string(v); }
std::optional<float> NumberText::ParseFloat(std::string_view s) { return Parse<float>(s); }
std::optional<double> NumberText::ParseDouble(std::string_view s) { return Parse<double>(s); }
std::optional<int> NumberText::ParseInt(std::string_view s) { return Parse<int>(s); }

std::optional<bool> NumberText::ParseBool(std::string_view s) {
    s = Trim(s);
    auto eq = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
        return true;
    };
    if (eq(s, "true")) return true;
    if (eq(s, "false")) return false;
    return std::nullopt;
}

int NumberText::SaturateToInt(double v) {
    // NaN compares false with both bounds below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(v)) return 0;
    // The bounds are tested before the cast because converting a double outside the int range is
    // undefined behaviour. 3e9 returns the int maximum here.
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
