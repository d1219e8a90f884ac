// SPDX-License-Identifier: Apache-2.0
#pragma once
// The two output layouts: the VASK input file (an RDB time-series table) and the Date file
// (date-time and flow). Every line ends in CR LF; fields are the source's bytes, unchanged.

#include "conversion/flow_record.h"
#include "runtime/byte_sink.h"

#include <cstdint>
#include <string>
#include <string_view>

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

/// Writes Date rows: the default date-time text, TAB, the flow text. Keeps the text of the
/// last day written, since consecutive readings share one.
class DateRowWriter {
public:
    explicit DateRowWriter(OutputBuffer& out) : out_(out) {}
    bool append(const FlowRecord& record);

private:
    OutputBuffer& out_;
    std::int64_t cachedDayNumber_ = INT64_MIN;
    char cachedDate_[16] = {};
    std::size_t cachedDateLength_ = 0;
};

} // namespace zur
