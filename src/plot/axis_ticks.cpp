// SPDX-License-Identifier: Apache-2.0
#include "plot/axis_ticks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>

namespace zur {

namespace {

using namespace std::chrono;

constexpr std::int64_t kDay = 86400;
constexpr sys_days kReadingEpoch = sys_days{year{1899} / December / 30};

std::int64_t floorDiv(std::int64_t value, std::int64_t step) {
    const std::int64_t q = value / step;
    return q * step > value ? q - 1 : q;
}

std::int64_t ceilDiv(std::int64_t value, std::int64_t step) {
    return -floorDiv(-value, step);
}

enum class Unit { Second, Minute, Hour, Day, Month, Year };

struct Step {
    Unit unit;
    int count;
};

// The round steps, finest first. Weeks are seven days from a Monday.
constexpr Step kSteps[] = {
    {Unit::Second, 1},  {Unit::Second, 2},  {Unit::Second, 5},  {Unit::Second, 10},
    {Unit::Second, 15}, {Unit::Second, 30}, {Unit::Minute, 1},  {Unit::Minute, 2},
    {Unit::Minute, 5},  {Unit::Minute, 10}, {Unit::Minute, 15}, {Unit::Minute, 30},
    {Unit::Hour, 1},    {Unit::Hour, 2},    {Unit::Hour, 3},    {Unit::Hour, 6},
    {Unit::Hour, 12},   {Unit::Day, 1},     {Unit::Day, 2},     {Unit::Day, 7},
    {Unit::Day, 14},    {Unit::Month, 1},   {Unit::Month, 2},   {Unit::Month, 3},
    {Unit::Month, 6},   {Unit::Year, 1},    {Unit::Year, 2},    {Unit::Year, 5},
    {Unit::Year, 10},   {Unit::Year, 20},   {Unit::Year, 50},   {Unit::Year, 100},
    {Unit::Year, 200},  {Unit::Year, 500},  {Unit::Year, 1000}};

std::int64_t secondsOf(Unit unit) {
    switch (unit) {
    case Unit::Second:
        return 1;
    case Unit::Minute:
        return 60;
    case Unit::Hour:
        return 3600;
    default:
        return kDay;
    }
}

year_month_day dateOf(std::int64_t seconds) {
    return year_month_day{kReadingEpoch + days{floorDiv(seconds, kDay)}};
}

std::int64_t secondsAtStartOf(year_month_day date) {
    return (sys_days{date} - kReadingEpoch).count() * kDay;
}

// The tick times of one step from `first` to `last`, or none when there would be more than
// `maxTicks`.
std::optional<std::vector<std::int64_t>> tickTimes(Step step, std::int64_t first, std::int64_t last,
                                                   int maxTicks) {
    std::vector<std::int64_t> times;
    if (step.unit == Unit::Month || step.unit == Unit::Year) {
        const int months = step.unit == Unit::Year ? 12 * step.count : step.count;
        const year_month_day date = dateOf(first);
        std::int64_t index =
            static_cast<int>(date.year()) * 12LL + static_cast<unsigned>(date.month()) - 1;
        if (secondsAtStartOf(date.year() / date.month() / 1) < first) {
            ++index;
        }
        for (index = ceilDiv(index, months) * months;; index += months) {
            const year y{static_cast<int>(floorDiv(index, 12))};
            const month m{static_cast<unsigned>(index - floorDiv(index, 12) * 12 + 1)};
            const std::int64_t at = secondsAtStartOf(y / m / 1);
            if (at > last) {
                return times;
            }
            if (static_cast<int>(times.size()) == maxTicks) {
                return std::nullopt;
            }
            times.push_back(at);
        }
    }
    const std::int64_t length = secondsOf(step.unit) * step.count;
    const std::int64_t anchor = step.count % 7 == 0 ? 2 * kDay : 0; // 1 Jan 1900 was a Monday
    const std::int64_t firstIndex = ceilDiv(first - anchor, length);
    const std::int64_t lastIndex = floorDiv(last - anchor, length);
    if (lastIndex - firstIndex + 1 > maxTicks) {
        return std::nullopt;
    }
    for (std::int64_t i = firstIndex; i <= lastIndex; ++i) {
        times.push_back(anchor + i * length);
    }
    return times;
}

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string format(const char* pattern, auto... values) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, pattern, values...);
    return std::string(text, static_cast<std::size_t>(std::clamp(length, 0, 63)));
}

