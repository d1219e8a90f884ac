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

using RowEnd = RowsAhead::RowEnd;

// How far from `at` (before `end`) the output's rows go into its block as it stands: the first
// row that would have it handed on stops them.
std::size_t rowsThatFit(const OutputBuffer& out, const RowsAhead& rows, RowsAhead::Output output,
                        std::size_t at, std::size_t end) {
    const std::size_t room = out.room();
    const RowEnd* const ends = rows.ends();
    const std::size_t base = at == 0 ? 0 : ends[at - 1].end[output];
    const std::size_t mostSlack = rows.mostSlack(output);
    std::size_t fit = at;
    if (room + base >= mostSlack) {
        // Up to here every row fits whatever its slack: found without looking at each.
        const std::size_t surely = room + base - mostSlack;
        fit = static_cast<std::size_t>(
            std::partition_point(ends + at, ends + end,
                                 [&](const RowEnd& row) { return row.end[output] <= surely; }) -
            ends);
    }
    while (fit < end && ends[fit].end[output] - base + ends[fit].slack[output] <= room) {
        ++fit;
    }
    return fit;
}

void appendRows(OutputBuffer& out, const RowsAhead& rows, RowsAhead::Output output,
                std::size_t from, std::size_t to) {
    const std::string_view text = rows.text(output, from, to);
    char* const p = out.reserve(text.size()); // within the room left: hands nothing on
    std::memcpy(p, text.data(), text.size());
    out.commit(p + text.size());
}

// As writing the row in the ordinary way does: reserved whole, so that the block is handed on
// where it would be.
bool appendRow(OutputBuffer& out, const RowsAhead& rows, RowsAhead::Output output, std::size_t at) {
    const std::string_view text = rows.text(output, at, at + 1);
    char* const p = out.reserve(text.size() + rows.ends()[at].slack[output]);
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
    ends_.clear();
    for (Bytes& bytes : bytes_) {
        bytes.size = 0;
        bytes.mostSlack = 0;
    }
}

void RowsAhead::expect(std::size_t readings, std::size_t bytes) {
    ends_.reserve(readings);
    for (Bytes& rows : bytes_) {
        if (rows.capacity < bytes && rows.size == 0) {
            rows.data.reset(new char[bytes]); // not zeroed: only rows are read
            rows.capacity = bytes;
        }
    }
}

namespace {

// Room for one more row of at most `room` bytes, the rows before kept; growing costs a copy, so
// the bytes grow to twice what they need.
[[gnu::always_inline]] inline char* rowRoom(char* data, std::size_t capacity, std::size_t size,
                                            std::size_t room) {
    return capacity - size >= room ? data + size : nullptr;
}

void grow(std::unique_ptr<char[]>& data, std::size_t& capacity, std::size_t size,
          std::size_t room) {
    const std::size_t grown = 2 * (size + room);
    std::unique_ptr<char[]> bytes(new char[grown]); // not zeroed: only rows are read
    std::memcpy(bytes.get(), data.get(), size);
    data = std::move(bytes);
    capacity = grown;
}

// One output's row: written by `write` (given where it starts, returning where it ends) into
// at most `room` bytes, its end and slack noted in `row`.
template <class Bytes, class Write>
[[gnu::always_inline]] inline void appendRow(Bytes& bytes, std::size_t room, RowsAhead::RowEnd& row,
                                             RowsAhead::Output output, const Write& write) {
    char* p = rowRoom(bytes.data.get(), bytes.capacity, bytes.size, room);
    if (p == nullptr) {
        grow(bytes.data, bytes.capacity, bytes.size, room);
        p = bytes.data.get() + bytes.size;
    }
    const std::size_t size = static_cast<std::size_t>(write(p) - p);
    const auto slack = static_cast<std::uint8_t>(room - size);
    bytes.size += size;
    row.end[output] = static_cast<std::uint32_t>(bytes.size);
    row.slack[output] = slack;
    bytes.mostSlack = slack > bytes.mostSlack ? slack : bytes.mostSlack;
}

} // namespace

// The rows' own code inlined: a reading's two rows are written where its fields were just read.
[[gnu::flatten]] void RowsAhead::add(const FlowRecord& record) {
    RowEnd& row = ends_.emplace_back();
    if (want_[kVask]) {
        appendRow(bytes_[kVask], vaskRowRoom(record), row, kVask,
                  [&](char* p) { return writeVaskRow(p, record); });
    }
    if (want_[kDate]) {
        appendRow(bytes_[kDate], dateRowRoom(record), row, kDate,
                  [&](char* p) { return dateText_.write(p, record); });
    }
}

Status appendRowsAhead(OutputBuffer* vask, OutputBuffer* date, const RowsAhead& rows,
                       std::size_t count) {
    using enum RowsAhead::Output;
    std::size_t at = 0;
    while (at < count) {
        std::size_t end = count;
        if (vask != nullptr) {
            end = rowsThatFit(*vask, rows, kVask, at, end);
        }
        if (date != nullptr) {
            end = rowsThatFit(*date, rows, kDate, at, end);
        }
        if (end > at) {
            if (vask != nullptr) {
                appendRows(*vask, rows, kVask, at, end);
            }
            if (date != nullptr) {
                appendRows(*date, rows, kDate, at, end);
            }
            at = end;
            continue;
        }
        // The row hands a block on in one output at least, the VASK row first as a reading's.
        if (vask != nullptr && !appendRow(*vask, rows, kVask, at)) {
            return vask->written();
        }
        if (date != nullptr && !appendRow(*date, rows, kDate, at)) {
            return date->written();
        }
        ++at;
    }
    return {};
}

} // namespace zur
