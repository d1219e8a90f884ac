// SPDX-License-Identifier: Apache-2.0
#pragma once
// The two output layouts: the VASK input file (an RDB time-series table) and the Date file
// (date-time and flow). Every line ends in CR LF; fields are the source's bytes, unchanged.

#include "conversion/flow_record.h"
#include "runtime/byte_sink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zur {

inline constexpr std::string_view kVaskHeader = "# TIME SERIES RECORD\r\n"
                                                "# \r\n"
                                                "NAME\tYEAR\tMONTH\tDAY\tMINUTE\tVALUE\r\n"
                                                "16\t12N\t12N\t12N\t12N\t12N\r\n";

/// The Date file names one station: the last record's.
std::string dateHeader(std::string_view lastStation);

/// The Date file sits beside the VASK input file: its path followed directly by "Date.txt".
std::string datePathFor(std::string_view outputPath);

/// The VASK input file's name for a source, as the window proposes it and a batch writes it:
/// the source's file name followed by ".Out.txt".
std::string outputNameFor(std::string_view sourceFileName);

/// What every front says when neither output is asked for.
inline constexpr std::string_view kNoOutputChosen =
    "The VASK file and/or Date file option(s) must be selected";

/// "U<station>.<parameter>", year, month, day, minute of the day, flow text; TAB between.
/// The record must be a parsed one: its minute of the day lies in 0..1439. False once the
/// output has failed (its written() says why), as for DateRowWriter::append.
bool appendVaskRow(OutputBuffer& out, const FlowRecord& record);

/// What appendVaskRow reserves of the buffer for the record's row: some bytes more than the row.
inline std::size_t vaskRowRoom(const FlowRecord& record) {
    return 26 + record.station.size() + record.parameter.size() + record.year.size() +
           record.month.size() + record.day.size() + record.flowText.size();
}

/// Writes Date rows: the default date-time text, TAB, the flow text. Keeps the text of the
/// last day written, since consecutive readings share one.
class DateRowText {
public:
    /// The record's row at `out`, which has dateRowRoom() bytes; returns the row's end.
    char* write(char* out, const FlowRecord& record);

private:
    std::int64_t cachedDayNumber_ = INT64_MIN;
    char cachedDate_[16] = {};
    std::size_t cachedDateLength_ = 0;
};

/// What a Date row is written into: some bytes more than the row.
inline std::size_t dateRowRoom(const FlowRecord& record) {
    return 16 + 16 + 1 + record.flowText.size() + 2;
}

class DateRowWriter {
public:
    explicit DateRowWriter(OutputBuffer& out) : out_(out) {}
    bool append(const FlowRecord& record);

private:
    OutputBuffer& out_;
    DateRowText text_;
};

/// The rows of a run of readings in either output, written ahead of their turn (by the thread
/// that parsed them) for the pass to append as they stand: byte for byte what appendVaskRow()
/// and DateRowWriter write for the same readings.
class RowsAhead {
public:
    struct Rows {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t size = 0;
        // Of the n-th row: where it ends, and the room above its size that writing it in the
        // ordinary way reserves (which decides where the output hands a block on).
        std::vector<std::uint32_t> ends;
        std::vector<std::uint8_t> slack;
        std::uint8_t mostSlack = 0;
        std::string_view text(std::size_t from, std::size_t to) const {
            const std::size_t begin = from == 0 ? 0 : ends[from - 1];
            return {bytes.get() + begin, ends[to - 1] - begin};
        }
    };

    /// Which rows add() writes; none until asked.
    void want(bool vask, bool date) {
        wantVask_ = vask;
        wantDate_ = date;
    }
    bool wanted() const { return wantVask_ || wantDate_; }
    void clear();
    /// The next reading's rows, in each output wanted.
    void add(const FlowRecord& record);
    std::size_t count() const { return count_; }
    const Rows& vask() const { return vask_; }
    const Rows& date() const { return date_; }

private:
    bool wantVask_ = false;
    bool wantDate_ = false;
    std::size_t count_ = 0;
    Rows vask_;
    Rows date_;
    DateRowText dateText_;
};

/// Appends the first `count` rows ahead to `vask` and `date` (either may be absent) as writing
/// each reading's rows in turn, the VASK row first, would: the same bytes handed on to the
/// outputs' sinks in the same calls. Fails with the first output's error, the rows after the one
/// that failed unwritten.
Status appendRowsAhead(OutputBuffer* vask, OutputBuffer* date, const RowsAhead& rows,
                       std::size_t count);

} // namespace zur
