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
    enum Output { kVask = 0, kDate = 1 };
    /// Of the n-th reading's row in each output: where it ends, and the room above its size
    /// that writing it in the ordinary way reserves (which decides where the output hands a
    /// block on).
    struct RowEnd {
        std::uint32_t end[2];
        std::uint8_t slack[2];
    };

    /// Which rows add() writes; none until asked.
    void want(bool vask, bool date) {
        want_[kVask] = vask;
        want_[kDate] = date;
    }
    bool wanted() const { return want_[kVask] || want_[kDate]; }
    void clear();
    /// Room made at once for about `readings` rows of `bytes` in each output, where there is
    /// less: rows that grow one by one are copied each time their room doubles.
    void expect(std::size_t readings, std::size_t bytes);
    /// The next reading's rows, in each output wanted.
    void add(const FlowRecord& record);
    std::size_t count() const { return ends_.size(); }

    const RowEnd* ends() const { return ends_.data(); }
    std::string_view text(Output output, std::size_t from, std::size_t to) const {
        const std::size_t begin = from == 0 ? 0 : ends_[from - 1].end[output];
        return {bytes_[output].data.get() + begin, ends_[to - 1].end[output] - begin};
    }
    /// The most slack of any row of the output.
    std::uint8_t mostSlack(Output output) const { return bytes_[output].mostSlack; }

private:
    struct Bytes {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
        std::size_t size = 0;
        std::uint8_t mostSlack = 0;
    };
    bool want_[2] = {false, false};
    Bytes bytes_[2];
    std::vector<RowEnd> ends_;
    DateRowText dateText_;
};

/// Appends the first `count` rows ahead to `vask` and `date` (either may be absent) as writing
/// each reading's rows in turn, the VASK row first, would: the same bytes handed on to the
/// outputs' sinks in the same calls. Fails with the first output's error, the rows after the one
/// that failed unwritten.
Status appendRowsAhead(OutputBuffer* vask, OutputBuffer* date, const RowsAhead& rows,
                       std::size_t count);

} // namespace zur
