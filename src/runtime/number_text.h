#pragma once
// Numbers as text, fixed to one convention on every machine: "." is the decimal separator,
// no thousands separators, and nothing depends on the user's locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zur {

/// Reads an optional sign, digits with an optional fraction, and an optional exponent; the
/// whole text must be read. Empty text, blanks, "inf", "nan", hex and values beyond the range
/// of a double are not numbers.
std::optional<double> parseNumber(std::string_view text);

/// A number read as parseNumber reads it, then rounded to the nearest whole number (the even
/// one on a tie); nullopt when it is no number or lies outside the 32-bit range.
std::optional<std::int32_t> parseWholeNumber(std::string_view text);

/// The general number text: at most 15 significant digits, trailing zeros dropped, no leading
/// blank; plain notation for 1e-5 <= |x| < 1e15, otherwise E notation such as "1.5E-07".
std::string formatNumber(double value);

/// Leading and trailing blanks removed; only the space character counts as a blank.
std::string_view trimBlanks(std::string_view text);

} // namespace zur
