// SPDX-License-Identifier: Apache-2.0
#include "runtime/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace zur {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// from_chars accepts "inf", "nan" and "-" forms that our number text does not, and refuses a
// leading "+": check the grammar ourselves and let from_chars do the rounding.
bool hasNumberShape(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == n;
}

// The power of ten of a number text's first significant digit, roughly: enough to tell a value
// too small for a double from one too large.
long magnitudeOf(std::string_view text) {
    std::size_t i = (text.front() == '-' || text.front() == '+') ? 1 : 0;
    long magnitude = 0;
    bool significant = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        significant = significant || text[i] != '0';
        magnitude += significant ? 1 : 0;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            if (!significant) {
                significant = text[i] != '0';
                magnitude -= significant ? 0 : 1;
            }
        }
    }
    if (i < text.size()) { // the exponent, whose shape is already checked
        ++i;
        const bool negative = text[i] == '-';
        i += (text[i] == '-' || text[i] == '+') ? 1 : 0;
        long exponent = 0;
        for (; i < text.size() && exponent < 100000; ++i) {
            exponent = exponent * 10 + (text[i] - '0');
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

} // namespace

void readLongPlainDecimal(std::string_view text, NumberText& number) {
    std::from_chars(text.data() + (text.front() == '+' ? 1 : 0), text.data() + text.size(),
                    number.value);
}

bool readOtherNumber(std::string_view text, NumberText& number) {
    if (!hasNumberShape(text)) {
        return false;
    }
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    number = NumberText();
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number.value,
                                           std::chars_format::general);
    if (ec == std::errc::result_out_of_range && magnitudeOf(text) < 0) {
        number.value = text.front() == '-' ? -0.0 : 0.0; // underflow: nearer 0 than any double
        return true;
    }
    return ec == std::errc() && end == text.data() + text.size();
}

std::optional<NumberText> readNumber(std::string_view text) {
    NumberText number;
    if (!readNumberInto(text, number)) {
        return std::nullopt;
    }
    return number;
}

namespace {

#if defined(__SIZEOF_INT128__) && !defined(ZUR_PORTABLE_WIDE)
__extension__ using Wide = __int128; // GCC and Clang both have it
#else
// MSVC has no 128-bit integer: two 64-bit words in two's complement, with only what the
// distance below asks of one. Its divisions take a value that is not negative.
class Wide {
public:
    Wide(std::int64_t value = 0)
        : high_(value < 0 ? ~std::uint64_t{0} : 0), low_(static_cast<std::uint64_t>(value)) {}

    Wide& operator*=(std::uint32_t factor) {
        const std::uint64_t below = (low_ & 0xffffffffu) * factor;
        const std::uint64_t above = (low_ >> 32) * factor + (below >> 32);
        low_ = (above << 32) | (below & 0xffffffffu);
        high_ = high_ * factor + (above >> 32);
        return *this;
    }
    friend Wide operator-(Wide a, Wide b) {
        Wide d;
        d.low_ = a.low_ - b.low_;
        d.high_ = a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0);
        return d;
    }
    Wide operator-() const { return Wide(0) - *this; }
    friend bool operator<(Wide a, Wide b) {
        const auto aHigh = static_cast<std::int64_t>(a.high_);
        const auto bHigh = static_cast<std::int64_t>(b.high_);
        return aHigh != bHigh ? aHigh < bHigh : a.low_ < b.low_;
    }
    friend bool operator!=(Wide a, Wide b) { return a.high_ != b.high_ || a.low_ != b.low_; }
    explicit operator double() const {
        return static_cast<double>(static_cast<std::int64_t>(high_)) * 18446744073709551616.0 +
               static_cast<double>(low_);
    }
    Wide& operator/=(std::uint32_t divisor) {
        divide(divisor);
        return *this;
    }
    std::uint32_t operator%(std::uint32_t divisor) const { return Wide(*this).divide(divisor); }

private:
    // Long division by 32-bit digits, from the top; returns the remainder.
    std::uint32_t divide(std::uint32_t divisor) {
        std::uint64_t rest = 0;
        std::uint64_t* const words[] = {&high_, &low_};
        for (std::uint64_t* word : words) {
            std::uint64_t quotient = 0;
            for (int shift = 32; shift >= 0; shift -= 32) {
                rest = (rest << 32) | ((*word >> shift) & 0xffffffffu);
                quotient |= (rest / divisor) << shift;
                rest %= divisor;
            }
            *word = quotient;
        }
        return static_cast<std::uint32_t>(rest);
    }

    std::uint64_t high_;
    std::uint64_t low_;
};
#endif

} // namespace

double exactDistanceOnAnyScale(ExactDecimal a, ExactDecimal b) {
    // Both on the finer scale: at most 18 digits times at most 10^18 stays within 128 bits.
    const int scale = a.scale > b.scale ? a.scale : b.scale;
    const auto scaled = [scale](ExactDecimal d) {
        Wide value = d.digits;
        for (int s = d.scale; s < scale; ++s) {
            value *= 10;
        }
        return value;
    };
    Wide distance = scaled(a) - scaled(b);
    distance = distance < 0 ? -distance : distance;
    if (distance < Wide(std::int64_t{1} << 53)) {
        return static_cast<double>(distance) / kExactPowersOfTen[scale]; // both exact: one rounding
    }
    // Rare (more than 15 digits of difference): let from_chars round the exact text.
    std::string digits;
    for (Wide rest = distance; rest != 0; rest /= 10) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
    }
    digits += "e-" + std::to_string(scale);
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    const auto number = parseNumber(text);
    if (!number) {
        return std::nullopt;
    }
    // nearbyint rounds to even on a tie under the default rounding mode, which nothing changes.
    const double rounded = std::nearbyint(*number);
    if (rounded < -2147483648.0 || rounded > 2147483647.0) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rounded);
}

std::string formatNumber(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    if (value == 0) {
        return "0"; // negative zero included
    }
    // Round once, to 15 significant digits; the exponent of the rounded value decides the form.
    char scientific[40];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific, value,
                                      std::chars_format::scientific, 14);
    std::string_view text(scientific, static_cast<std::size_t>(result.ptr - scientific));
    const bool negative = text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    const std::size_t ePos = text.find('e');
    const int exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());
    std::string digits;
    for (char c : text.substr(0, ePos)) {
        if (c != '.') {
            digits += c;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    std::string out = negative ? "-" : "";
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= integerDigits) {
                out += digits;
                out.append(integerDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, integerDigits);
                out += '.';
                out += digits.substr(integerDigits);
            }
        }
        return out;
    }
    out += digits.front();
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    out += exponentText;
    return out;
}

std::string_view trimSurroundingBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace zur
