// SPDX-License-Identifier: Apache-2.0
#include "conversion/csv_reader.h"

#include "conversion/line_kind.h"
#include "conversion/source_layout.h"
#include "runtime/byte_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

namespace zur {

namespace {

// The columns a reading is made of, by their place in the header line (-1: not there).
enum Column { kTime, kValue, kLocation, kParameter, kStatistic, kUnit, kModified, kQualifier };
constexpr std::array<std::string_view, 8> kColumnNames = {
    "time",         "value",           "monitoring_location_id", "parameter_code",
    "statistic_id", "unit_of_measure", "last_modified",          "qualifier"};

struct Header {
    std::array<int, 8> place{};
    std::size_t fields = 0;
    std::size_t commasWanted = 0; // to the end of the last column used

    explicit Header(const std::vector<std::string_view>& names) : fields(names.size()) {
        place.fill(-1);
        for (std::size_t c = 0; c < kColumnNames.size(); ++c) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == kColumnNames[c]) {
                    place[c] = static_cast<int>(i);
                    commasWanted = std::max(commasWanted, i + 1);
                    break;
                }
            }
        }
    }
    std::string_view field(const std::vector<std::string_view>& fields, Column column) const {
        return place[column] < 0 ? std::string_view()
                                 : fields[static_cast<std::size_t>(place[column])];
    }
    /// The field of `column` in `line`, whose first commas (at least commasWanted of them,
    /// unless the line has fewer, and then `fields` fields in all) stand at `commas`.
    std::string_view field(std::string_view line, const std::uint32_t* commas,
                           std::size_t commaCount, Column column) const {
        if (place[column] < 0) {
            return {};
        }
        const auto k = static_cast<std::size_t>(place[column]);
        const std::size_t begin = k == 0 ? 0 : commas[k - 1] + 1;
        const std::size_t end = k < commaCount ? commas[k] : line.size();
        return line.substr(begin, end - begin);
    }
};

// What one pass over a line tells without splitting it: enough for a record line of a known
// header, which is nearly every line.
struct LineScan {
    std::size_t commas = 0;   // every comma of the line
    bool quoted = false;      // a quote anywhere: the exact split reads the line
    bool mayBeHeader = false; // a field may begin with "t" or "v", as "time" and "value" do
};

// The bits set among the low sixteen, without the library call a processor of the first
// x86-64 generation needs for it.
inline unsigned bitsSet16(unsigned x) {
    x = x - ((x >> 1) & 0x5555U);
    x = (x & 0x3333U) + ((x >> 2) & 0x3333U);
    x = (x + (x >> 4)) & 0x0f0fU;
    return (x + (x >> 8)) & 0x1fU;
}

// The line's commas counted, the first `wanted` of them placed in `commaPlaces`.
LineScan scanLine(std::string_view line, std::size_t wanted, std::uint32_t* commaPlaces) {
    const char* const p = line.data();
    const std::size_t size = line.size();
    std::size_t found = 0;
    std::size_t commaCount = 0; // past the first `wanted`
    unsigned fieldStarts = 1;   // the next byte begins a field
    unsigned headerish = 0;
    unsigned quoted = 0;
    // The next `width` bytes (at most 16) from `base`, as one bit a byte of each kind.
    const auto take = [&](std::size_t base, unsigned commas, unsigned starters, unsigned quotes,
                          unsigned width) {
        headerish |= ((commas << 1) | fieldStarts) & starters & ((1U << width) - 1);
        quoted |= quotes;
        fieldStarts = (commas >> (width - 1)) & 1U;
        for (; found < wanted && commas != 0; commas &= commas - 1) {
            commaPlaces[found++] = static_cast<std::uint32_t>(base) +
                                   static_cast<std::uint32_t>(std::countr_zero(commas));
        }
        // Those past the last column used are only counted.
        commaCount += commas == 0 ? 0 : bitsSet16(commas);
    };
    std::size_t at = 0;
#if defined(ZUR_BYTE_SCAN_SSE2)
    const __m128i comma = _mm_set1_epi8(',');
    // "t" and "v" (and "r", which only sends a line to the exact split) are 'v' with bit 1 set.
    const __m128i two = _mm_set1_epi8(2);
    const __m128i v = _mm_set1_epi8('v');
    const __m128i quote = _mm_set1_epi8('"');
    const auto chunk = [&](std::size_t from, unsigned seen, unsigned width) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
        const auto mask = [&](__m128i equal) {
            return static_cast<unsigned>(_mm_movemask_epi8(equal)) >> seen;
        };
        take(from + seen, mask(_mm_cmpeq_epi8(bytes, comma)),
             mask(_mm_cmpeq_epi8(_mm_or_si128(bytes, two), v)), mask(_mm_cmpeq_epi8(bytes, quote)),
             width);
    };
    for (; size - at >= 16; at += 16) {
        chunk(at, 0, 16);
    }
    if (at < size && size >= 16) {
        // The last sixteen bytes of the line, less those already seen.
        chunk(size - 16, static_cast<unsigned>(16 - (size - at)), static_cast<unsigned>(size - at));
        at = size;
    }
