// SPDX-License-Identifier: Apache-2.0
#pragma once
// Numbers as text, fixed to one convention on every machine: "." is the decimal separator,
// no thousands separators, and nothing depends on the user's locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zur {

/// A plain decimal held exactly: its digits as a signed whole number, and how many of them
/// stand after the point ("-12.25" is -1225 and 2).
struct ExactDecimal {
    std::int64_t digits = 0;
    int scale = 0;
};

/// A number read from text: the nearest double, and the exact decimal when the text is a plain
/// one — an optional sign, then digits with an optional fraction or a fraction alone, no
/// exponent, at most 18 digits.
struct NumberText {
    double value = 0;
    ExactDecimal exact;
    bool isExact = false;
};

/// Reads an optional sign, digits with an optional fraction, and an optional exponent; the
/// whole text must be read. Empty text, blanks, "inf", "nan", hex and values too large for a
/// double are not numbers; a value too small for one is 0.
std::optional<NumberText> readNumber(std::string_view text);
/// The same reading into `number`, for the per-reading path: false, with `number` unspecified,
/// where the text is no number. Filling the caller's fields in place, rather than handing a
/// whole NumberText back through memory, spares a stall on every reading; its usual case (a
/// plain decimal) is read in the caller's own code (below), so that the number stays in
/// registers.
inline bool readNumberInto(std::string_view text, NumberText& number);
inline std::optional<double> parseNumber(std::string_view text) {
    const auto number = readNumber(text);
    return number ? std::optional<double>(number->value) : std::nullopt;
}

/// Every power of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// readNumberInto's other cases: a plain decimal of 16 to 18 digits, whose exact decimal is
/// read, and every other text.
void readLongPlainDecimal(std::string_view text, NumberText& number);
bool readOtherNumber(std::string_view text, NumberText& number);

inline bool readNumberInto(std::string_view text, NumberText& number) {
    // Flows are short decimals such as "39.4". Up to 15 digits, their digits as a whole number
    // and the power of ten are both exact doubles, so one division is correctly rounded, the
    // same double from_chars would give, without its general machinery.
    constexpr std::ptrdiff_t kMaxExactDigits = 18; // any 18 digits fit a signed 64-bit number
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) {
        ++p;
    }
    // More than 19 digits wrap the whole number around; they are more than 18 and refused.
    std::uint64_t mantissa = 0;
    const char* const integerStart = p;
    unsigned digit = 0;
    for (; p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p) {
        mantissa = mantissa * 10 + digit;
    }
    std::ptrdiff_t digits = p - integerStart;
    std::ptrdiff_t fractionDigits = 0;
    if (p != end && *p == '.') {
        const char* const fractionStart = ++p;
        for (; p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p) {
            mantissa = mantissa * 10 + digit;
        }
        fractionDigits = p - fractionStart;
        digits += fractionDigits;
    }
    if (p != end || digits == 0 || digits > kMaxExactDigits) {
        return readOtherNumber(text, number);
    }
    const auto whole = static_cast<std::int64_t>(mantissa);
    number.exact.digits = negative ? -whole : whole;
    number.exact.scale = static_cast<int>(fractionDigits);
    number.isExact = true;
    if (digits <= 15) {
        const double value = static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits];
        number.value = negative ? -value : value;
    } else {
        readLongPlainDecimal(text, number);
    }
    return true;
}

double exactDistanceOnAnyScale(ExactDecimal a, ExactDecimal b);

/// The distance between two exact decimals, worked out exactly and then rounded to the nearest
/// double once: 41.1 after 41.0 is 0.1, where the difference of their doubles is not.
inline double exactDistance(ExactDecimal a, ExactDecimal b) {
    // Consecutive flows are nearly always written to the same decimals, and differ by less
    // than 2^53 units: then both the difference and the power of ten are exact doubles, and one
    // division rounds once. Two 18-digit numbers differ by less than 2^63.
    if (a.scale == b.scale) {
        const std::int64_t difference = a.digits - b.digits;
        const auto distance = static_cast<std::uint64_t>(difference < 0 ? -difference : difference);
        if (distance < (std::uint64_t{1} << 53)) {
            return static_cast<double>(distance) / kExactPowersOfTen[a.scale];
        }
    }
    return exactDistanceOnAnyScale(a, b);
}

/// A number read as parseNumber reads it, then rounded to the nearest whole number (the even
/// one on a tie); nullopt when it is no number or lies outside the 32-bit range.
std::optional<std::int32_t> parseWholeNumber(std::string_view text);

/// The general number text: at most 15 significant digits, trailing zeros dropped, no leading
/// blank; plain notation for 1e-5 <= |x| < 1e15, otherwise E notation such as "1.5E-07".
std::string formatNumber(double value);

/// Leading and trailing blanks removed; only the space character counts as a blank.
std::string_view trimSurroundingBlanks(std::string_view text);
inline std::string_view trimBlanks(std::string_view text) {
    if (!text.empty() && text.front() != ' ' && text.back() != ' ') {
        return text; // the usual case, decided without a call
    }
    return trimSurroundingBlanks(text);
}

} // namespace zur
