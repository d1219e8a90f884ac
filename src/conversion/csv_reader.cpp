// SPDX-License-Identifier: Apache-2.0
#include "conversion/csv_reader.h"

#include "conversion/line_kind.h"
#include "conversion/source_layout.h"
#include "runtime/byte_scan.h"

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

    explicit Header(const std::vector<std::string_view>& names) : fields(names.size()) {
        place.fill(-1);
        for (std::size_t c = 0; c < kColumnNames.size(); ++c) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == kColumnNames[c]) {
                    place[c] = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    std::string_view field(const std::vector<std::string_view>& fields, Column column) const {
        return place[column] < 0 ? std::string_view()
                                 : fields[static_cast<std::size_t>(place[column])];
    }
};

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
            continue;
        }
        if (fields.size() != header->fields) {
            return tooFewFields(lineNumber, fields.size(),
                                "the header line has " + std::to_string(header->fields));
        }
        ServiceReading reading;
        reading.time = header->field(fields, kTime);
        reading.value = header->field(fields, kValue);
        reading.location = header->field(fields, kLocation);
        reading.parameter = header->field(fields, kParameter);
        reading.statistic = header->field(fields, kStatistic);
        reading.unit = header->field(fields, kUnit);
        reading.lastModified = header->field(fields, kModified);
        reading.qualifier = header->field(fields, kQualifier);
        reading.line = lineNumber;
        if (Status added = collector.add(reading); !added) {
            return added;
        }
    }
    collector.sourceEnded(reader.lineNumber() + 1);
    return {};
}

} // namespace zur
