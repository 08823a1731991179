#include "core/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <limits>

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

#if defined(__EMSCRIPTEN__)
// The web toolchain's C++ library has no floating-point from_chars/to_chars yet: the same
// rules (plain decimal text, shortest text that reads back to the value) on the C library.
// Its locale is always "C".
std::errc ParseChars(const char* first, const char* last, int& v) {
    auto [p, ec] = std::from_chars(first, last, v);
    return ec == std::errc() && p != last ? std::errc::invalid_argument : ec;
}

template <class T>
std::errc ParseChars(const char* first, const char* last, T& v) {
    const std::string text(first, last);
    // Decimal digits, a point, an exponent, or "inf"/"infinity"/"nan": no hexadecimal, no space.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-infatyINFATY") != std::string::npos)
        return std::errc::invalid_argument;
    errno = 0;
    char* end = nullptr;
    const T parsed = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text.c_str(), &end))
                                              : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end != text.c_str() + text.size()) return std::errc::invalid_argument;
    if (errno == ERANGE && std::isinf(parsed)) return std::errc::result_out_of_range;
    v = parsed;
    return std::errc();
}

template <class T>
std::string Shortest(T v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    for (int precision = 1; precision <= std::numeric_limits<T>::max_digits10; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        if (static_cast<T>(std::strtod(buf, nullptr)) == v) break;
    }
    return buf;
}
#else
template <class T>
std::errc ParseChars(const char* first, const char* last, T& v) {
    auto [p, ec] = std::from_chars(first, last, v);
    return ec == std::errc() && p != last ? std::errc::invalid_argument : ec;
}

template <class T>
std::string Shortest(T v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}
#endif

template <class T>
std::optional<T> Parse(std::string_view s) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    T v{};
    if (s.empty() || ParseChars(s.data(), s.data() + s.size(), v) != std::errc()) return std::nullopt;
    return v;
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
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

#if defined(__EMSCRIPTEN__)
std::to_chars_result NumberText::ToChars(char* first, char* last, double v, std::chars_format format, int precision) {
    const char* spec = format == std::chars_format::fixed        ? "%.*f"
                       : format == std::chars_format::scientific ? "%.*e"
                                                                 : "%.*g";
    const int n = std::snprintf(first, static_cast<std::size_t>(last - first), spec, precision, v);
    if (n < 0 || n >= last - first) return {last, std::errc::value_too_large};
    return {first + n, std::errc()};
}

std::from_chars_result NumberText::FromChars(const char* first, const char* last, double& v) {
    double parsed = 0;
    const std::errc ec = ParseChars(first, last, parsed);
    if (ec == std::errc::invalid_argument) return {first, ec};
    if (ec == std::errc()) v = parsed;
    return {last, ec};
}
#else
std::to_chars_result NumberText::ToChars(char* first, char* last, double v, std::chars_format format, int precision) {
    return std::to_chars(first, last, v, format, precision);
}

std::from_chars_result NumberText::FromChars(const char* first, const char* last, double& v) {
    return std::from_chars(first, last, v);
}
#endif
