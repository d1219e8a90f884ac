// SPDX-License-Identifier: Apache-2.0
#include "conversion/csv_reader.h"

#include "conversion/csv_blocks.h"
#include "conversion/source_layout.h"
#include "runtime/byte_scan.h"

#include <bit>

namespace zur {

namespace {

// A line without a quote, as nearly every line is: split at its commas, sixteen bytes at a time.
void splitAtCommas(std::string_view line, std::vector<std::string_view>& fields) {
    // Each comma ends a field at `start`, so n commas make n+1 fields and an empty line still
    // gives one empty field.
    const char* p = line.data();
    const char* const end = p + line.size();
    const char* start = p;
    const auto field = [&](const char* comma) {
        fields.emplace_back(start, static_cast<std::size_t>(comma - start));
        start = comma + 1;
    };
#if defined(ZUR_BYTE_SCAN_SSE2)
    // SSE2 takes whole sixteen-byte runs; the scalar loop below reads what is left over, with
    // `start` carried across both.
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
    // With no quote anywhere, every field is a view of `line` and nothing can fail.
    if (line.find('"') == std::string_view::npos) {
        splitAtCommas(line, fields);
        return {};
    }
    scratch.clear();
    // Unquoted text is never longer than the line, so this reserve keeps `scratch` from
    // reallocating and the views already taken into it stay valid.
    scratch.reserve(line.size());
    std::size_t at = 0;
    for (;;) {
        if (at < line.size() && line[at] == '"') {
            const std::size_t begin = at;
            std::size_t from = at + 1;
            bool doubled = false;
            std::size_t close;
            // A quote followed by another is a doubled one and is stepped over. In "a""b", the
            // first close is followed by a quote, so the search goes on past the pair.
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
            // A closing quote must end the line or be followed by a comma.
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
                // Each character is copied, and after a quote its doubled partner is skipped, so
                // a""b becomes a"b.
                for (std::size_t i = 0; i < inside.size(); ++i) {
                    scratch += inside[i];
                    i += inside[i] == '"' ? 1 : 0;
                }
                fields.push_back(std::string_view(scratch).substr(start));
            }
            if (close + 1 >= line.size()) {
                return {};
            }
            // This steps past the closing quote and its comma. For "a", `at` lands at the line's
            // end and the next pass adds an empty last field.
            at = close + 2;
            continue;
        }
        // A field that does not begin with a quote runs to the next comma, and any quote inside it
        // is kept as text.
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
        // Only lengths 4 and 5 can equal "time" and "value", so other fields are passed over.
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
    // Both names must be present, in any order and any number of times.
    return time && value;
}

Status readCsv(LineReader& reader, ServiceReadingSink& collector) {
    return readCsvInBlocks(reader, collector, CsvBlocks{});
}

} // namespace zur
