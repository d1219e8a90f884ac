// SPDX-License-Identifier: Apache-2.0
#pragma once
// Reading times of the archive's newer services (CSV and GeoJSON): a date alone, or a date and
// a clock with an optional UTC offset, as "2026-03-09 07:05:00+00:00" or "2026-03-09T07:05Z".

#include "runtime/date_text.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zur {

struct ServiceTime {
    DateTime clock;                 // the date and clock as written; a date alone is midnight
    bool hasClock = false;          // false for a date alone (a daily value)
    bool hasOffset = false;         // a date alone never has one
    std::int32_t offsetSeconds = 0; // east of UTC
    std::int32_t nanosecond = 0;    // the fraction of its second, for comparing alone

    /// Seconds: the clock less its offset (the clock itself without one).
    std::int64_t instant() const { return clock.seconds() - offsetSeconds; }
};

/// The last date read and its day number: consecutive readings nearly always share a date, and
/// working out a day number is the costly part of a time. Readings out of time order share a
/// month often, if not a date: the months met are kept too, a few dozen of them.
struct ServiceDayCache {
    struct Month {
        std::int32_t key = -1;  // year * 100 + month
        std::int32_t days = 0;  // in that month
        std::int64_t first = 0; // the day number of its first day
    };
    static constexpr std::size_t kMonths = 64;

    char date[10] = {};
    std::int64_t dayNumber = 0;
    bool filled = false;
    Month months[kMonths];
};

/// Reads `text` (blanks around it ignored): YYYY-MM-DD, or that date, "T" or a blank, hh:mm,
/// optionally :ss and then a fraction (a fraction needs seconds), and optionally Z, +hh:mm or
/// -hh:mm. Seconds and fraction never move the clock: 07:05:30 is 07:05. A date or clock that
/// does not exist, or an offset of 24 hours or more, is no time.
std::optional<ServiceTime> parseServiceTime(std::string_view text,
                                            ServiceDayCache* cache = nullptr);

/// `text` without the blanks (spaces, TABs) that may stand around a time.
std::string_view trimmedServiceTime(std::string_view text);

/// Error 13 for a reading time of no such form, naming `line`.
RunError serviceTimeRefused(std::int64_t line, std::string_view text);

} // namespace zur
