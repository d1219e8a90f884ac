// SPDX-License-Identifier: Apache-2.0
#include "conversion/output_files.h"

#include "runtime/date_text.h"

#include <algorithm>
#include <cstdint>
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

namespace {

// In the callers' own code: a row is written where its record's fields were just read.
[[gnu::always_inline]] inline char* writeVaskRow(char* p, const FlowRecord& record) {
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
    return p;
}

static_assert(26 == 1 + 2 + 5 + sizeof(MinuteText::text) + 2, "vaskRowRoom's fixed part");

// Room for one more row of at most `room` bytes, the row's bytes kept; growing a block costs a
// copy, so it grows to twice what it needs.
[[gnu::always_inline]] inline char* rowRoom(RowsAhead::Rows& rows, std::size_t room) {
    if (rows.capacity - rows.size < room) {
        const std::size_t capacity = 2 * (rows.size + room);
        std::unique_ptr<char[]> bytes(new char[capacity]); // not zeroed: only rows are read
        std::memcpy(bytes.get(), rows.bytes.get(), rows.size);
        rows.bytes = std::move(bytes);
        rows.capacity = capacity;
    }
    return rows.bytes.get() + rows.size;
}

[[gnu::always_inline]] inline void rowWritten(RowsAhead::Rows& rows, const char* end,
                                              std::size_t room) {
    const char* const begin = rows.bytes.get() + rows.size;
    const auto size = static_cast<std::size_t>(end - begin);
    const auto slack = static_cast<std::uint8_t>(room - size);
    rows.size += size;
    rows.ends.push_back(static_cast<std::uint32_t>(rows.size));
    rows.slack.push_back(slack);
    rows.mostSlack = slack > rows.mostSlack ? slack : rows.mostSlack;
}

void clearRows(RowsAhead::Rows& rows) {
    rows.size = 0;
    rows.ends.clear();
    rows.slack.clear();
    rows.mostSlack = 0;
}

// How far from `at` (before `end`) the rows go into the output's block as it stands: the first
// row that would have it handed on stops them.
std::size_t rowsThatFit(const OutputBuffer& out, const RowsAhead::Rows& rows, std::size_t at,
                        std::size_t end) {
    const std::size_t room = out.room();
    const std::size_t base = at == 0 ? 0 : rows.ends[at - 1];
    const std::uint32_t* const ends = rows.ends.data();
    std::size_t fit = at;
    if (room + base >= rows.mostSlack) {
        // Up to here every row fits whatever its slack: found without looking at each.
        const auto surely = static_cast<std::uint32_t>(
            std::min<std::size_t>(room + base - rows.mostSlack, UINT32_MAX));
        fit = static_cast<std::size_t>(std::upper_bound(ends + at, ends + end, surely) - ends);
    }
    while (fit < end && ends[fit] - base + rows.slack[fit] <= room) {
        ++fit;
    }
    return fit;
}

void appendRows(OutputBuffer& out, const RowsAhead::Rows& rows, std::size_t from, std::size_t to) {
    const std::string_view text = rows.text(from, to);
    char* const p = out.reserve(text.size()); // within the room left: hands nothing on
    std::memcpy(p, text.data(), text.size());
    out.commit(p + text.size());
}

// As writing the row in the ordinary way does: reserved whole, so that the block is handed on
// where it would be.
bool appendRow(OutputBuffer& out, const RowsAhead::Rows& rows, std::size_t at) {
    const std::string_view text = rows.text(at, at + 1);
    char* const p = out.reserve(text.size() + rows.slack[at]);
    if (p == nullptr) {
        return false;
    }
    std::memcpy(p, text.data(), text.size());
    out.commit(p + text.size());
    return true;
}

} // namespace

bool appendVaskRow(OutputBuffer& out, const FlowRecord& record) {
    char* const p = out.reserve(vaskRowRoom(record));
    if (p == nullptr) {
        return false;
    }
    out.commit(writeVaskRow(p, record));
    return true;
}

char* DateRowText::write(char* p, const FlowRecord& record) {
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
    return p;
}

static_assert(sizeof(MinuteText::text) == 16, "dateRowRoom's fixed part");

bool DateRowWriter::append(const FlowRecord& record) {
    char* const p = out_.reserve(dateRowRoom(record));
    if (p == nullptr) {
        return false;
    }
    out_.commit(text_.write(p, record));
    return true;
}

void RowsAhead::clear() {
    count_ = 0;
    clearRows(vask_);
    clearRows(date_);
}

void RowsAhead::add(const FlowRecord& record) {
    ++count_;
    if (wantVask_) {
        const std::size_t room = vaskRowRoom(record);
        rowWritten(vask_, writeVaskRow(rowRoom(vask_, room), record), room);
    }
    if (wantDate_) {
        const std::size_t room = dateRowRoom(record);
        rowWritten(date_, dateText_.write(rowRoom(date_, room), record), room);
    }
}

Status appendRowsAhead(OutputBuffer* vask, OutputBuffer* date, const RowsAhead& rows,
                       std::size_t count) {
    std::size_t at = 0;
    while (at < count) {
        std::size_t end = count;
        if (vask != nullptr) {
            end = rowsThatFit(*vask, rows.vask(), at, end);
        }
        if (date != nullptr) {
            end = rowsThatFit(*date, rows.date(), at, end);
        }
        if (end > at) {
            if (vask != nullptr) {
                appendRows(*vask, rows.vask(), at, end);
            }
            if (date != nullptr) {
                appendRows(*date, rows.date(), at, end);
            }
            at = end;
            continue;
        }
        // The row hands a block on in one output at least, the VASK row first as a reading's.
        if (vask != nullptr && !appendRow(*vask, rows.vask(), at)) {
            return vask->written();
        }
        if (date != nullptr && !appendRow(*date, rows.date(), at)) {
            return date->written();
        }
        ++at;
    }
    return {};
}

} // namespace zur
