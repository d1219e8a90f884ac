// SPDX-License-Identifier: Apache-2.0
#include "conversion/service_time.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace zur {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of the `count` digits at `at`, or -1 when one is no digit.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    // The bounds test comes first, so a short text yields -1 rather than a read past its end.
    if (at + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!isDigit(text[i])) {
            return -1;
        }
        // For example, "2026" accumulates 2, 20, 202, 2026.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Declared ahead because parseServiceTime, defined before it, calls it.
std::optional<ServiceTime> clockAndOffset(std::string_view text, std::int64_t dayNumber);

// Ten bytes alike, in two loads each rather than a call.
bool sameDate(const char* a, const char* b) {
    std::uint64_t a8;
    std::uint64_t b8;
    std::uint16_t a2;
    std::uint16_t b2;
    // memcpy reads unaligned bytes without undefined behaviour; both pointers must have ten
    // readable bytes, which the caller ensures.
    std::memcpy(&a8, a, 8);
    std::memcpy(&b8, b, 8);
    std::memcpy(&a2, a + 8, 2);
    std::memcpy(&b2, b + 8, 2);
    return ((a8 ^ b8) | static_cast<std::uint64_t>(a2 ^ b2)) == 0;
}

// As dayNumberOf(), from the month's first day where the month was met before.
std::optional<std::int64_t> cachedDayNumber(ServiceDayCache& cache, int year, int month, int day) {
    // For March 2026 the key is 202603 and the slot is (2026*12+3) % 64 = 59. Consecutive months
    // take consecutive slots, so 64 neighbouring months never displace each other; a clash
    // overwrites the slot.
    const std::int32_t key = year * 100 + month;
    ServiceDayCache::Month& entry =
        cache.months[static_cast<std::size_t>(year * 12 + month) % ServiceDayCache::kMonths];
    if (entry.key != key) {
        const auto first = dayNumberOf(year, static_cast<unsigned>(month), 1);
        // A month whose first day is refused is refused outright, and the slot keeps its old
        // contents.
        if (!first) {
            return std::nullopt; // no such year or month, whatever the day
        }
        // The month's last day gives its length, leap years included: February 2024 gives 29.
        const auto last = std::chrono::year_month_day_last(
            std::chrono::year{year},
            std::chrono::month_day_last{std::chrono::month{static_cast<unsigned>(month)}});
        entry.key = key;
        entry.days = static_cast<std::int32_t>(static_cast<unsigned>(last.day()));
        entry.first = *first;
    }
    // Day 0, or 31 in a 30-day month, is refused here even though its month is cached.
    if (day < 1 || day > entry.days) {
        return std::nullopt;
    }
    // Day 9 is eight days after the first's day number.
    return entry.first + (day - 1);
}

} // namespace

