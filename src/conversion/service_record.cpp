// SPDX-License-Identifier: Apache-2.0
#include "conversion/service_record.h"

#include "conversion/parameter_names.h"

namespace zur {

// Gives the pass one block per station, in the list's order, with nothing but names and no
// readings. The flow axis title is worked out once and shared by every block. A station whose
// agency is empty gets an empty site name, not a bare number.
void nameStations(ReadingPass& pass, const std::vector<ServiceStation>& stations,
                  std::string_view parameter, std::string_view unit) {
    const std::string flowTitle = flowAxisTitle(parameter, unit);
    for (const ServiceStation& station : stations) {
        const std::string siteName =
            station.agency.empty() ? std::string() : station.agency + " " + station.id;
        pass.beginBlock(BlockFacts{{}, parameter, siteName, station.id, flowTitle, false});
    }
}

std::string withoutStationWarning(std::int64_t readings) {
    return "Warning: " + std::to_string(readings) +
           " readings name no station; --station ID names it";
}

std::string duplicatesWarning(std::int64_t dropped) {
    return "Warning: " + std::to_string(dropped) +
           " duplicate readings dropped (same station and time; the latest kept)";
}

void putRecordWarnings(ConversionResult& result, std::vector<std::string> said, bool severalOffsets,
                       ShownTimes times) {
    // The several-offsets warning is added only when times are shown as written, and it goes after
    // the reader's own warnings.
    if (times == ShownTimes::AsGiven && severalOffsets) {
        said.push_back("Warning: the record's times are written at more than one UTC offset; "
                       "--times ZONE shows them at one");
    }
    // `said` goes at the front, so the record's warnings come before any the pass added already.
    result.warnings.insert(result.warnings.begin(), said.begin(), said.end());
}

// Caches the day's eight digits, so show() rewrites them only when the day changes.
void ShownTimeText::writeDate(std::int64_t day) {
    const CivilDate date = civilDateOf(day);
    // Writes digits from right to left, padding with zeros; e.g. month 7 with 2 digits writes '7'
    // at position 1, then '0' at position 0, giving "07".
    auto put = [](char* at, unsigned value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) {
            at[i] = static_cast<char>('0' + value % 10);
        }
    };
    put(date_, static_cast<unsigned>(date.year), 4);
    put(date_ + 4, date.month, 2);
    put(date_ + 6, date.day, 2);
    day_ = day;
    haveDay_ = true;
}

} // namespace zur
