// SPDX-License-Identifier: Apache-2.0
#include "conversion/shown_times.h"

#include "conversion/time_zone.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace zur {

namespace {

constexpr std::int32_t kSecondsPerMinute = 60;
constexpr std::int32_t kSecondsPerHour = 3600;

// Only ASCII letters change; other bytes are kept.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// Two digits from `text` at `at`, at most `highest`.
std::optional<int> twoDigits(std::string_view text, std::size_t at, int highest) {
    // Reads text[at] and text[at + 1] unchecked; the caller must ensure both exist.
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    if (!digit(at) || !digit(at + 1)) {
        return std::nullopt;
    }
    const int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return value <= highest ? std::optional<int>(value) : std::nullopt;
}

// "utc+hh:mm" or "utc-hh:mm", already in lower case.
std::optional<std::int32_t> utcOffsetOf(std::string_view lower) {
    constexpr std::string_view kLead = "utc";
    // Exactly nine bytes, as "utc+05:30"; checking the size first makes indexes 3 to 8 in range
    // for the reads below.
    if (lower.size() != kLead.size() + 6 || !lower.starts_with(kLead) || lower[6] != ':') {
        return std::nullopt;
    }
    const char sign = lower[3];
    const auto hours = twoDigits(lower, 4, 23);
    const auto minutes = twoDigits(lower, 7, 59);
    if ((sign != '+' && sign != '-') || !hours || !minutes) {
        return std::nullopt;
    }
    // "utc-05:30" gives -(5*3600 + 30*60) = -19800.
    const std::int32_t seconds = *hours * kSecondsPerHour + *minutes * kSecondsPerMinute;
    return sign == '-' ? -seconds : seconds;
}

struct ChoiceTable {
    // Reserving room for every zone keeps push_back from reallocating, which would move the
    // strings and leave the labels in choices pointing at old storage.
    std::vector<std::string> texts; // the zones' words and labels, which the choices view
    std::vector<ShownTimesChoice> choices;

    ChoiceTable() {
        const auto zones = knownTimeZones();
        texts.reserve(zones.size());
        choices = {{ShownTimes::AsGiven, "as-given", "Times as written"},
                   {ShownTimes::Standard, "standard", "Standard time"},
                   {ShownTimes::Utc, "utc", "UTC"}};
        for (const TimeZone& zone : zones) {
            // UTC and its other names are the third choice already; a daylight name is read from
            // the console's word alone, the window offering each standard zone once.
            if (zone.offsetSeconds != zone.standardSeconds || zone.offsetSeconds == 0) {
                continue;
            }
            const ShownTimes times = ShownTimes::fixed(zone.offsetSeconds, zone.name);
            texts.push_back(shownTimesDescription(times));
            choices.push_back({times, zone.name, texts.back()});
        }
    }
};

} // namespace

// A zone at -14400 with standard -18000 shifts by -3600 for Standard, +14400 for Utc, and for
// Fixed at -18000 by -3600.
std::int32_t shownShift(const TimeZone& zone, ShownTimes times) {
    switch (times.kind()) {
    case ShownTimes::Kind::Standard:
        return zone.standardSeconds - zone.offsetSeconds;
    case ShownTimes::Kind::Utc:
        return -zone.offsetSeconds;
    case ShownTimes::Kind::Fixed:
        return times.offsetSeconds() - zone.offsetSeconds;
    case ShownTimes::Kind::AsGiven:
        break;
    }
    return 0;
}

// Standard cannot be answered from an offset alone, so it yields no value; AsGiven shifts by 0.
std::optional<std::int32_t> shownShiftAtOffset(std::int32_t offsetSeconds, ShownTimes times) {
    switch (times.kind()) {
    case ShownTimes::Kind::Standard:
        return std::nullopt;
    case ShownTimes::Kind::Utc:
        return -offsetSeconds;
    case ShownTimes::Kind::Fixed:
        return times.offsetSeconds() - offsetSeconds;
    case ShownTimes::Kind::AsGiven:
        break;
    }
    return 0;
}

std::string utcOffsetText(std::int32_t offsetSeconds) {
    // -19800 seconds is 330 minutes, i.e. 5 hours 30, giving "UTC-05:30"; zero gives "UTC+00:00".
    // The hours are written as two digits.
    const std::int32_t size = std::abs(offsetSeconds) / kSecondsPerMinute;
    const int hours = size / 60;
    const int minutes = size % 60;
    std::string text = offsetSeconds < 0 ? "UTC-" : "UTC+";
    text += static_cast<char>('0' + hours / 10);
    text += static_cast<char>('0' + hours % 10);
    text += ':';
    text += static_cast<char>('0' + minutes / 10);
    text += static_cast<char>('0' + minutes % 10);
    return text;
}

std::string shownTimesDescription(ShownTimes times) {
    switch (times.kind()) {
    case ShownTimes::Kind::Standard:
        return "standard time";
    case ShownTimes::Kind::Utc:
        return "UTC";
    case ShownTimes::Kind::Fixed:
        return times.zoneName().empty() ? utcOffsetText(times.offsetSeconds())
                                        : std::string(times.zoneName()) + " (" +
                                              utcOffsetText(times.offsetSeconds()) + ")";
    case ShownTimes::Kind::AsGiven:
        break;
    }
    // AsGiven is described by an empty text.
    return {};
}

std::string shownTimesWord(ShownTimes times) {
    // Fixed choices are built from their own offset or name; the others are found in the choice
    // list by equality.
    if (times.kind() == ShownTimes::Kind::Fixed) {
        return times.zoneName().empty() ? utcOffsetText(times.offsetSeconds())
                                        : std::string(times.zoneName());
    }
    for (const ShownTimesChoice& choice : shownTimesChoices()) {
        if (choice.times == times) {
            return std::string(choice.word);
        }
    }
    return {};
}

std::optional<ShownTimes> shownTimesOfWord(std::string_view word) {
    const std::string lower = lowerCase(word);
    for (const ShownTimesChoice& choice : shownTimesChoices()) {
        // The three plain words are matched in lower case first; zone names are tried next, then a
        // UTC offset.
        if (choice.times.kind() != ShownTimes::Kind::Fixed && lower == choice.word) {
            return choice.times;
        }
    }
    // The word goes to timeZoneNamed() as given, not lower-cased.
    if (const auto zone = timeZoneNamed(word)) {
        return ShownTimes::fixed(zone->offsetSeconds, zone->name);
    }
    if (const auto offset = utcOffsetOf(lower)) {
        return ShownTimes::fixed(*offset);
    }
    return std::nullopt;
}

std::span<const ShownTimesChoice> shownTimesChoices() {
    // Built once on first call; the returned span and its views stay valid for the rest of the
    // program.
    static const ChoiceTable table;
    return table.choices;
}

} // namespace zur
