// SPDX-License-Identifier: Apache-2.0
#include "conversion/source_layout.h"

#include <vector>

namespace zur {

namespace {

// Unknown stands for any definition other than digits followed by at most one s, n or d letter.
// Such a column is never taken as the station, the time or the flow.
enum class ColumnType { Text, Number, Date, Unknown };

// An optional width, then an optional type letter; anything else says nothing of the column.
ColumnType typeOf(std::string_view definition) {
    std::size_t i = 0;
    // Leading digits are the width. For example, "20d" stops at index 2, on the letter.
    while (i < definition.size() && definition[i] >= '0' && definition[i] <= '9') {
        ++i;
    }
    // A bare width reads as text, and so does an empty definition: "15" gives Text.
    if (i == definition.size()) {
        return ColumnType::Text;
    }
    // More than one character after the width makes the type unknown: "20dd" stops at 2, and 2 + 1
    // is not the size 4.
    if (i + 1 != definition.size()) {
        return ColumnType::Unknown;
    }
    switch (definition[i]) {
    case 's':
    case 'S':
        return ColumnType::Text;
    case 'n':
    case 'N':
        return ColumnType::Number;
    case 'd':
    case 'D':
        return ColumnType::Date;
    default:
        return ColumnType::Unknown;
    }
}

// Reads text[i] without a bounds check, so every place must lie below text.size();
// hasNamedTimeShape checks the length before calling this.
bool digitsAt(std::string_view text, std::initializer_list<std::size_t> places) {
    for (const std::size_t i : places) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// Empty text is not all digits, so a name such as "_00060" has no series number.
bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !text.empty();
}

// When names repeat, the first exact match wins; -1 means there is no such column.
int columnNamed(const std::vector<std::string_view>& names, std::string_view name) {
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (names[c] == name) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Reads the columns of a named file, or says it is none.
bool findNamedColumns(const std::vector<std::string_view>& names,
                      const std::vector<std::string_view>& definitions,
                      const std::vector<std::string_view>& firstData, std::string_view parameter,
                      bool parameterChosen, SourceLayout& layout) {
    // The parameter is matched with its leading underscore ("_00060" anywhere in a name), and the
    // daily mean as the suffix "_00060_00003".
    std::string carried(1, '_');
    carried.append(parameter);
    const std::string dailyMeanName = carried + "_00003";
    // Columns are counted from the definition line. The name line may be shorter, and names beyond
    // its end read as empty through nameOf.
    std::vector<ColumnType> types;
    for (const std::string_view definition : definitions) {
        types.push_back(typeOf(definition));
    }
    const int columns = static_cast<int>(types.size());
    // Date columns are tried from the left. One qualifies only if the first data line has a field
    // there of a named time shape.
    for (int date = 0; date < columns; ++date) {
        if (types[date] != ColumnType::Date || date >= static_cast<int>(firstData.size()) ||
            !hasNamedTimeShape(firstData[date])) {
            continue;
        }
        // A column named site_no is the station wherever it stands and whatever its type.
        // Otherwise the station is the nearest text column left of the date, or -1 when there is
        // none.
        int station = columnNamed(names, "site_no");
        if (station < 0) {
            station = date - 1;
            while (station >= 0 && types[station] != ColumnType::Text) {
                --station;
            }
        }
        const auto nameOf = [&](int c) {
            return c < static_cast<int>(names.size()) ? names[c] : std::string_view();
        };
        int flow = -1;
        int discharge = -1;
        int dailyMean = -1;
        // Example: with a date at 2 and number columns 3 "1_00010", 4 "1_00060" and 5
        // "1_00060_00003", flow is 3, discharge 4 and daily mean 5, and the loop stops at 5.
        for (int c = date + 1; c < columns; ++c) {
            if (types[c] != ColumnType::Number) {
                continue;
            }
            flow = flow < 0 ? c : flow;
            if (nameOf(c).find(carried) != std::string_view::npos) {
                discharge = discharge < 0 ? c : discharge;
                if (endsWith(nameOf(c), dailyMeanName)) {
                    dailyMean = c;
                    break;
                }
            }
        }
        // With a parameter chosen and no column carrying it, the flow is -1 rather than the first
        // number column, so the block is not taken as named.
        flow = dailyMean >= 0    ? dailyMean
               : discharge >= 0  ? discharge
               : parameterChosen ? -1
                                 : flow;
        if (station < 0 || flow < 0) {
            return false; // the first date column that qualifies decides
        }
        layout.time = SourceLayout::Time::Named;
        layout.stationField = station;
        layout.timeField = date;
        layout.flowField = flow;
        // Empty when the flow index lies beyond the name line.
        layout.flowColumn = std::string(nameOf(flow));
        // Both fields are -1 where the name line has no such column.
        layout.zoneField = columnNamed(names, "tz_cd");
        layout.agencyField = columnNamed(names, "agency_cd");
        return true;
    }
    // No date column qualified, and the caller's layout is left untouched.
    return false;
}

} // namespace

// Always gives at least one field: an empty line gives one empty field, and "a\t\tb" gives "a", ""
// and "b". The views point into `line`, which must outlive them.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

// Example: "12345_00060_00003" gives series "12345", parameter "00060" and statistic "00003".
// "12345_00060" gives an empty statistic. "site_no" and "12345_00060_cd" give nothing.
std::optional<SeriesColumn> seriesColumnOf(std::string_view columnName) {
    const std::size_t first = columnName.find('_');
    if (first == std::string_view::npos || !allDigits(columnName.substr(0, first))) {
        return std::nullopt;
    }
    const std::string_view rest = columnName.substr(first + 1);
    // This is shorter than five characters when the rest is short, and the size check then turns
    // it away.
    const std::string_view code = rest.substr(0, 5);
    if (code.size() != 5 || !allDigits(code)) {
        return std::nullopt;
    }
    if (rest.size() == 5) {
        return SeriesColumn{columnName.substr(0, first), code, {}};
    }
    // Size 11 is five digits, an underscore and five more digits, so a statistic is always five
    // digits.
    if (rest.size() == 11 && rest[5] == '_' && allDigits(rest.substr(6))) {
        return SeriesColumn{columnName.substr(0, first), code, rest.substr(6)};
    }
    return std::nullopt;
}

std::string parameterCodeOf(std::string_view columnName) {
    const auto column = seriesColumnOf(columnName);
    // Any name not of the series form falls back to discharge, the empty name included.
    return column ? std::string(column->parameter) : std::string("00060");
}

// Takes the largest index plus one among station, time, flow and zone; agencyField is not counted.
// Example: a classic layout whose chosen flow column is at index 9 needs 10 fields, and one with
// no chosen column needs 6.
int SourceLayout::fieldsNeeded() const {
    int needed = time == Time::Classic ? 6 : 0;
    for (const int field : {stationField, timeField, flowField, zoneField}) {
        needed = field + 1 > needed ? field + 1 : needed;
    }
    return needed;
}

bool hasNamedTimeShape(std::string_view text) {
    const std::size_t n = text.size();
    // Only the lengths of YYYY-MM-DD, of that with hh:mm, and of that with hh:mm:ss pass.
    if (n != 10 && n != 16 && n != 19) {
        return false;
    }
    if (text[4] != '-' || text[7] != '-' || !digitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9})) {
        return false;
    }
    // Index 10 is the blank or "T" between date and time, and index 13 is the colon of hh:mm.
    if (n >= 16 && ((text[10] != ' ' && text[10] != 'T') || text[13] != ':' ||
                    !digitsAt(text, {11, 12, 14, 15}))) {
        return false;
    }
    // Lengths 10 and 16 are already settled here; length 19 still needs the second colon and two
    // digits of seconds.
    return n < 19 || (text[16] == ':' && digitsAt(text, {17, 18}));
}

