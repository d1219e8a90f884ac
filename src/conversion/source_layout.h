// SPDX-License-Identifier: Apache-2.0
#pragma once
// Which fields of a data line hold the station, the reading time and the flow. Decided once per
// file, from its two header lines and its first data line, then the same for every record.
//
// The classic layout: station in field 1, the reading time YYYYMMDDhhmm in field 2, the flow in
// field 6. The named layout, as the archive serves files today: the column-definition line
// ("5s 15s 20d 6s 14n 10s": an optional width, then s text, n number or d date) has a date
// column whose text in the first data line reads YYYY-MM-DD HH:MM, YYYY-MM-DD HH:MM:SS or
// YYYY-MM-DD (a "T" may stand for the blank), a text column before it (the station: the one
// named site_no, else the nearest one) and a number column after it (the flow: a daily mean of
// discharge, "_00060_00003", first; else the first whose name holds "_00060", the discharge
// parameter; else the first). Only the named layout has a zone column: the one named tz_cd.

#include "runtime/run_error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zur {

struct SourceLayout {
    enum class Time { Classic, Named };
    Time time = Time::Classic;
    int stationField = 0; // fields counted from 0
    int timeField = 1;
    int flowField = 5;
    int zoneField = -1;   // none
    int agencyField = -1; // agency_cd, where the file has one
    /// The flow column's name on the column-name line, in the named layout or when chosen.
    std::string flowColumn;
    /// The parameter the flow column holds, as the VASK name carries it.
    std::string parameterCode = "00060";

    /// Fields a record must have: the classic layout always wants six.
    int fieldsNeeded() const;
    bool isClassicDefault() const {
        return time == Time::Classic && stationField == 0 && timeField == 1 && flowField == 5;
    }
    bool hasZones() const { return zoneField >= 0; }
};

/// The shape of a named reading time: one of its three forms, by its characters alone.
bool hasNamedTimeShape(std::string_view text);

/// A named column of a series, "N_PPPPP" or "N_PPPPP_SSSSS": the archive's series number (digits),
/// the parameter's five digits and the statistic's five (empty without one).
struct SeriesColumn {
    std::string_view series;
    std::string_view parameter;
    std::string_view statistic;
};

/// The parts of a column name of that form; nothing for a name of any other form.
std::optional<SeriesColumn> seriesColumnOf(std::string_view columnName);

/// The parameter code of a named column of a series, else "00060", discharge, as the older
/// layout always is.
std::string parameterCodeOf(std::string_view columnName);

/// The fields of a line, split on TAB.
std::vector<std::string_view> splitFields(std::string_view line);

/// The layout of a file. `flowColumn`, when not empty, takes the flow from the column of that
/// exact name instead, in either layout; a name the column-name line does not have is error 9
/// at `firstDataLine`, the line of the first reading. `parameter`, when not empty, chooses the
/// named layout's flow column as discharge is chosen, with its code in place of 00060; a block
/// with no column of it, or of the older layout (all discharge) for another code, is error 9
/// there too.
Result<SourceLayout> chooseLayout(std::string_view names, std::string_view definitions,
                                  std::string_view firstData, std::string_view flowColumn,
                                  std::int64_t firstDataLine, std::string_view parameter = {});

/// Error 9 for a line of too few fields: "not a data line: 2 fields where " and `wanted`, such as
/// "at least 6 are needed".
RunError tooFewFields(std::int64_t line, std::size_t fields, std::string_view wanted);

/// Why a later block of a file in the named layout cannot be read by its rules, as
/// chooseLayout found: the older layout has no blocks, so the block is no block of the file.
RunError notANamedBlock(std::string_view definitions, std::string_view firstData,
                        std::int64_t firstDataLine);

} // namespace zur