#endif
    for (; at < size; at += 16) {
        const auto width = static_cast<unsigned>(std::min<std::size_t>(16, size - at));
        unsigned commas = 0;
        unsigned starters = 0;
        unsigned quotes = 0;
        for (unsigned i = 0; i < width; ++i) {
            const char c = p[at + i];
            commas |= (c == ',' ? 1U : 0U) << i;
            starters |= (c == 't' || c == 'v' ? 1U : 0U) << i;
            quotes |= (c == '"' ? 1U : 0U) << i;
        }
        take(at, commas, starters, quotes, width);
    }
    return LineScan{found + commaCount, quoted != 0, headerish != 0};
}

} // namespace

namespace {

// A line without a quote, as nearly every line is: split at its commas, sixteen bytes at a time.
void splitAtCommas(std::string_view line, std::vector<std::string_view>& fields) {
    const char* p = line.data();
    const char* const end = p + line.size();
    const char* start = p;
    const auto field = [&](const char* comma) {
        fields.emplace_back(start, static_cast<std::size_t>(comma - start));
        start = comma + 1;
    };
#if defined(ZUR_BYTE_SCAN_SSE2)
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto commas =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(','))));
        for (; commas != 0; commas &= commas - 1) {
            field(p + std::countr_zero(commas));
        }
    }
#endif
    for (; p < end; ++p) {
        if (*p == ',') {
            field(p);
        }
    }
    fields.emplace_back(start, static_cast<std::size_t>(end - start));
}

} // namespace

Status splitCsvLine(std::string_view line, std::int64_t lineNumber,
                    std::vector<std::string_view>& fields, std::string& scratch) {
    fields.clear();
    if (line.find('"') == std::string_view::npos) {
        splitAtCommas(line, fields);
        return {};
    }
    scratch.clear();
    scratch.reserve(line.size());
    std::size_t at = 0;
    for (;;) {
        if (at < line.size() && line[at] == '"') {
            const std::size_t begin = at;
            std::size_t from = at + 1;
            bool doubled = false;
            std::size_t close;
            for (;;) {
                close = line.find('"', from);
                if (close == std::string_view::npos) {
                    return typeMismatch(lineNumber, "unterminated quoted field " +
                                                        quoteForMessage(line.substr(begin)));
                }
                if (close + 1 < line.size() && line[close + 1] == '"') {
                    doubled = true;
                    from = close + 2;
                    continue;
                }
                break;
            }
            if (close + 1 < line.size() && line[close + 1] != ',') {
                const std::size_t end = line.find(',', close);
                return typeMismatch(
                    lineNumber, "quoted field " + quoteForMessage(line.substr(begin, end - begin)) +
                                    " has text after its closing quote");
            }
            const std::string_view inside = line.substr(begin + 1, close - begin - 1);
            if (!doubled) {
                fields.push_back(inside);
            } else {
                const std::size_t start = scratch.size();
                for (std::size_t i = 0; i < inside.size(); ++i) {
                    scratch += inside[i];
                    i += inside[i] == '"' ? 1 : 0;
                }
                fields.push_back(std::string_view(scratch).substr(start));
            }
            if (close + 1 >= line.size()) {
                return {};
            }
            at = close + 2;
            continue;
        }
        const std::size_t comma = line.find(',', at);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(at));
            return {};
        }
        fields.push_back(line.substr(at, comma - at));
        at = comma + 1;
    }
}

