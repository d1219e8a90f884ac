// SPDX-License-Identifier: Apache-2.0
#include "conversion/output_files.h"

#include "runtime/date_text.h"

#include <cstring>

namespace zur {

namespace {

// Fields are a few bytes long: copy them with two overlapping fixed-size moves instead of a
// call into the library for each, in the row's own code (a call of its own for each field cost
// a row a tenth of its time).
[[gnu::always_inline]] inline char* put(char* out, std::string_view text) {
    const char* in = text.data();
    const std::size_t n = text.size();
    if (n >= 8 && n <= 16) {
        std::memcpy(out, in, 8);
        std::memcpy(out + n - 8, in + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(out, in, 4);
        std::memcpy(out + n - 4, in + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = in[i];
        }
    } else {
        std::memcpy(out, in, n);
    }
    return out + n;
}

// Texts that depend only on the minute of the day, made once: every reading falls on one of
// 1440 minutes. Each is padded to a fixed size so that it is copied with one fixed move.
struct MinuteText {
    char text[16];
    std::size_t length;
};

struct MinuteTexts {
    MinuteText clock[1440];  // " h:mm:ss AM", empty at midnight (the date stands alone)
    MinuteText number[1440]; // the minute as decimal digits
    MinuteTexts() {
        for (int minute = 0; minute < 1440; ++minute) {
            MinuteText& c = clock[minute];
            c = {};
            if (minute != 0) {
                c.text[0] = ' ';
                c.length = 1 + writeLongTime(c.text + 1, minute * 60);
            }
            MinuteText& n = number[minute];
            n = {};
            const std::string digits = std::to_string(minute);
            digits.copy(n.text, digits.size());
            n.length = digits.size();
        }
    }
};

const MinuteTexts kMinuteTexts; // made before main, so the per-record path meets no guard

char* putFixed(char* out, const MinuteText& text) {
    std::memcpy(out, text.text, sizeof text.text);
    return out + text.length;
}

} // namespace

std::string dateHeader(std::string_view lastStation) {
    std::string header = "# ";
    header.append(lastStation);
    header += "\r\n# \r\nDATE\tFLOW\r\n";
    return header;
}

std::string datePathFor(std::string_view outputPath) {
    return std::string(outputPath) + "Date.txt";
}

std::string outputNameFor(std::string_view sourceFileName) {
    return std::string(sourceFileName) + ".Out.txt";
}

bool appendVaskRow(OutputBuffer& out, const FlowRecord& record) {
    constexpr std::size_t kFixed = 1 + 2 + 5 + sizeof(MinuteText::text) + 2;
    char* p =
        out.reserve(kFixed + record.station.size() + record.parameter.size() + record.year.size() +
                    record.month.size() + record.day.size() + record.flowText.size());
    if (p == nullptr) {
        return false;
    }
    *p++ = 'U';
    p = put(p, record.station);
    *p++ = '.';
    p = put(p, record.parameter);
    *p++ = '\t';
    if (record.year.size() == 4 && record.month.size() == 2 && record.day.size() == 2) {
        // The usual reading time: all three at fixed places, TABs between.
        std::memcpy(p, record.year.data(), 4);
        p[4] = '\t';
        std::memcpy(p + 5, record.month.data(), 2);
        p[7] = '\t';
        std::memcpy(p + 8, record.day.data(), 2);
        p[10] = '\t';
        p += 11;
    } else {
        p = put(p, record.year);
        *p++ = '\t';
        p = put(p, record.month);
        *p++ = '\t';
        p = put(p, record.day);
        *p++ = '\t';
    }
    p = putFixed(p, kMinuteTexts.number[record.minuteOfDay]);
    *p++ = '\t';
    p = put(p, record.flowText);
    *p++ = '\r';
    *p++ = '\n';
    out.commit(p);
    return true;
}

bool DateRowWriter::append(const FlowRecord& record) {
    char* p = out_.reserve(sizeof cachedDate_ + sizeof(MinuteText::text) + 1 +
                           record.flowText.size() + 2);
    if (p == nullptr) {
        return false;
    }
    if (record.timestamp.dayNumber != cachedDayNumber_) {
        cachedDayNumber_ = record.timestamp.dayNumber;
        cachedDateLength_ = writeShortDate(cachedDate_, civilDateOf(cachedDayNumber_));
    }
    std::memcpy(p, cachedDate_, sizeof cachedDate_);
    p = putFixed(p + cachedDateLength_, kMinuteTexts.clock[record.minuteOfDay]);
    *p++ = '\t';
    p = put(p, record.flowText);
    *p++ = '\r';
    *p++ = '\n';
    out_.commit(p);
    return true;
}

} // namespace zur
