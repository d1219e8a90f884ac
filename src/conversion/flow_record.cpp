// SPDX-License-Identifier: Apache-2.0
#include "conversion/flow_record.h"

#include "runtime/byte_scan.h"
#include "runtime/number_text.h"

#include <bit>
#include <cstring>
#include <string>

namespace zur {

namespace {

// The classic layout's field count, the flow being the sixth field. parseClassic looks for at most
// this many TABs, so a line may stop at the sixth field or carry more fields after it.
constexpr int kFieldsNeeded = 6;

// The view runs from `from` up to but not including `to`, so `to` must not come before `from`.
std::string_view between(const char* from, const char* to) {
    return std::string_view(from, static_cast<std::size_t>(to - from));
}

// The count passed is the TABs found plus one. For example, a line with three TABs is reported as
// 4 fields where at least 6 are needed.
RunError fewerThanNeeded(std::int64_t lineNumber, int count, int needed) {
    return zur::tooFewFields(lineNumber, static_cast<std::size_t>(count),
                             "at least " + std::to_string(needed) + " are needed");
}

// A flow with no digit at all is a reading the gauge could not take: the archive writes a
// qualifier such as "Ice", "Eqp" or "***", or nothing. Digits that make no number are damage.
bool hasNoFlow(std::string_view flow) {
    for (const char c : flow) {
        if (c >= '0' && c <= '9') {
            return false;
        }
    }
    return true;
}

// Every refused flow is a type mismatch quoting the trimmed text. Only one with no digit is marked
// ReadingWithoutFlow, which tells "Ice" or an empty flow apart from damage such as "1.2.3".
RunError flowRefused(std::int64_t lineNumber, const FlowRecord& record) {
    const std::string_view flow = trimBlanks(record.flowText);
    RunError failure =
        typeMismatch(lineNumber, "flow value " + quoteForMessage(flow) + " is not a number");
    if (hasNoFlow(flow)) {
        failure.cause = ErrorCause::ReadingWithoutFlow;
    }
    return failure;
}

// On the common path, where readFlowValue takes the flow, an empty Status comes back and no
// message is built. Only a refused flow reaches flowRefused.
[[gnu::always_inline]] inline Status parseFlow(std::int64_t lineNumber, FlowRecord& record) {
    if (readFlowValue(record)) {
        return {};
    }
    return flowRefused(lineNumber, record);
}

// Gives an empty view when `from` is past the end, and substr clips `count`. For example, the
// 9-character field "202401011" cuts to year "2024", month "01", day "01", hour "1" and an empty
// minute.
std::string_view cut(std::string_view text, std::size_t from, std::size_t count) {
    return from >= text.size() ? std::string_view() : text.substr(from, count);
}

// Twelve decimal digits, checked eight and four at a time: a byte that is no digit sets its
// top bit after subtracting '0' or after adding the distance from 9 to 0x80.
bool allDigits(const char* p) {
    // Reads 12 bytes from `p`, so the caller must check the length first. Worked bytes: '9'
    // becomes 9, and 9 + 0x76 = 0x7F keeps the top bit clear. ':' becomes 10, and 10 + 0x76 = 0x80
    // sets it. '/' wraps to 0xFF.
    std::uint64_t high;
    std::uint32_t low;
    std::memcpy(&high, p, 8);
    std::memcpy(&low, p + 8, 4);
    const std::uint64_t h = high - 0x3030303030303030ULL;
    const std::uint32_t l = low - 0x30303030U;
    return ((h | (h + 0x7676767676767676ULL)) & 0x8080808080808080ULL) == 0 &&
           ((l | (l + 0x76767676U)) & 0x80808080U) == 0;
}

// Every byte of the word a decimal digit, as allDigits checks them.
bool digitWord(std::uint64_t word) {
    const std::uint64_t w = word - 0x3030303030303030ULL;
    return ((w | (w + 0x7676767676767676ULL)) & 0x8080808080808080ULL) == 0;
}

// "YYYY-MM-DD hh:mm" (or a T for the blank), the form nearly every reading of the named layout
// has: what hasNamedTimeShape answers for 16 bytes, from two word loads. The separators are
// checked in place, then set to '0' so that one test checks the twelve digits.
bool hasUsualNamedTimeShape(const char* t) {
    // The byte positions built below assume little-endian loads, so other hosts take the general
    // shape test.
    if constexpr (std::endian::native != std::endian::little) {
        return hasNamedTimeShape(std::string_view(t, 16));
    }
    // at(byte, c) places c where the loaded word holds the text's byte at t + byte.
    constexpr auto at = [](int byte, unsigned char c) { return std::uint64_t{c} << (8 * byte); };
    // In "YYYY-MM-" the dashes are bytes 4 and 7. In "DD hh:mm" byte 2 is the blank or T and byte
    // 5 is the colon.
    constexpr std::uint64_t kDateMarks = at(4, 0xff) | at(7, 0xff);  // YYYY-MM-
    constexpr std::uint64_t kClockMarks = at(2, 0xff) | at(5, 0xff); // DD hh:mm
    std::uint64_t date;
    std::uint64_t clock;
    std::memcpy(&date, t, 8);
    std::memcpy(&clock, t + 8, 8);
    // Byte 10 of the whole text, which may be ' ' or 'T'.
    const std::uint64_t gap = clock & at(2, 0xff);
    if ((date & kDateMarks) != (at(4, '-') | at(7, '-')) || (clock & at(5, 0xff)) != at(5, ':') ||
        (gap != at(2, ' ') && gap != at(2, 'T'))) {
        return false;
    }
    // The separator positions take '0' so digitWord tests only the digits. For example,
    // "2024-05-17 08:30" is checked as the words "20240050" and "17008030".
    constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
    return digitWord((date & ~kDateMarks) | (kZeros & kDateMarks)) &&
           digitWord((clock & ~kClockMarks) | (kZeros & kClockMarks));
}

// Does no checking: callers have already found a digit at `i`.
unsigned digitAt(std::string_view text, std::size_t i) {
    return static_cast<unsigned>(text[i] - '0');
}

// The general reading of a reading time: the hour and minute as whole numbers, then the whole
// date and time as a date text. Any field 2 goes through here when the fixed form does not fit.
Status parseReadingTime(std::string_view field, std::int64_t lineNumber, FlowRecord& record) {
    // Reads one of hour or minute as a whole number within 0..highest. The message names the part
    // and the whole field, e.g. hour "25" of reading time "202401012530".
    const auto part = [&](const char* name, std::string_view text, std::int32_t highest,
                          std::int32_t& value) -> Status {
        const auto number = parseWholeNumber(text);
        const std::string what = std::string(name) + " " + quoteForMessage(text) +
                                 " of reading time " + quoteForMessage(field);
        if (!number) {
            return typeMismatch(lineNumber, what + " is not a number");
        }
        if (*number < 0 || *number > highest) {
            return typeMismatch(lineNumber, what + " is not a valid " + name);
        }
        value = *number;
        return {};
    };
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    if (Status done = part("hour", record.hour, 23, hour); !done) {
        return done;
    }
    if (Status done = part("minute", record.minute, 59, minute); !done) {
        return done;
    }
    record.minuteOfDay = hour * 60 + minute;
    // Rebuilds "MM/DD/YYYY hh:mm:00" from the parts exactly as cut, so parseDateTime judges the
    // date the line gives.
    std::string dateText;
    dateText.append(record.month).append("/").append(record.day).append("/");
    dateText.append(record.year).append(" ").append(record.hour).append(":");
    dateText.append(record.minute).append(":00");
    const auto timestamp = parseDateTime(dateText);
    if (!timestamp) {
        return typeMismatch(lineNumber,
                            "reading time " + quoteForMessage(field) + " is not a valid date");
    }
    record.timestamp = *timestamp;
    return {};
}

} // namespace

// The out-of-line form of the same check parseFlow makes. Callers use it to learn why a flow was
// refused after readFlowValue answered false.
Status readFlowText(std::int64_t lineNumber, FlowRecord& record) {
    return parseFlow(lineNumber, record);
}

// Returns false without building an error, so parseClassicTime can fall back to the general
// reading, which makes the message. For example, "202403150845" gives hour 8 and minute 45, so
// minuteOfDay is 525 and the timestamp's second of day is 31500.
bool FlowRecordParser::parseFixedReadingTime(std::string_view field, FlowRecord& record) {
    // Twelve digits YYYYMMDDhhmm, the form every archive writes: read by position, and the day
    // number taken from the cache while the eight bytes of the date stay the same.
    if (field.size() < 12 || !allDigits(field.data())) {
        return false;
    }
    // The digits are already checked, so each value is 0..99 and only the range test remains.
    const unsigned hour = digitAt(field, 8) * 10 + digitAt(field, 9);
    const unsigned minute = digitAt(field, 10) * 10 + digitAt(field, 11);
    if (hour > 23 || minute > 59) {
        return false;
    }
    // The first eight bytes, YYYYMMDD, are the cache key. Eight digit bytes never make the word 0,
    // so the first line always works out its day.
    std::uint64_t dateBytes;
    std::memcpy(&dateBytes, field.data(), 8);
    const char* t = field.data();
    if (!cachedDay(dateBytes, t, t + 4, t + 6)) {
        return false;
    }
    record.minuteOfDay = static_cast<std::int32_t>(hour * 60 + minute);
    record.timestamp = DateTime{cachedDayNumber_, record.minuteOfDay * 60};
    return true;
}

// The parts are cut before either reading, so they are set whichever path reads the time, as views
// of the line. A field shorter than 12 characters is cut with cut(), giving short or empty parts.
// Characters past the twelfth are ignored by both paths.
inline Status FlowRecordParser::parseClassicTime(std::string_view time, std::int64_t lineNumber,
                                                 FlowRecord& record) {
    if (time.size() >= 12) {
        const char* t = time.data();
        record.year = std::string_view(t, 4);
        record.month = std::string_view(t + 4, 2);
        record.day = std::string_view(t + 6, 2);
        record.hour = std::string_view(t + 8, 2);
        record.minute = std::string_view(t + 10, 2);
    } else {
        record.year = cut(time, 0, 4);
        record.month = cut(time, 4, 2);
        record.day = cut(time, 6, 2);
        record.hour = cut(time, 8, 2);
        record.minute = cut(time, 10, 2);
    }
    // The fixed form is tried first. On any refusal (a non-digit, hour over 23, minute over 59, a
    // day dayNumberOf refuses), parseReadingTime reads the parts again and makes the error.
    if (parseFixedReadingTime(time, record)) {
        return {};
    }
    return parseReadingTime(time, lineNumber, record);
}

// Only the 16-character form takes the two-word check; other lengths go to hasNamedTimeShape. A
// field shorter than 16 is a date alone, so its hour and minute parts are empty and it is read as
// midnight. Seconds are read only from a 19-character field; they are range-checked but do not
// enter the timestamp.
Status FlowRecordParser::parseNamedTime(std::string_view time, std::int64_t lineNumber,
                                        FlowRecord& record) {
    if (time.size() == 16 ? !hasUsualNamedTimeShape(time.data()) : !hasNamedTimeShape(time)) {
        return typeMismatch(lineNumber, "reading time " + quoteForMessage(time) +
                                            " is not of the form YYYY-MM-DD hh:mm");
    }
    const char* t = time.data();
    record.year = std::string_view(t, 4);
    record.month = std::string_view(t + 5, 2);
    record.day = std::string_view(t + 8, 2);
    const bool hasClock = time.size() >= 16;
    record.hour = hasClock ? std::string_view(t + 11, 2) : std::string_view();
    record.minute = hasClock ? std::string_view(t + 14, 2) : std::string_view();
    const unsigned hour = hasClock ? digitAt(time, 11) * 10 + digitAt(time, 12) : 0;
    const unsigned minute = hasClock ? digitAt(time, 14) * 10 + digitAt(time, 15) : 0;
    const unsigned second = time.size() == 19 ? digitAt(time, 17) * 10 + digitAt(time, 18) : 0;
    // The date's eight digits as one word: its last eight bytes with the century's two digits
    // in place of the dashes, which the shape fixed.
    char key[8];
    // The key is a fixed rearrangement of the date's eight digits, so each date has its own key.
    // For example, "2024-05-17" becomes "24-05-17", then "24205017".
    std::memcpy(key, t + 2, 8);
    key[2] = t[0];
    key[5] = t[1];
    std::uint64_t dateBytes;
    std::memcpy(&dateBytes, key, 8);
    // cachedDay reads the date's digits at t, t + 5 and t + 8, the named layout's positions.
    if (hour > 23 || minute > 59 || second > 59 || !cachedDay(dateBytes, t, t + 5, t + 8)) {
        return typeMismatch(lineNumber, "reading time " + quoteForMessage(time) +
                                            " is not a valid date and time");
    }
    record.minuteOfDay = static_cast<std::int32_t>(hour * 60 + minute);
    record.timestamp = DateTime{cachedDayNumber_, record.minuteOfDay * 60};
    return {};
}

// The year, month and day are built from their digit characters. When dayNumberOf gives no day,
// the cache stays as it was and false is returned. Otherwise the key and day number are replaced
// together, so a later equal key reuses this number.
bool FlowRecordParser::cacheDay(std::uint64_t dateBytes, const char* year, const char* month,
                                const char* day) {
    const auto digit = [](const char* at) { return static_cast<unsigned>(*at - '0'); };
    const auto dayNumber =
        dayNumberOf(static_cast<int>(digit(year) * 1000 + digit(year + 1) * 100 +
                                     digit(year + 2) * 10 + digit(year + 3)),
                    digit(month) * 10 + digit(month + 1), digit(day) * 10 + digit(day + 1));
    if (!dayNumber) {
        return false;
    }
    cachedDateBytes_ = dateBytes;
    cachedDayNumber_ = *dayNumber;
    return true;
}

// Sizing tabs_ from fieldsNeeded lets parseGeneral find TABs with no per-line allocation.
// classicDefault_ chooses parse's path once for every line.
FlowRecordParser::FlowRecordParser(SourceLayout layout, ShownTimes times)
    : layout_(std::move(layout)), classicDefault_(layout_.isClassicDefault()),
      tabs_(static_cast<std::size_t>(layout_.fieldsNeeded())), times_(times) {}

// The zone lookup and its shift are redone only when the zone text differs from the last one.
// cachedZoneText_ is an owned copy because zoneText is a view of a line that will not last. Worked
// example: 12:00 in a zone whose offset is -18000 gives an instant of 17:00 on the same day.
Status FlowRecordParser::applyZone(std::string_view zoneText, std::int64_t lineNumber,
                                   FlowRecord& record) {
    if (!haveZone_ || !sameBytes(zoneText, cachedZoneText_)) {
        const auto zone = timeZoneOf(zoneText);
        if (!zone) {
            return typeMismatch(lineNumber, "time zone " + quoteForMessage(zoneText) +
                                                " is not one of the zones this program knows");
        }
        haveZone_ = true;
        cachedZoneText_.assign(zoneText);
        cachedZone_ = *zone;
        cachedShift_ = shownShift(*zone, times_);
    }
    // The instant comes from the time as written, before any shift, so the shown time never
    // changes gaps.
    record.instant = record.timestamp.seconds() - cachedZone_.offsetSeconds;
    if (cachedShift_ != 0) {
        showShifted(record, cachedShift_);
    }
    return {};
}

// Carries the second of day into a day number. For example, second 3600 with a shift of -7200
// gives -3600, so 82800 on the previous day, i.e. 23:00. The parts become views of shownDate_ and
// shownClock_, which the next shifted line rewrites.
void FlowRecordParser::showShifted(FlowRecord& record, std::int32_t shift) {
    // A fixed offset far from the reading's zone (UTC+23:00 on an HST reading) moves it by
    // more than a day.
    std::int32_t second = record.timestamp.secondOfDay + shift;
    std::int64_t day = record.timestamp.dayNumber;
    while (second < 0) {
        second += 86400;
        --day;
    }
    while (second >= 86400) {
        second -= 86400;
        ++day;
    }
    record.timestamp = DateTime{day, second};
    record.minuteOfDay = second / 60;
    // shownDayNumber_ starts at INT64_MIN, so the first shifted reading always writes the date
    // text.
    if (day != shownDayNumber_) {
        shownDayNumber_ = day;
        const CivilDate date = civilDateOf(day);
        // Writes the last `digits` decimal digits of value from right to left, padded with zeros:
        // 7 with 2 digits gives "07".
        const auto put = [](char* at, unsigned value, int digits) {
            for (int i = digits - 1; i >= 0; --i, value /= 10) {
                at[i] = static_cast<char>('0' + value % 10);
            }
        };
        put(shownDate_, static_cast<unsigned>(date.year), 4);
        put(shownDate_ + 4, date.month, 2);
        put(shownDate_ + 6, date.day, 2);
    }
    const auto hour = static_cast<unsigned>(record.minuteOfDay / 60);
    const auto minute = static_cast<unsigned>(record.minuteOfDay % 60);
    shownClock_[0] = static_cast<char>('0' + hour / 10);
    shownClock_[1] = static_cast<char>('0' + hour % 10);
    shownClock_[2] = static_cast<char>('0' + minute / 10);
    shownClock_[3] = static_cast<char>('0' + minute % 10);
    record.year = std::string_view(shownDate_, 4);
    record.month = std::string_view(shownDate_ + 4, 2);
    record.day = std::string_view(shownDate_ + 6, 2);
    record.hour = std::string_view(shownClock_, 2);
    record.minute = std::string_view(shownClock_ + 2, 2);
}

// Needs at least five TABs, six fields. Field 2 is the time and field 6 the flow; fields 3 to 5
// are not read.
Status FlowRecordParser::parseClassic(std::string_view line, std::int64_t lineNumber,
                                      FlowRecord& record) {
    const char* tabs[kFieldsNeeded];
    const int found = findTabs(line.data(), line.data() + line.size(), tabs, kFieldsNeeded);
    if (found < kFieldsNeeded - 1) {
        return fewerThanNeeded(lineNumber, found + 1, kFieldsNeeded);
    }
    // With a sixth TAB the flow stops there; otherwise it runs to the end of the line.
    const char* const end =
        found == kFieldsNeeded ? tabs[kFieldsNeeded - 1] : line.data() + line.size();
    record.station = between(line.data(), tabs[0]);
    if (Status done = parseClassicTime(between(tabs[0] + 1, tabs[1]), lineNumber, record); !done) {
        return done;
    }
    // The classic layout has no zone, so the instant is the written time's seconds.
    record.instant = record.timestamp.seconds();
    record.parameter = layout_.parameterCode;
    record.flowText = between(tabs[4] + 1, end);
    return parseFlow(lineNumber, record);
}

Status FlowRecordParser::parseGeneral(std::string_view line, std::int64_t lineNumber,
                                      FlowRecord& record) {
    // found may be wanted - 1, in which case the last field runs to the end of the line.
    const int wanted = static_cast<int>(tabs_.size());
    const char* const lineEnd = line.data() + line.size();
    const int found = findTabs(line.data(), lineEnd, tabs_.data(), wanted);
    if (found < wanted - 1) {
        return fewerThanNeeded(lineNumber, found + 1, wanted);
    }
    // Field i runs from just after TAB i-1 (or from the line's start) to TAB i (or to the line's
    // end past the last TAB found).
    const auto field = [&](int i) {
        return between(i == 0 ? line.data() : tabs_[i - 1] + 1, i < found ? tabs_[i] : lineEnd);
    };
    record.station = field(layout_.stationField);
    const std::string_view time = field(layout_.timeField);
    Status done = layout_.time == SourceLayout::Time::Named
                      ? parseNamedTime(time, lineNumber, record)
                      : parseClassicTime(time, lineNumber, record);
    if (!done) {
        return done;
    }
    // With zones, the instant is taken less the zone's offset and the shown time may shift.
    // Without zones, the instant is the time as written.
    if (layout_.hasZones()) {
        if (Status done = applyZone(field(layout_.zoneField), lineNumber, record); !done) {
            return done;
        }
    } else {
        record.instant = record.timestamp.seconds();
    }
    record.parameter = layout_.parameterCode;
    record.flowText = field(layout_.flowField);
    return parseFlow(lineNumber, record);
}

} // namespace zur
