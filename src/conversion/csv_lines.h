// SPDX-License-Identifier: Apache-2.0
#pragma once
// The CSV reader's own parts, shared by its line-by-line way and the way that parses a large
// source's blocks side by side (csv_blocks.h): the columns a header line gives, the one scan
// that takes a record line of a known header apart, and the rules of the lines between
// (comments, blank lines, header lines again) with the state they keep.

#include "conversion/service_reading.h"
#include "runtime/line_reader.h"
#include "runtime/run_error.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zur {

/// The columns a reading is made of, by their place in a header line.
class CsvHeader {
public:
    explicit CsvHeader(const std::vector<std::string_view>& names);

    /// The number of fields every record line under this header has.
    std::size_t fields() const { return fields_; }
    /// The commas a record line is read up to: those before the end of the last column used.
    std::size_t commasWanted() const { return commasWanted_; }
    /// Two header lines that read their records alike.
    bool operator==(const CsvHeader& other) const = default;

    /// The reading of a record line split into `fields` (as many as the header has).
    void fill(const std::vector<std::string_view>& fields, ServiceReading& reading) const;
    /// The reading of `line`, whose first commas (commasWanted() of them, or all of a line that
    /// has fewer) stand at `commas`, `commaCount` commas in all. Inline: it is every line's.
    [[gnu::always_inline]] void fill(std::string_view line, const std::uint32_t* commas,
                                     std::size_t commaCount, ServiceReading& reading) const {
        setServiceTexts(reading, [&](std::size_t column) {
            if (place_[column] < 0) {
                return std::string_view();
            }
            const auto k = static_cast<std::size_t>(place_[column]);
            const std::size_t begin = k == 0 ? 0 : commas[k - 1] + 1;
            const std::size_t end = k < commaCount ? commas[k] : line.size();
            return line.substr(begin, end - begin);
        });
    }

private:
    // Where each of kServiceNames stands in a record line (-1: not there).
    std::array<int, 8> place_{};
    std::size_t fields_ = 0;
    std::size_t commasWanted_ = 0;
};

/// What one pass over a line tells without splitting it: enough for a record line of a known
/// header, which is nearly every line.
struct CsvLineScan {
    std::size_t commas = 0;   // every comma of the line
    bool quoted = false;      // a quote anywhere: the exact split reads the line
    bool mayBeHeader = false; // a field may begin with "t" or "v", as "time" and "value" do
};

/// The line's commas counted, the first `wanted` of them placed in `commaPlaces`.
CsvLineScan scanCsvLine(std::string_view line, std::size_t wanted, std::uint32_t* commaPlaces);

/// The lines of one CSV source, taken in order: the header line in force and the run of blank
/// lines that may be padding.
class CsvLines {
public:
    /// Takes one line (not too long), handing a record's reading to `sink`. Errors 9 and 13 as
    /// readCsv() tells them.
    Status take(std::string_view line, std::int64_t number, ServiceReadingSink& sink);

    /// What take() does with a header line, once it is known to be one.
    Status takeHeader(const CsvHeader& header) {
        if (blankLine_ != 0 && commentSinceBlank_) {
            return blankAmongReadings();
        }
        blankLine_ = 0;
        header_ = header;
        commaPlaces_.resize(header.commasWanted());
        return {};
    }
    /// What take() does with a record line of the header in force, once it is known to be one
    /// and its reading is made.
    Status takeRecord(const ServiceReading& reading, ServiceReadingSink& sink) {
        if (blankLine_ != 0) {
            return blankAmongReadings();
        }
        return sink.add(reading);
    }

    /// takeRecord() for the readings [from, to) of a block, made ready on the thread that
    /// parsed it.
    Status takeRecords(PreparedReadings& prepared, std::size_t from, std::size_t to,
                       std::int64_t linesBefore, ServiceReadingSink& sink) {
        if (blankLine_ != 0) {
            return blankAmongReadings();
        }
        return sink.addPrepared(prepared, from, to, linesBefore);
    }

    const std::optional<CsvHeader>& header() const { return header_; }

private:
    friend Status takeCsvLines(LineReader&, CsvLines&, ServiceReadingSink&, std::int64_t,
                               std::int64_t&);
    [[gnu::always_inline]] inline Status takeInline(std::string_view line, std::int64_t number,
                                                    ServiceReadingSink& sink);
    Status blankAmongReadings() const;

    std::optional<CsvHeader> header_;
    std::int64_t blankLine_ = 0; // the first of a run of blank lines
    bool commentSinceBlank_ = false;
    std::vector<std::string_view> fields_;
    std::string scratch_;
    std::vector<std::uint32_t> commaPlaces_;
    ServiceReading reading_;
};

/// Every line `reader` gives, taken by `lines`, their numbers `linesBefore` on from the
/// reader's. Error 9 at a line over 1 MiB; the reader's failure where it cannot read. The
/// number of the last line read is left in `lastLine`.
Status takeCsvLines(LineReader& reader, CsvLines& lines, ServiceReadingSink& sink,
                    std::int64_t linesBefore, std::int64_t& lastLine);

} // namespace zur
