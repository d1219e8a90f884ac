#pragma once
// The time zones a reading's zone column may name, and how a reading's time is shown.
//
// The archive writes a zone abbreviation beside every reading of a station that keeps
// daylight-saving time; the table below is every one it writes. A reading's instant is its
// time less its zone's offset, so gaps across a change of zone are elapsed time.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zur {

struct TimeZone {
    std::string_view name;
    std::int32_t offsetSeconds = 0;   // east of UTC
    std::int32_t standardSeconds = 0; // the offset of the zone's standard time
};

/// Every zone known, in the order docs/sources.md lists them.
std::span<const TimeZone> knownTimeZones();

/// The zone of a zone column's text: blanks around it are ignored, and so is case.
std::optional<TimeZone> timeZoneOf(std::string_view text);

/// How the outputs and figures show a reading's time.
enum class ShownTimes {
    AsGiven,  // exactly as written
    Standard, // in its zone's standard time
    Utc,
};

/// "as-given", "standard", "utc": the words of the console program's --times.
std::string_view shownTimesWord(ShownTimes times);
std::optional<ShownTimes> shownTimesOfWord(std::string_view word);

/// Seconds to add to a written time to show it as `times` asks.
inline std::int32_t shownShift(const TimeZone& zone, ShownTimes times) {
    switch (times) {
    case ShownTimes::Standard:
        return zone.standardSeconds - zone.offsetSeconds;
    case ShownTimes::Utc:
        return -zone.offsetSeconds;
    case ShownTimes::AsGiven:
        break;
    }
    return 0;
}

} // namespace zur