Result<SourceLayout> chooseLayout(std::string_view names, std::string_view definitions,
                                  std::string_view firstData, std::string_view flowColumn,
                                  std::int64_t firstDataLine, std::string_view parameter) {
    const auto nameFields = splitFields(names);
    const auto definitionFields = splitFields(definitions);
    const auto dataFields = splitFields(firstData);
    SourceLayout layout;
    // An empty parameter is matched as "00060" but not strictly, so the first number column
    // remains a fallback for the flow.
    const bool parameterChosen = !parameter.empty();
    // The layout is written only when a named block is found; otherwise it keeps the classic
    // default.
    if (!findNamedColumns(nameFields, definitionFields, dataFields,
                          parameterChosen ? parameter : std::string_view("00060"), parameterChosen,
                          layout) &&
        parameterChosen) {
        // A second try with discharge unchosen, into a separate layout, tells a named block that
        // lacks the parameter apart from a file in the older layout.
        SourceLayout named;
        if (findNamedColumns(nameFields, definitionFields, dataFields, "00060", false, named)) {
            std::string why = "no column name of this block carries parameter ";
            why.append(parameter).append(" (_").append(parameter).append(")");
            return subscriptOutOfRange(firstDataLine, why);
        }
        // Choosing "00060" itself when no named block is found falls through to the classic
        // layout.
        if (parameter != "00060") {
            std::string why = "the older layout carries discharge (00060) only, not parameter ";
            why.append(parameter);
            return subscriptOutOfRange(firstDataLine, why);
        }
    }
    // A chosen column name overrides only the flow index; station and time stay as the layout
    // decided.
    if (!flowColumn.empty()) {
        const int found = columnNamed(nameFields, flowColumn);
        if (found < 0) {
            return subscriptOutOfRange(firstDataLine, "no column named " +
                                                          quoteForMessage(flowColumn) +
                                                          " on the column-name line");
        }
        layout.flowField = found;
        layout.flowColumn = std::string(flowColumn);
    }
    // Example: a chosen "12345_00065" in the named layout gives parameter code "00065". The
    // classic layout keeps "00060" even with a chosen column.
    if (layout.time == SourceLayout::Time::Named) {
        layout.parameterCode = parameterCodeOf(layout.flowColumn);
    }
    return layout;
}