std::string_view trimmedServiceTime(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<ServiceTime> parseServiceTime(std::string_view text, ServiceDayCache* cache) {
    text = trimmedServiceTime(text);
    // The cached date was valid when stored, so ten equal bytes reuse its day number. The size
    // test keeps sameDate() from reading past a short text.
    if (cache != nullptr && cache->filled && text.size() >= 10 &&
        sameDate(cache->date, text.data())) {
        return clockAndOffset(text, cache->dayNumber);
    }
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    // The || short-circuits: text[4] and text[7] are read only when all three numbers parsed,
    // which proves the text has at least ten bytes.
    if (year < 0 || month < 0 || day < 0 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto dayNumber = cache != nullptr ? cachedDayNumber(*cache, year, month, day)
                                            : dayNumberOf(year, static_cast<unsigned>(month),
                                                          static_cast<unsigned>(day));
    if (!dayNumber) {
        return std::nullopt;
    }
    // The cache is written only after the date was accepted, so it never holds a refused date.
    if (cache != nullptr) {
        std::memcpy(cache->date, text.data(), 10);
        cache->dayNumber = *dayNumber;
        cache->filled = true;
    }
    return clockAndOffset(text, *dayNumber);
}

namespace {

unsigned digitAt(std::string_view text, std::size_t at) {
    // A byte below '0' wraps to a large unsigned value and ':' gives 10, so one "< 10" test
    // refuses any non-digit.
    return static_cast<unsigned>(static_cast<unsigned char>(text[at])) - '0';
}

// "hh:mm:ss", a fraction or none, and "+hh:mm" or "-hh:mm" after the date and its T or blank,
// as the services write nearly every time: read at fixed places with no test of the length
// between them. Anything else, or any part out of its range, is left to the general reading
// (which refuses those parts alike).
bool fixedClockAndOffset(std::string_view text, ServiceTime& time) {
    // 25 is the length of "2026-03-09 07:05:00+00:00", the shortest fixed form; it makes indexes
    // 11 to 19 readable without further tests.
    if (text.size() < 25 || text[13] != ':' || text[16] != ':' ||
        (text[10] != ' ' && text[10] != 'T')) {
        return false;
    }
    const unsigned h1 = digitAt(text, 11);
    const unsigned h0 = digitAt(text, 12);
    const unsigned m1 = digitAt(text, 14);
    const unsigned m0 = digitAt(text, 15);
    const unsigned s1 = digitAt(text, 17);
    const unsigned s0 = digitAt(text, 18);
    // The & joins all six tests without short-circuiting.
    if (!((h1 < 10) & (h0 < 10) & (m1 < 10) & (m0 < 10) & (s1 < 10) & (s0 < 10))) {
        return false;
    }
    std::size_t at = 19;
    std::int32_t nanosecond = 0;
    // ".5" reads 5 from one digit, and kScale[1] scales it to 500000000.
    if (text[at] == '.') {
        // Digits past the ninth are below a nanosecond: passed over.
        constexpr std::int32_t kScale[10] = {1000000000, 100000000, 10000000, 1000000, 100000,
                                             10000,      1000,      100,      10,      1};
        std::size_t digits = 0;
        for (++at; at < text.size() && isDigit(text[at]); ++at, ++digits) {
            if (digits < 9) {
                nanosecond = nanosecond * 10 + (text[at] - '0');
            }
        }
        if (digits == 0) {
            return false;
        }
        nanosecond *= kScale[std::min<std::size_t>(digits, 9)];
    }
    // The size test comes first, so text[at] and text[at + 3] are read only when the offset fills
    // exactly the last six bytes.
    if (text.size() != at + 6 || (text[at] != '+' && text[at] != '-') || text[at + 3] != ':') {
        return false;
    }
    const unsigned oh1 = digitAt(text, at + 1);
    const unsigned oh0 = digitAt(text, at + 2);
    const unsigned om1 = digitAt(text, at + 4);
    const unsigned om0 = digitAt(text, at + 5);
    if (!((oh1 < 10) & (oh0 < 10) & (om1 < 10) & (om0 < 10))) {
        return false;
    }
    const unsigned hour = h1 * 10 + h0;
    const unsigned minute = m1 * 10 + m0;
    const unsigned offsetHours = oh1 * 10 + oh0;
    const unsigned offsetMinutes = om1 * 10 + om0;
    // Seconds are range-checked though secondOfDay drops them.
    if (hour > 23 || minute > 59 || s1 * 10 + s0 > 59 || offsetHours > 23 || offsetMinutes > 59) {
        return false;
    }
    // time is written only on success, so a false return leaves it as clockAndOffset set it.
    time.hasClock = true;
    time.hasOffset = true;
    // 07:05 gives (7*60+5)*60 = 25500.
    time.clock.secondOfDay = static_cast<std::int32_t>((hour * 60 + minute) * 60);
    time.nanosecond = nanosecond;
    // "-05:00" gives -18000.
    time.offsetSeconds = static_cast<std::int32_t>((offsetHours * 60 + offsetMinutes) * 60) *
                         (text[at] == '-' ? -1 : 1);
    return true;
}

// The rest of a time whose date, the first ten bytes of `text`, is day `dayNumber`.
std::optional<ServiceTime> clockAndOffset(std::string_view text, std::int64_t dayNumber) {
    ServiceTime time;
    // Midnight of the day, which a date alone keeps.
    time.clock = DateTime{dayNumber, 0};
    if (fixedClockAndOffset(text, time)) {
        return time;
    }
    // A date alone: hasClock stays false.
    if (text.size() == 10) {
        return time;
    }
    if (text[10] != 'T' && text[10] != ' ') {
        return std::nullopt;
    }
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    // Both digitsAt calls passing proves the size is at least 16, so reading text[13] is in range.
    if (hour < 0 || minute < 0 || text.size() < 16 || text[13] != ':' || hour > 23 || minute > 59) {
        return std::nullopt;
    }
    time.hasClock = true;
    time.clock.secondOfDay = (hour * 60 + minute) * 60;
    std::size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        const int second = digitsAt(text, at + 1, 2);
        if (second < 0 || second > 59) {
            return std::nullopt;
        }
        at += 3;
        if (at < text.size() && text[at] == '.') {
            const std::size_t first = ++at;
            // The first fraction digit counts 100000000: ".25" gives 200000000 + 50000000. After
            // nine digits the scale is 0, so further digits add nothing.
            std::int32_t scale = 100000000;
            while (at < text.size() && isDigit(text[at])) {
                time.nanosecond += (text[at] - '0') * scale;
                scale /= 10;
                ++at;
            }
            if (at == first) {
                return std::nullopt;
            }
        }
    }
    if (at == text.size()) {
        return time;
    }
    // "Z" marks an offset of zero; offsetSeconds stays 0.
    if (text[at] == 'Z' && at + 1 == text.size()) {
        time.hasOffset = true;
        return time;
    }
    // The offset must end the text exactly, as "+hh:mm".
    if ((text[at] != '+' && text[at] != '-') || text.size() != at + 6 || text[at + 3] != ':') {
        return std::nullopt;
    }
    const int offsetHours = digitsAt(text, at + 1, 2);
    const int offsetMinutes = digitsAt(text, at + 4, 2);
    if (offsetHours < 0 || offsetMinutes < 0 || offsetHours > 23 || offsetMinutes > 59) {
        return std::nullopt;
    }
    time.hasOffset = true;
    time.offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60 * (text[at] == '-' ? -1 : 1);
    return time;
}

} // namespace

RunError serviceTimeRefused(std::int64_t line, std::string_view text) {
    // The refused text is put in the message through quoteForMessage().
    return typeMismatch(line, "reading time " + quoteForMessage(text) +
                                  " is not of the form YYYY-MM-DD[ hh:mm[:ss][±hh:mm]]");
}

} // namespace zur
