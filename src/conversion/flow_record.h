#pragma once
// One data line of a source file, cut into the parts the outputs and the figures use.

#include "runtime/date_text.h"
#include "runtime/run_error.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zur {

/// Every text is a view of the source line, exactly as cut from it: valid as long as the line.
struct FlowRecord {
    std::string_view station;  // field 1, untrimmed
    std::string_view year;     // field 2 by position: characters 1-4
    std::string_view month;    // 5-6
    std::string_view day;      // 7-8
    std::string_view hour;     // 9-10
    std::string_view minute;   // 11-12; anything after the twelfth character is ignored
    std::string_view flowText; // field 6, blanks included
    std::int32_t minuteOfDay = 0;
    DateTime timestamp;
    double flowValue = 0;
};

/// Parses data lines; remembers the last calendar day it met, since consecutive readings share
/// one and working out a day number is the costly part of a line.
class FlowRecordParser {
public:
    /// Fills `record` from `line`, or says why the line is no record: error 9 for fewer than
    /// six fields, 13 for a reading time or flow that cannot be read, naming the line.
    std::optional<RunError> parse(std::string_view line, std::int64_t lineNumber,
                                  FlowRecord& record);

private:
    bool parseFixedReadingTime(std::string_view field, FlowRecord& record);

    std::uint64_t cachedDateBytes_ = 0; // the cached day as its YYYYMMDD bytes; 0 is no day
    std::int64_t cachedDayNumber_ = 0;
};

} // namespace zur
