// SPDX-License-Identifier: Apache-2.0
#include "conversion/service_time.h"

#include <cstring>

namespace zur {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of the `count` digits at `at`, or -1 when one is no digit.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!isDigit(text[i])) {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<ServiceTime> clockAndOffset(std::string_view text, std::int64_t dayNumber);

} // namespace

std::optional<ServiceTime> parseServiceTime(std::string_view text, ServiceDayCache* cache) {
    text = trimmed(text);
    if (cache != nullptr && cache->filled && text.size() >= 10 &&
        std::memcmp(cache->date, text.data(), 10) == 0) {
        return clockAndOffset(text, cache->dayNumber);
    }
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto dayNumber =
        dayNumberOf(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    if (!dayNumber) {
        return std::nullopt;
    }
    if (cache != nullptr) {
        std::memcpy(cache->date, text.data(), 10);
        cache->dayNumber = *dayNumber;
        cache->filled = true;
    }
    return clockAndOffset(text, *dayNumber);
}

namespace {

// The rest of a time whose date, the first ten bytes of `text`, is day `dayNumber`.
std::optional<ServiceTime> clockAndOffset(std::string_view text, std::int64_t dayNumber) {
    ServiceTime time;
    time.clock = DateTime{dayNumber, 0};
    if (text.size() == 10) {
        return time;
    }
    if (text[10] != 'T' && text[10] != ' ') {
        return std::nullopt;
    }
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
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
    if (text[at] == 'Z' && at + 1 == text.size()) {
        time.hasOffset = true;
        return time;
    }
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
    return typeMismatch(line, "reading time " + quoteForMessage(text) +
                                  " is not of the form YYYY-MM-DD[ hh:mm[:ss][±hh:mm]]");
}

} // namespace zur
