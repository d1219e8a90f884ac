#include "conversion/output_files.h"

#include <cstring>

#include "runtime/date_text.h"

namespace zur {

namespace {

// Fields are a few bytes long: copy them with two overlapping fixed-size moves instead of a
// call into the library for each.
char* put(char* out, std::string_view text) {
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

char* putSmallNumber(char* out, std::int32_t value) {
    // The minute of a valid reading lies in 0..1439.
    char digits[12];
    char* p = digits + sizeof digits;
    auto v = static_cast<std::uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    return put(out, std::string_view(p, static_cast<std::size_t>(digits + sizeof digits - p)));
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

bool appendVaskRow(OutputBuffer& out, const FlowRecord& record) {
    constexpr std::size_t kFixed = 1 + 6 + 5 + 12 + 2;
    char* p = out.reserve(kFixed + record.station.size() + record.year.size() +
                          record.month.size() + record.day.size() + record.flowText.size());
    if (p == nullptr) {
        return false;
    }
    *p++ = 'U';
    p = put(p, record.station);
    p = put(p, ".00060\t");
    p = put(p, record.year);
    *p++ = '\t';
    p = put(p, record.month);
    *p++ = '\t';
    p = put(p, record.day);
    *p++ = '\t';
    p = putSmallNumber(p, record.minuteOfDay);
    *p++ = '\t';
    p = put(p, record.flowText);
    *p++ = '\r';
    *p++ = '\n';
    out.commit(p);
    return true;
}

bool DateRowWriter::append(const FlowRecord& record) {
    char* p = out_.reserve(kShortDateMax + 1 + kLongTimeMax + 1 + record.flowText.size() + 2);
    if (p == nullptr) {
        return false;
    }
    if (record.timestamp.dayNumber != cachedDayNumber_) {
        cachedDayNumber_ = record.timestamp.dayNumber;
        cachedDateLength_ = writeShortDate(cachedDate_, civilDateOf(cachedDayNumber_));
    }
    p = put(p, std::string_view(cachedDate_, cachedDateLength_));
    if (record.timestamp.secondOfDay != 0) {
        *p++ = ' ';
        p += writeLongTime(p, record.timestamp.secondOfDay);
    }
    *p++ = '\t';
    p = put(p, record.flowText);
    *p++ = '\r';
    *p++ = '\n';
    out_.commit(p);
    return true;
}

} // namespace zur
