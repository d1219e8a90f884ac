// SPDX-License-Identifier: Apache-2.0
#pragma once
// One data line of a source file, cut into the parts the outputs and the figures use.

#include "conversion/source_layout.h"
#include "conversion/time_zone.h"
#include "runtime/date_text.h"
#include "runtime/number_text.h"
#include "runtime/run_error.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zur {

/// Every text is a view of the source line, exactly as cut from it: valid as long as the line.
/// The parts are described for the classic layout; the named one cuts the same parts from its
/// own columns (YYYY-MM-DD HH:MM: year, month, day, hour, minute; a date alone is midnight).
/// Where the time is shown other than as written, the date and clock parts, `minuteOfDay` and
/// `timestamp` are the shown time's, and the parts are views of the parser's own text.
struct FlowRecord {
    // What the figures read of a reading first, within one cache line of its start.
    DateTime timestamp;       // the time as shown
    std::int64_t instant = 0; // seconds: the time less its zone's offset, where it has one
    double flowValue = 0;
    ExactDecimal flowExact; // the flow as written, when it is a plain decimal
    bool flowIsExact = false;
    std::int32_t minuteOfDay = 0;
    std::string_view station;             // field 1, untrimmed
    std::string_view year;                // field 2 by position: characters 1-4
    std::string_view month;               // 5-6
    std::string_view day;                 // 7-8
    std::string_view hour;                // 9-10
    std::string_view minute;              // 11-12; anything after the twelfth character is ignored
    std::string_view flowText;            // field 6, blanks included
    std::string_view parameter = "00060"; // the flow column's parameter code
};

/// Reads `record.flowText` into its value, as a data line's flow is read: error 13 naming
/// `lineNumber` when it is no number, with the cause ReadingWithoutFlow when it has no digit.
Status readFlowText(std::int64_t lineNumber, FlowRecord& record);

/// The same reading, for the per-reading path: true where the flow is a number, its value then
/// read into `record`; where false, readFlowText() tells why. No error is made, or handed back
/// through memory, for the readings that have a flow.
[[gnu::always_inline]] inline bool readFlowValue(FlowRecord& record) {
    NumberText number;
    if (!readNumberInto(trimBlanks(record.flowText), number)) {
        return false;
    }
    // Field by field, each read as it was stored: a wider copy would wait on the stores.
    record.flowValue = number.value;
    record.flowExact.digits = number.exact.digits;
    record.flowExact.scale = number.exact.scale;
    record.flowIsExact = number.isExact;
    return true;
}

/// Parses data lines; remembers the last calendar day it met, since consecutive readings share
/// one and working out a day number is the costly part of a line.
class FlowRecordParser {
public:
    explicit FlowRecordParser(SourceLayout layout = {}, ShownTimes times = ShownTimes::AsGiven);

    /// Fills `record` from `line`, or says why the line is no record: error 9 for fewer fields
    /// than the layout needs, 13 for a reading time or flow that cannot be read, naming the
    /// line (a zone text not in the zone table too). A flow with no digit at all (empty, "Ice",
    /// "***") is 13 with the cause ReadingWithoutFlow; the rest of the line has been checked by
    /// then.
    Status parse(std::string_view line, std::int64_t lineNumber, FlowRecord& record) {
        return classicDefault_ ? parseClassic(line, lineNumber, record)
                               : parseGeneral(line, lineNumber, record);
    }

private:
    Status parseClassic(std::string_view line, std::int64_t lineNumber, FlowRecord& record);
    Status parseGeneral(std::string_view line, std::int64_t lineNumber, FlowRecord& record);
    Status parseClassicTime(std::string_view time, std::int64_t lineNumber, FlowRecord& record);
    Status parseNamedTime(std::string_view time, std::int64_t lineNumber, FlowRecord& record);
    bool parseFixedReadingTime(std::string_view field, FlowRecord& record);
    Status applyZone(std::string_view zoneText, std::int64_t lineNumber, FlowRecord& record);
    void showShifted(FlowRecord& record, std::int32_t shift);
    /// The day number of the date whose digits stand at `year` (4), `month` (2) and `day` (2),
    /// worked out only when `dateBytes`, the date's key, differs from the cached one's.
    bool cachedDay(std::uint64_t dateBytes, const char* year, const char* month, const char* day) {
        return dateBytes == cachedDateBytes_ || cacheDay(dateBytes, year, month, day);
    }
    bool cacheDay(std::uint64_t dateBytes, const char* year, const char* month, const char* day);

    SourceLayout layout_;
    bool classicDefault_;
    std::vector<const char*> tabs_;     // room for the TABs of the fields the layout needs
    std::uint64_t cachedDateBytes_ = 0; // the cached day as its YYYYMMDD bytes; 0 is no day
    std::int64_t cachedDayNumber_ = 0;
    ShownTimes times_;
    // The zone of the last zone text met: a station changes zone twice a year.
    std::string cachedZoneText_;
    TimeZone cachedZone_;
    std::int32_t cachedShift_ = 0;
    bool haveZone_ = false;
    // The shown date and clock as text, for the parts of a shifted reading.
    std::int64_t shownDayNumber_ = INT64_MIN;
    char shownDate_[8] = {};
    char shownClock_[4] = {};
};

} // namespace zur
