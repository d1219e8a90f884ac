// SPDX-License-Identifier: Apache-2.0
#pragma once
// Date-times as this system keeps them: days counted from 30 Dec 1899, the time of day as the
// fraction, and their texts in US-English form on every machine.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zur {

struct CivilDate {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
};

/// A date-time held exactly: whole days from 30 Dec 1899 and the second of that day. Gaps between
/// readings are taken from this, never from the day-doubles, whose last bits differ by date.
struct DateTime {
    std::int64_t dayNumber = 0;
    std::int32_t secondOfDay = 0;

    std::int64_t seconds() const { return dayNumber * 86400 + secondOfDay; }
};

inline constexpr int kMinYear = 100;
inline constexpr int kMaxYear = 9999;

/// The day number of a calendar date, or nullopt when the date does not exist or its year lies
/// outside 100-9999.
std::optional<std::int64_t> dayNumberOf(int year, unsigned month, unsigned day);
CivilDate civilDateOf(std::int64_t dayNumber);

/// Reads "month/day/year hour:minute:second", optionally followed by " AM" or " PM", or a date
/// alone: month and day of one or two digits, a four-digit year, time parts of one or two digits.
std::optional<DateTime> parseDateTime(std::string_view text);

/// The pattern "MM/DD/YYYY HH:MM" on the 24-hour clock.
std::string formatSkipTime(DateTime dateTime);

// The pieces of the default text, written straight into an output buffer on the per-record path.
inline constexpr std::size_t kShortDateMax = 10;
inline constexpr std::size_t kLongTimeMax = 11;
/// "M/D/YYYY"; returns the number of bytes written.
std::size_t writeShortDate(char* out, CivilDate date);
/// "h:mm:ss AM"; returns the number of bytes written.
std::size_t writeLongTime(char* out, std::int32_t secondOfDay);

} // namespace zur
