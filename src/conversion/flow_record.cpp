#include "conversion/flow_record.h"

#include "runtime/byte_scan.h"
#include "runtime/number_text.h"

#include <cstring>
#include <string>

namespace zur {

namespace {

constexpr int kFieldsNeeded = 6;

std::string_view cut(std::string_view text, std::size_t from, std::size_t count) {
    return from >= text.size() ? std::string_view() : text.substr(from, count);
}

// Twelve decimal digits, checked eight and four at a time: a byte that is no digit sets its
// top bit after subtracting '0' or after adding the distance from 9 to 0x80.
bool allDigits(const char* p) {
    std::uint64_t high;
    std::uint32_t low;
    std::memcpy(&high, p, 8);
    std::memcpy(&low, p + 8, 4);
    const std::uint64_t h = high - 0x3030303030303030ULL;
    const std::uint32_t l = low - 0x30303030U;
    return ((h | (h + 0x7676767676767676ULL)) & 0x8080808080808080ULL) == 0 &&
           ((l | (l + 0x76767676U)) & 0x80808080U) == 0;
}

unsigned digitAt(std::string_view text, std::size_t i) {
    return static_cast<unsigned>(text[i] - '0');
}

// The general reading of a reading time: the hour and minute as whole numbers, then the whole
// date and time as a date text. Any field 2 goes through here when the fixed form does not fit.
std::optional<RunError> parseReadingTime(std::string_view field, std::int64_t lineNumber,
                                         FlowRecord& record) {
    const auto hour = parseWholeNumber(record.hour);
    if (!hour) {
        return typeMismatch(lineNumber, "hour " + quoteForMessage(record.hour) +
                                            " of reading time " + quoteForMessage(field) +
                                            " is not a number");
    }
    const auto minute = parseWholeNumber(record.minute);
    if (!minute) {
        return typeMismatch(lineNumber, "minute " + quoteForMessage(record.minute) +
                                            " of reading time " + quoteForMessage(field) +
                                            " is not a number");
    }
    record.minuteOfDay = *hour * 60 + *minute;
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
    return std::nullopt;
}

} // namespace

bool FlowRecordParser::parseFixedReadingTime(std::string_view field, FlowRecord& record) {
    // Twelve digits YYYYMMDDhhmm, the form every archive writes: read by position, and the day
    // number taken from the cache while the eight bytes of the date stay the same.
    if (field.size() < 12 || !allDigits(field.data())) {
        return false;
    }
    const unsigned hour = digitAt(field, 8) * 10 + digitAt(field, 9);
    const unsigned minute = digitAt(field, 10) * 10 + digitAt(field, 11);
    if (hour > 23 || minute > 59) {
        return false;
    }
    std::uint64_t dateBytes;
    std::memcpy(&dateBytes, field.data(), 8);
    if (dateBytes != cachedDateBytes_) {
        const unsigned year = digitAt(field, 0) * 1000 + digitAt(field, 1) * 100 +
                              digitAt(field, 2) * 10 + digitAt(field, 3);
        const unsigned month = digitAt(field, 4) * 10 + digitAt(field, 5);
        const unsigned day = digitAt(field, 6) * 10 + digitAt(field, 7);
        const auto dayNumber = dayNumberOf(static_cast<int>(year), month, day);
        if (!dayNumber) {
            return false;
        }
        cachedDateBytes_ = dateBytes;
        cachedDayNumber_ = *dayNumber;
    }
    record.minuteOfDay = static_cast<std::int32_t>(hour * 60 + minute);
    record.timestamp = DateTime{cachedDayNumber_, record.minuteOfDay * 60};
    return true;
}

std::optional<RunError> FlowRecordParser::parse(std::string_view line, std::int64_t lineNumber,
                                                FlowRecord& record) {
    const char* tabs[kFieldsNeeded];
    const int found = findTabs(line.data(), line.data() + line.size(), tabs, kFieldsNeeded);
    if (found < kFieldsNeeded - 1) {
        const int count = found + 1;
        return subscriptOutOfRange(lineNumber, "not a data line: " + std::to_string(count) +
                                                   (count == 1 ? " field" : " fields") +
                                                   " where at least 6 are needed");
    }
    const char* const end =
        found == kFieldsNeeded ? tabs[kFieldsNeeded - 1] : line.data() + line.size();
    const auto between = [](const char* from, const char* to) {
        return std::string_view(from, static_cast<std::size_t>(to - from));
    };
    const std::string_view fields[kFieldsNeeded] = {
        between(line.data(), tabs[0]), between(tabs[0] + 1, tabs[1]), between(tabs[1] + 1, tabs[2]),
        between(tabs[2] + 1, tabs[3]), between(tabs[3] + 1, tabs[4]), between(tabs[4] + 1, end)};

    const std::string_view time = fields[1];
    record.station = fields[0];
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
    if (!parseFixedReadingTime(time, record)) {
        if (auto failure = parseReadingTime(time, lineNumber, record)) {
            return failure;
        }
    }

    record.flowText = fields[5];
    const std::string_view flow = trimBlanks(record.flowText);
    const auto value = parseNumber(flow);
    if (!value) {
        return typeMismatch(lineNumber, "flow value " + quoteForMessage(flow) + " is not a number");
    }
    record.flowValue = *value;
    return std::nullopt;
}

} // namespace zur
