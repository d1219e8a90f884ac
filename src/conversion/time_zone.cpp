// SPDX-License-Identifier: Apache-2.0
#include "conversion/time_zone.h"

#include "runtime/number_text.h"

namespace zur {

namespace {

// Turns a zone column's text into one of a fixed table of zone abbreviations. Each entry carries
// its offset east of UTC and its standard-time offset, both in seconds. Lookup scans the table in
// order and compares names with ASCII case folded. timeZoneOf trims blanks before looking up, and
// knownTimeZones hands out the table itself.
constexpr std::int32_t hours(double h) {
    // The cast truncates toward zero; each entry here is a whole or half hour, so hours(-3.5)
    // gives exactly -12600.
    return static_cast<std::int32_t>(h * 3600);
}

// A daylight zone keeps its standard zone's offset beside its own: EDT is -4 h, with -5 h as its
// standard offset.
constexpr TimeZone kZones[] = {
    {"UTC", 0, 0},
    {"GMT", 0, 0},
    {"Z", 0, 0},
    {"NST", hours(-3.5), hours(-3.5)},
    {"NDT", hours(-2.5), hours(-3.5)},
    {"AST", hours(-4), hours(-4)},
    {"ADT", hours(-3), hours(-4)},
    {"EST", hours(-5), hours(-5)},
    {"EDT", hours(-4), hours(-5)},
    {"CST", hours(-6), hours(-6)},
    {"CDT", hours(-5), hours(-6)},
    {"MST", hours(-7), hours(-7)},
    {"MDT", hours(-6), hours(-7)},
    {"PST", hours(-8), hours(-8)},
    {"PDT", hours(-7), hours(-8)},
    {"AKST", hours(-9), hours(-9)},
    {"AKDT", hours(-8), hours(-9)},
    {"HST", hours(-10), hours(-10)},
    {"HDT", hours(-9), hours(-10)},
    {"SST", hours(-11), hours(-11)},
    {"ChST", hours(10), hours(10)},
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only the letters A to Z are folded, so "ChST" matches "CHST" and "chst"; any other byte
        // must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::span<const TimeZone> knownTimeZones() {
    return kZones;
}

std::optional<TimeZone> timeZoneNamed(std::string_view name) {
    for (const TimeZone& zone : kZones) {
        if (sameIgnoringCase(name, zone.name)) {
            return zone;
        }
    }
    // An empty name, or one not in the table, yields no zone.
    return std::nullopt;
}

std::optional<TimeZone> timeZoneOf(std::string_view text) {
    return timeZoneNamed(trimBlanks(text));
}

} // namespace zur