std::string dayText(year_month_day date, bool withYear) {
    const char* name = kMonthNames[static_cast<unsigned>(date.month()) - 1];
    const unsigned day = static_cast<unsigned>(date.day());
    return withYear ? format("%s %u, %d", name, day, static_cast<int>(date.year()))
                    : format("%s %u", name, day);
}

// A tick's label: the field of its step, with the coarser fields where they change from the
// tick before (all of them on the first tick), or on every tick when `full`.
std::string labelOf(Step step, std::int64_t at, const std::int64_t* before, bool full) {
    const year_month_day date = dateOf(at);
    const std::int64_t secondOfDay = at - floorDiv(at, kDay) * kDay;
    const bool newYear = before == nullptr || dateOf(*before).year() != date.year();
    const bool newDay = before == nullptr || floorDiv(*before, kDay) != floorDiv(at, kDay);
    switch (step.unit) {
    case Unit::Year:
        return format("%d", static_cast<int>(date.year()));
    case Unit::Month: {
        const char* name = kMonthNames[static_cast<unsigned>(date.month()) - 1];
        return newYear || full ? format("%s %d", name, static_cast<int>(date.year()))
                               : std::string(name);
    }
    case Unit::Day:
        return dayText(date, newYear);
    default:
        break;
    }
    if (secondOfDay == 0) {
        return dayText(date, newYear); // midnight: the day that starts
    }
    const int hour = static_cast<int>(secondOfDay / 3600);
    const int minute = static_cast<int>(secondOfDay / 60 % 60);
    const std::string clock = step.unit == Unit::Second ? format("%02d:%02d:%02d", hour, minute,
                                                                 static_cast<int>(secondOfDay % 60))
                                                        : format("%02d:%02d", hour, minute);
    return newDay || full ? dayText(date, newYear) + " " + clock : clock;
}

// 1, 2 or 5 times a power of ten, as that power and the factor.
struct RoundStep {
    int exponent;
    int factor;
    double value() const { return factor * std::pow(10.0, exponent); }
};

std::string numberText(double value, int exponent) {
    // Exact multiples of the step carry as many decimals as the step has, no more; flows too
    // large or steps too fine to write out in digits are written with an exponent.
    if (std::fabs(value) >= 1e15 || exponent < -9) {
        return format("%g", value);
    }
    return format("%.*f", std::max(0, -exponent), value + 0.0);
}

} // namespace

std::vector<AxisTick> timeTicks(double firstSeconds, double lastSeconds, int maxTicks) {
    std::vector<AxisTick> ticks;
    if (!(lastSeconds >= firstSeconds) || maxTicks < 1) {
        return ticks;
    }
    const auto first = static_cast<std::int64_t>(std::ceil(firstSeconds));
    const auto last = static_cast<std::int64_t>(std::floor(lastSeconds));
    for (const Step step : kSteps) {
        const std::optional<std::vector<std::int64_t>> found =
            tickTimes(step, first, last, maxTicks);
        if (!found) {
            continue;
        }
        const std::vector<std::int64_t>& times = *found;
        for (const bool full : {false, true}) {
            ticks.clear();
            std::set<std::string> seen;
            for (std::size_t i = 0; i < times.size(); ++i) {
                ticks.push_back({static_cast<double>(times[i]),
                                 labelOf(step, times[i], i == 0 ? nullptr : &times[i - 1], full)});
                seen.insert(ticks.back().label);
            }
            if (seen.size() == ticks.size()) {
                break;
            }
        }
        return ticks;
    }
    return ticks;
}

