// SPDX-License-Identifier: Apache-2.0
#include "conversion/csv_lines.h"

#include "conversion/csv_reader.h"
#include "conversion/line_kind.h"
#include "conversion/source_layout.h"
#include "runtime/byte_scan.h"

#include <algorithm>
#include <bit>

namespace zur {

namespace {} // namespace

CsvHeader::CsvHeader(const std::vector<std::string_view>& names) : fields_(names.size()) {
    place_.fill(-1);
    for (std::size_t c = 0; c < kServiceNames.size(); ++c) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == kServiceNames[c]) {
                place_[c] = static_cast<int>(i);
                commasWanted_ = std::max(commasWanted_, i + 1);
                break;
            }
        }
    }
}

void CsvHeader::fill(const std::vector<std::string_view>& fields, ServiceReading& reading) const {
    setServiceTexts(reading, [&](std::size_t column) {
        return place_[column] < 0 ? std::string_view()
                                  : fields[static_cast<std::size_t>(place_[column])];
    });
}

namespace {

// The bits set among the low sixteen, without the library call a processor of the first
// x86-64 generation needs for it.
unsigned bitsSet16(unsigned x) {
    x = x - ((x >> 1) & 0x5555U);
    x = (x & 0x3333U) + ((x >> 2) & 0x3333U);
    x = (x + (x >> 4)) & 0x0f0fU;
    return (x + (x >> 8)) & 0x1fU;
}

} // namespace

namespace {

// Inlined where the lines are taken one after another, where a call a line shows.
[[gnu::always_inline]] inline CsvLineScan scanLine(std::string_view line, std::size_t wanted,
                                                   std::uint32_t* commaPlaces) {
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
    return CsvLineScan{found + commaCount, quoted != 0, headerish != 0};
}

} // namespace

CsvLineScan scanCsvLine(std::string_view line, std::size_t wanted, std::uint32_t* commaPlaces) {
    return scanLine(line, wanted, commaPlaces);
}

Status CsvLines::blankAmongReadings() const {
    return subscriptOutOfRange(blankLine_, "empty line among the readings");
}

Status CsvLines::take(std::string_view line, std::int64_t number, ServiceReadingSink& sink) {
    return takeInline(line, number, sink);
}

Status CsvLines::takeInline(std::string_view line, std::int64_t number, ServiceReadingSink& sink) {
    if (isCommentLine(line)) {
        commentSinceBlank_ = blankLine_ != 0;
        return {};
    }
    if (isBlankLine(line)) {
        if (blankLine_ == 0) {
            blankLine_ = number;
            commentSinceBlank_ = false;
        }
        return {};
    }
    reading_.line = number;
    // A record line of a known header is taken from its commas alone; the exact split reads a
    // line with a quote and any that may be a header line.
    CsvLineScan scan;
    if (header_) {
        scan = scanLine(line, header_->commasWanted(), commaPlaces_.data());
    }
    if (!header_ || scan.quoted || scan.mayBeHeader) {
        if (Status split = splitCsvLine(line, number, fields_, scratch_); !split) {
            return split;
        }
        const bool isHeader = mayBeCsvHeader(fields_) && isCsvHeader(fields_);
        if (isHeader || !header_) {
            // Only a header line makes the form CSV, so the first line read is one.
            if (!isHeader) {
                if (blankLine_ != 0) {
                    return blankAmongReadings();
                }
                header_.emplace(fields_);
                commaPlaces_.resize(header_->commasWanted());
                return {};
            }
            return takeHeader(CsvHeader(fields_));
        }
        if (blankLine_ != 0) {
            return blankAmongReadings();
        }
        if (fields_.size() != header_->fields()) {
            return tooFewFields(number, fields_.size(),
                                "the header line has " + std::to_string(header_->fields()));
        }
        header_->fill(fields_, reading_);
        return sink.add(reading_);
    }
    if (blankLine_ != 0) {
        return blankAmongReadings();
    }
    if (scan.commas + 1 != header_->fields()) {
        return tooFewFields(number, scan.commas + 1,
                            "the header line has " + std::to_string(header_->fields()));
    }
    header_->fill(line, commaPlaces_.data(), scan.commas, reading_);
    return sink.add(reading_);
}

Status takeCsvLines(LineReader& reader, CsvLines& lines, ServiceReadingSink& sink,
                    std::int64_t linesBefore, std::int64_t& lastLine) {
    std::string_view line;
    for (;;) {
        const LineStatus status = reader.next(line);
        lastLine = linesBefore + reader.lineNumber();
        if (status == LineStatus::End) {
            return {};
        }
        if (status == LineStatus::TooLong) {
            return subscriptOutOfRange(lastLine, "not a data line: longer than 1 MiB");
        }
        if (status == LineStatus::ReadFailed) {
            return reader.readFailure();
        }
        if (Status taken = lines.takeInline(line, lastLine, sink); !taken) {
            return taken;
        }
    }
}

} // namespace zur
