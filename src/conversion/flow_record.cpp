#include "conversion/flow_record.h"

#include <cstring>
#include <string>

#include "runtime/number_text.h"

namespace zur {

namespace {

constexpr int kFieldsNeeded = 6;

std::string_view cut(std::string_view text, std::size_t from, std::size_t count) {
    return from >= text.size() ? std::string_view() : text.substr(from, count);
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
    // number taken from the cache while the day stays the same.
    if (field.size() < 12) {
        return false;
    }
    for (std::size_t i = 0; i < 12; ++i) {
        if (field[i] < '0' || field[i] > '9') {
            return false;
        }
    }
    const unsigned hour = digitAt(field, 8) * 10 + digitAt(field, 9);
    const unsigned minute = digitAt(field, 10) * 10 + digitAt(field, 11);
    if (hour > 23 || minute > 59) {
        return false;
    }
    const unsigned year = digitAt(field, 0) * 1000 + digitAt(field, 1) * 100 +
                          digitAt(field, 2) * 10 + digitAt(field, 3);
    const unsigned month = digitAt(field, 4) * 10 + digitAt(field, 5);
    const unsigned day = digitAt(field, 6) * 10 + digitAt(field, 7);
    const std::uint32_t key = year * 10000 + month * 100 + day;
    if (key != cachedDateKey_) {
        const auto dayNumber = dayNumberOf(static_cast<int>(year), month, day);
        if (!dayNumber) {
            return false;
        }
        cachedDateKey_ = key;
        cachedDayNumber_ = *dayNumber;
    }
    record.minuteOfDay = static_cast<std::int32_t>(hour * 60 + minute);
    record.timestamp = DateTime{cachedDayNumber_, record.minuteOfDay * 60};
    return true;
}

std::optional<RunError> FlowRecordParser::parse(std::string_view line, std::int64_t lineNumber,
                                                FlowRecord& record) {
    std::string_view fields[kFieldsNeeded];
    const char* p = line.data();
    const char* const end = line.data() + line.size();
    int found = 0;
    for (; found < kFieldsNeeded - 1; ++found) {
        const auto* tab = static_cast<const char*>(std::memchr(p, '\t', end - p));
        if (tab == nullptr) {
            break;
        }
        fields[found] = std::string_view(p, static_cast<std::size_t>(tab - p));
        p = tab + 1;
    }
    if (found < kFieldsNeeded - 1) {
        const int count = found + 1;
        return subscriptOutOfRange(lineNumber,
                                   "not a data line: " + std::to_string(count) +
                                       (count == 1 ? " field" : " fields") +
                                       " where at least 6 are needed");
    }
    const auto* tab = static_cast<const char*>(std::memchr(p, '\t', end - p));
    fields[5] = std::string_view(p, static_cast<std::size_t>((tab ? tab : end) - p));

    const std::string_view time = fields[1];
    record.station = fields[0];
    record.year = cut(time, 0, 4);
    record.month = cut(time, 4, 2);
    record.day = cut(time, 6, 2);
    record.hour = cut(time, 8, 2);
    record.minute = cut(time, 10, 2);
    if (!parseFixedReadingTime(time, record)) {
        if (auto failure = parseReadingTime(time, lineNumber, record)) {
            return failure;
        }
    }

    record.flowText = fields[5];
    const std::string_view flow = trimBlanks(record.flowText);
    const auto value = parseNumber(flow);
    if (!value) {
        return typeMismatch(lineNumber,
                            "flow value " + quoteForMessage(flow) + " is not a number");
    }
    record.flowValue = *value;
    return std::nullopt;
}

} // namespace zur