FlowScale linearFlowScale(double smallest, double largest, int maxTicks) {
    double low = smallest;
    double high = largest;
    if (!std::isfinite(low) || !std::isfinite(high) || low > high) {
        return linearFlowScale(0, 1, maxTicks);
    }
    if (!(high > low)) { // one value: a little either side, not below 0 for a flow above it
        const double pad = low != 0 ? std::fabs(low) * 0.1 : 1;
        low = smallest >= 0 ? std::max(0.0, low - pad) : low - pad;
        high += pad;
    }
    const int intervals = std::max(1, maxTicks - 1);
    // Each bound divided first: the difference of two extreme flows would overflow.
    const double raw = high / intervals - low / intervals;
    RoundStep step{static_cast<int>(std::floor(std::log10(raw))), 1};
    for (;;) {
        const double size = step.value();
        if (std::ceil(high / size) - std::floor(low / size) <= intervals) {
            break;
        }
        step.factor = step.factor == 1 ? 2 : step.factor == 2 ? 5 : 1;
        step.exponent += step.factor == 1 ? 1 : 0;
    }
    const double size = step.value();
    const auto lowIndex = static_cast<long long>(std::floor(low / size));
    const auto highIndex = static_cast<long long>(std::ceil(high / size));
    // Near the largest doubles the round bound beyond a flow may not exist: the axis then
    // ends at the last double.
    constexpr double kLast = std::numeric_limits<double>::max();
    FlowScale scale;
    scale.low = std::max(-kLast, static_cast<double>(lowIndex) * size);
    scale.high = std::min(kLast, static_cast<double>(highIndex) * size);
    for (long long i = lowIndex; i <= highIndex; ++i) {
        const double value = static_cast<double>(i) * size;
        if (std::isfinite(value)) {
            scale.ticks.push_back({value, numberText(value, step.exponent)});
        }
    }
    return scale;
}

FlowScale logarithmicFlowScale(double smallest, double largest, int maxTicks) {
    FlowScale scale;
    if (!(smallest > 0) || !(largest >= smallest) || !std::isfinite(largest)) {
        return scale;
    }
    // Steps 1, 2, 5 of each decade as (decade, factor), from the one at or below the smallest
    // flow to the one at or above the largest.
    const auto below = [](double value) {
        constexpr double kSlack = 1e-9; // log10 of a power of ten may land a hair below it
        const int decade = static_cast<int>(std::floor(std::log10(value) + kSlack));
        const double mantissa = value / std::pow(10.0, decade) * (1 + kSlack);
        return RoundStep{decade, mantissa >= 5 ? 5 : mantissa >= 2 ? 2 : 1};
    };
    const auto next = [](RoundStep s) {
        return s.factor == 5 ? RoundStep{s.exponent + 1, 1}
                             : RoundStep{s.exponent, s.factor == 1 ? 2 : 5};
    };
    RoundStep from = below(smallest);
    std::vector<RoundStep> steps{from};
    while (steps.back().value() < largest * (1 - 1e-12) || steps.size() < 2) {
        steps.push_back(next(steps.back()));
    }
    if (static_cast<int>(steps.size()) > maxTicks) {
        // Decades only, every so many when even those are too many.
        const int firstDecade = from.exponent;
        int lastDecade =
            steps.back().factor == 1 ? steps.back().exponent : steps.back().exponent + 1;
        const int every = std::max(1, (lastDecade - firstDecade + maxTicks - 1) / maxTicks);
        lastDecade = firstDecade + (lastDecade - firstDecade + every - 1) / every * every;
        steps.clear();
        for (int decade = firstDecade; decade <= lastDecade; decade += every) {
            steps.push_back({decade, 1});
        }
    }
    for (const RoundStep& s : steps) {
        scale.ticks.push_back({s.value(), numberText(s.value(), s.exponent)});
    }
    scale.low = scale.ticks.front().value;
    scale.high = scale.ticks.back().value;
    return scale;
}

} // namespace zur
