// SPDX-License-Identifier: Apache-2.0
#pragma once
// The time zones a reading's zone column may name.
//
// The archive writes a zone abbreviation beside every reading of a station that keeps
// daylight-saving time; the table below is every one it writes. A reading's instant is its
// time less its zone's offset, so gaps across a change of zone are elapsed time.

#include "conversion/shown_times.h" // how a reading's time is shown, in its zone or another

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

/// The zone of that name, case ignored (no blanks around it).
std::optional<TimeZone> timeZoneNamed(std::string_view name);

/// The zone of a zone column's text: blanks around it are ignored, and so is case.
std::optional<TimeZone> timeZoneOf(std::string_view text);

} // namespace zur