RunError tooFewFields(std::int64_t line, std::size_t fields, std::string_view wanted) {
    // With fields at 1 the message reads "not a data line: 1 field where ..." and then `wanted`.
    RunError failure = subscriptOutOfRange(line, "not a data line: " + std::to_string(fields) +
                                                     (fields == 1 ? " field" : " fields") +
                                                     " where " + std::string(wanted));
    // This cause lets readingAfterBlanks tell a blank line too short for a record from other parse
    // failures.
    failure.cause = ErrorCause::TooFewFields;
    return failure;
}

RunError notANamedBlock(std::string_view definitions, std::string_view firstData,
                        std::int64_t firstDataLine) {
    const auto types = splitFields(definitions);
    const auto fields = splitFields(firstData);
    // Only columns present in both lines are checked, so a badly shaped date field is reported
    // before a missing one.
    for (std::size_t c = 0; c < types.size() && c < fields.size(); ++c) {
        if (typeOf(types[c]) == ColumnType::Date && !hasNamedTimeShape(fields[c])) {
            // Worded as for any later reading whose time has another form.
            return typeMismatch(firstDataLine, "reading time " + quoteForMessage(fields[c]) +
                                                   " is not of the form YYYY-MM-DD hh:mm");
        }
    }
    // A date column beyond the data line's last field means the reading stopped before reaching
    // it.
    for (std::size_t c = fields.size(); c < types.size(); ++c) {
        if (typeOf(types[c]) == ColumnType::Date) {
            // A reading cut short before its time: the definition line is not at fault.
            return tooFewFields(firstDataLine, fields.size(),
                                "the block's column-definition line has " +
                                    std::to_string(types.size()));
        }
    }
    // Reached when every date field present is well shaped, so the block fails for want of a date
    // column or of the text and number columns around one.
    return subscriptOutOfRange(firstDataLine,
                               "this block's column-definition line has no date column (such as "
                               "20d) with a text column before it and a number column after it");
}

} // namespace zur
