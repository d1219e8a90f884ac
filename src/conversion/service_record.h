// SPDX-License-Identifier: Apache-2.0
#pragma once
// What a service source's record tells besides its readings (the picture's names, its warnings)
// and the text of a reading's shown date and clock: one way for each, whether the readings were
// kept and replayed or streamed, so that the two ways tell a record alike to the byte.

#include "conversion/conversion_result.h"
#include "conversion/flow_record.h"
#include "conversion/reading_pass.h"
#include "conversion/service_tables.h"
#include "conversion/shown_times.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zur {

/// Each station named for the picture (as its agency and number, where its agency is known),
/// the flow axis by the parameter's name and unit: one block of `pass` a station, in order.
void nameStations(ReadingPass& pass, const std::vector<ServiceStation>& stations,
                  std::string_view parameter, std::string_view unit);

/// The warning of `readings` readings that name no station.
std::string withoutStationWarning(std::int64_t readings);
/// The warning of the readings of the series not taken (`taken(i)` false for the ith), each
/// such series named in the order met; none where no reading was left out. `series` holds
/// ServiceSeries, or anything with their parameter, statistic and count.
template <class SeriesList, class IsTaken>
std::optional<std::string> leftOutWarning(const SeriesList& series, const IsTaken& taken) {
    std::int64_t leftOut = 0;
    std::string pairs;
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (!taken(i)) {
            leftOut += series[i].count;
            pairs += (pairs.empty() ? "" : " ") + series[i].parameter +
                     (series[i].statistic.empty() ? "" : "/" + series[i].statistic);
        }
    }
    if (leftOut == 0) {
        return std::nullopt;
    }
    return "Warning: " + std::to_string(leftOut) +
           " readings of other parameters or statistics left out (" + pairs + ")";
}
/// The warning of `dropped` duplicate readings dropped.
std::string duplicatesWarning(std::int64_t dropped);

/// The record's warnings `said` put before the pass's own, with the one of times written at
/// several UTC offsets after them where they are shown as written.
void putRecordWarnings(ConversionResult& result, std::vector<std::string> said, bool severalOffsets,
                       ShownTimes times);

/// A reading's date and clock as shown, as text in the record: a run of readings of one day
/// writes its date's digits once.
class ShownTimeText {
public:
    /// `out`'s timestamp, date, clock (where `hasClock`; else none) and minute of the day, for
    /// the time `shown` seconds after the epoch as shown.
    void show(std::int64_t shown, bool hasClock, FlowRecord& out) {
        const std::int64_t day = shown >= 0 ? shown / 86400 : (shown - 86399) / 86400;
        out.timestamp = DateTime{day, static_cast<std::int32_t>(shown - day * 86400)};
        if (!haveDay_ || day != day_) {
            writeDate(day);
        }
        out.year = std::string_view(date_, 4);
        out.month = std::string_view(date_ + 4, 2);
        out.day = std::string_view(date_ + 6, 2);
        out.minuteOfDay = out.timestamp.secondOfDay / 60;
        if (hasClock) {
            const char* clock = kClockDigits.data() + out.minuteOfDay * 4;
            out.hour = std::string_view(clock, 2);
            out.minute = std::string_view(clock + 2, 2);
        } else {
            out.hour = {};
            out.minute = {};
        }
    }

private:
    // Every minute of the day's "hhmm", made by the compiler: a reading's clock is a view of
    // its four digits, with nothing written (the digits' stores cost a streamed reading more
    // than its date did).
    static constexpr std::array<char, 1440 * 4> kClockDigits = [] {
        std::array<char, 1440 * 4> digits{};
        for (int minute = 0; minute < 1440; ++minute) {
            const int hour = minute / 60;
            digits[minute * 4] = static_cast<char>('0' + hour / 10);
            digits[minute * 4 + 1] = static_cast<char>('0' + hour % 10);
            digits[minute * 4 + 2] = static_cast<char>('0' + minute % 60 / 10);
            digits[minute * 4 + 3] = static_cast<char>('0' + minute % 10);
        }
        return digits;
    }();

    void writeDate(std::int64_t day);

    std::int64_t day_ = 0;
    bool haveDay_ = false;
    char date_[8] = {};
};

} // namespace zur