bool mayBeCsvHeader(const std::vector<std::string_view>& fields) {
    for (const std::string_view field : fields) {
        if ((field.size() == 4 && field[0] == 't') || (field.size() == 5 && field[0] == 'v')) {
            return true;
        }
    }
    return false;
}

bool isCsvHeader(const std::vector<std::string_view>& fields) {
    bool time = false;
    bool value = false;
    for (const std::string_view field : fields) {
        time = time || field == "time";
        value = value || field == "value";
    }
    return time && value;
}

Status readCsv(LineReader& reader, ServiceReadingSink& collector) {
    std::vector<std::string_view> fields;
    std::string scratch;
    std::optional<Header> header;
    std::vector<std::uint32_t> commaPlaces;
    ServiceReading reading;     // every field set anew for each line
    std::int64_t blankLine = 0; // the first of a run of blank lines
    bool commentSinceBlank = false;
    std::string_view line;
    for (;;) {
        const LineStatus status = reader.next(line);
        if (status == LineStatus::End) {
            break;
        }
        if (status == LineStatus::TooLong) {
            return subscriptOutOfRange(reader.lineNumber(), "not a data line: longer than 1 MiB");
        }
        if (status == LineStatus::ReadFailed) {
            return reader.readFailure();
        }
        const std::int64_t lineNumber = reader.lineNumber();
        if (isCommentLine(line)) {
            commentSinceBlank = blankLine != 0;
            continue;
        }
        if (isBlankLine(line)) {
            if (blankLine == 0) {
                blankLine = lineNumber;
                commentSinceBlank = false;
            }
            continue;
        }
        reading.line = lineNumber;
        // A record line of a known header is taken from its commas alone; the exact split
        // reads a line with a quote and any that may be a header line.
        LineScan scan;
        if (header) {
            scan = scanLine(line, header->commasWanted, commaPlaces.data());
        }
        if (!header || scan.quoted || scan.mayBeHeader) {
            if (Status split = splitCsvLine(line, lineNumber, fields, scratch); !split) {
                return split;
            }
            const bool isHeader = mayBeCsvHeader(fields) && isCsvHeader(fields);
            if (blankLine != 0 && (!isHeader || commentSinceBlank)) {
                return subscriptOutOfRange(blankLine, "empty line among the readings");
            }
            blankLine = 0;
            if (isHeader || !header) {
                // Only a header line makes the form CSV, so the first line read is one.
                header.emplace(fields);
                commaPlaces.resize(header->commasWanted);
                continue;
            }
            if (fields.size() != header->fields) {
                return tooFewFields(lineNumber, fields.size(),
                                    "the header line has " + std::to_string(header->fields));
            }
            reading.time = header->field(fields, kTime);
            reading.value = header->field(fields, kValue);
            reading.location = header->field(fields, kLocation);
            reading.parameter = header->field(fields, kParameter);
            reading.statistic = header->field(fields, kStatistic);
            reading.unit = header->field(fields, kUnit);
            reading.lastModified = header->field(fields, kModified);
            reading.qualifier = header->field(fields, kQualifier);
        } else {
            if (blankLine != 0) {
                return subscriptOutOfRange(blankLine, "empty line among the readings");
            }
            if (scan.commas + 1 != header->fields) {
                return tooFewFields(lineNumber, scan.commas + 1,
                                    "the header line has " + std::to_string(header->fields));
            }
            const std::uint32_t* const commas = commaPlaces.data();
            reading.time = header->field(line, commas, scan.commas, kTime);
            reading.value = header->field(line, commas, scan.commas, kValue);
            reading.location = header->field(line, commas, scan.commas, kLocation);
            reading.parameter = header->field(line, commas, scan.commas, kParameter);
            reading.statistic = header->field(line, commas, scan.commas, kStatistic);
            reading.unit = header->field(line, commas, scan.commas, kUnit);
            reading.lastModified = header->field(line, commas, scan.commas, kModified);
            reading.qualifier = header->field(line, commas, scan.commas, kQualifier);
        }
        if (Status added = collector.add(reading); !added) {
            return added;
        }
    }
    collector.sourceEnded(reader.lineNumber() + 1);
    return {};
}

} // namespace zur
