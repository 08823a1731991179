#pragma once
// Number text in one fixed format: "." as the decimal separator whatever the machine's
// locale, and the shortest text that reads back to the same value.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace NumberText {
std::string Format(float v);
std::string Format(double v);
std::string Format(int v);
std::optional<float> ParseFloat(std::string_view s);
std::optional<double> ParseDouble(std::string_view s);
std::optional<int> ParseInt(std::string_view s);  // fails outside the 32-bit range
std::optional<bool> ParseBool(std::string_view s);  // "true"/"false", any letter case
// Converts to a 32-bit integer, saturating at the ends of the range (NaN gives 0).
int SaturateToInt(double v);
// std::to_chars with a format and precision, and std::from_chars, for doubles; also where
// the C++ library has no floating-point versions yet (the web build's).
std::to_chars_result ToChars(char* first, char* last, double v, std::chars_format format, int precision);
std::from_chars_result FromChars(const char* first, const char* last, double& v);
}  // namespace NumberText
