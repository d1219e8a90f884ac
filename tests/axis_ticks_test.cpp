// SPDX-License-Identifier: Apache-2.0
// The picture's ticks from the span alone: round times and flows, labels that differ from each
// other and say what they are, for spans from seconds to a century.

#include "plot/axis_ticks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace zur {
namespace {

// Seconds since 30 Dec 1899 of a date and time; day numbers as the figure boxes count them.
double at(long long dayNumber, int hour = 0, int minute = 0, int second = 0) {
    // The day count is multiplied as a long long, so large and negative day numbers are fine. For
    // example, at(40683, 10) = 40683 × 86400 + 36000 = 3515047200.
    return static_cast<double>(dayNumber * 86400 + hour * 3600 + minute * 60 + second);
}

// Day numbers on the same count as at(), so at(k) is midnight of that day.
constexpr long long k20May2011 = 40683;
constexpr long long k1Oct2009 = 40087;
constexpr long long k8Nov2015 = 42316;
constexpr long long k28May2015 = 42152;
constexpr long long k31Dec2011 = 40908;
constexpr long long k1Jan1920 = 7306;
constexpr long long k1Jan2020 = 43831;

// Comparing whole label lists makes a failure print every label at once.
std::vector<std::string> labelsOf(const std::vector<AxisTick>& ticks) {
    std::vector<std::string> labels;
    for (const AxisTick& tick : ticks) {
        labels.push_back(tick.label);
    }
    return labels;
}

// maxTicks is the upper limit passed to timeTicks, and firstTick is the expected value of the
// first tick. The name becomes the test's name, so each one must be unique.
struct TimeCase {
    const char* name;
    double first;
    double last;
    int maxTicks;
    std::vector<std::string> labels;
    double firstTick;
};

class TimeTicksTest : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeTicksTest, FallOnRoundTimesWithLabelsThatSayWhatTheyAre) {
    const TimeCase& c = GetParam();
    const std::vector<AxisTick> ticks = timeTicks(c.first, c.last, c.maxTicks);
    // Labels are compared before the emptiness check, so an empty result still shows the labels
    // that were expected.
    EXPECT_EQ(labelsOf(ticks), c.labels);
    // Stops here, so front() is never called on an empty vector.
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().value, c.firstTick);
}

// ThreeWeeks and ThreeWeeksWide share one span: a limit of 10 gives 3 ticks seven days apart,
// starting 3 days in, while a limit of 12 gives 11 ticks two days apart, starting 1 day in. A
// higher limit picks a finer step. In SixYears the first tick lies 92 days after the start.
INSTANTIATE_TEST_SUITE_P(
    Spans, TimeTicksTest,
    testing::Values(
        // Years of readings: each year's label at its first of January.
        TimeCase{"SixYears",
                 at(k1Oct2009),
                 at(k8Nov2015, 23, 45),
                 10,
                 {"2010", "2011", "2012", "2013", "2014", "2015"},
                 at(k1Oct2009 + 92)},
        // The example's three weeks: Mondays, the year on the first.
        TimeCase{"ThreeWeeks",
                 at(k20May2011),
                 at(k20May2011 + 21, 11),
                 10,
                 {"May 23, 2011", "May 30", "Jun 6"},
                 at(k20May2011 + 3)},
        TimeCase{"ThreeWeeksWide",
                 at(k20May2011),
                 at(k20May2011 + 21, 11),
                 12,
                 {"May 21, 2011", "May 23", "May 25", "May 27", "May 29", "May 31", "Jun 2",
                  "Jun 4", "Jun 6", "Jun 8", "Jun 10"},
                 at(k20May2011 + 1)},
        // Within a day: quarter hours, the date on the first.
        TimeCase{"TwoAndAHalfHours",
                 at(k28May2015, 10, 37),
                 at(k28May2015, 13, 7),
                 10,
                 {"May 28, 2015 10:45", "11:00", "11:15", "11:30", "11:45", "12:00", "12:15",
                  "12:30", "12:45", "13:00"},
                 at(k28May2015, 10, 45)},
        // A day and a half: the hours repeat, so each carries its date.
        TimeCase{"DayAndAHalf",
                 at(k28May2015),
                 at(k28May2015 + 1, 12),
                 10,
                 {"May 28, 2015", "May 28 06:00", "May 28 12:00", "May 28 18:00", "May 29",
                  "May 29 06:00", "May 29 12:00"},
                 at(k28May2015)},
        // Over midnight into a new year.
        TimeCase{"IntoANewYear",
                 at(k31Dec2011, 22, 17),
                 at(k31Dec2011 + 1, 3, 17),
                 10,
                 {"Dec 31, 2011 22:30", "23:00", "23:30", "Jan 1, 2012", "00:30", "01:00", "01:30",
                  "02:00", "02:30", "03:00"},
                 at(k31Dec2011, 22, 30)},
        TimeCase{
            "NinetySeconds",
            at(k28May2015, 10, 37, 10),
            at(k28May2015, 10, 38, 40),
            8,
            {"May 28, 2015 10:37:15", "10:37:30", "10:37:45", "10:38:00", "10:38:15", "10:38:30"},
            at(k28May2015, 10, 37, 15)},
        TimeCase{"SevenMonths",
                 at(k20May2011),
                 at(k20May2011 + 214),
                 8,
                 {"Jun 2011", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
                 at(k20May2011 + 12)},
        // Two years by quarters: the month names repeat, so each carries its year.
        TimeCase{"TwoYearsByQuarters",
                 at(k1Oct2009),
                 at(k1Oct2009 + 2 * 365),
                 10,
                 {"Oct 2009", "Jan 2010", "Apr 2010", "Jul 2010", "Oct 2010", "Jan 2011",
                  "Apr 2011", "Jul 2011", "Oct 2011"},
                 at(k1Oct2009)},
        TimeCase{"ACentury",
                 at(k1Jan1920),
                 at(k1Jan2020),
                 10,
                 {"1920", "1940", "1960", "1980", "2000", "2020"},
                 at(k1Jan1920)}),
    [](const testing::TestParamInfo<TimeCase>& info) { return info.param.name; });

// 4 starts × 17 spans × 4 limits, so 272 calls. The starts include a negative day number and one a
// minute before a day boundary.
TEST(TimeTicksTest, EveryLabelIsUniqueAndEveryTickRoundAndInsideFromMinutesToACentury) {
    const double starts[] = {at(k20May2011), at(k28May2015, 10, 37, 13), at(k31Dec2011, 23, 59),
                             at(-800, 7, 5)};
    // From one minute to about a century. The last two use 365.25-day years, so the span is not a
    // whole number of days.
    const double spans[] = {60,
                            300,
                            3600,
                            5 * 3600,
                            86400,
                            1.5 * 86400,
                            3 * 86400,
                            10 * 86400,
                            21 * 86400,
                            45 * 86400,
                            100 * 86400,
                            200 * 86400,
                            365 * 86400,
                            800 * 86400,
                            6 * 365 * 86400,
                            30 * 365.25 * 86400,
                            100 * 365.25 * 86400};
    for (const double start : starts) {
        for (const double span : spans) {
            for (const int maxTicks : {5, 7, 10, 15}) {
                const std::vector<AxisTick> ticks = timeTicks(start, start + span, maxTicks);
                // Each failure names the start, span and limit that caused it.
                SCOPED_TRACE(testing::Message()
                             << "start " << start << " span " << span << " at most " << maxTicks);
                EXPECT_GE(ticks.size(), 2u);
                EXPECT_LE(ticks.size(), static_cast<std::size_t>(maxTicks));
                std::set<std::string> labels;
                for (std::size_t i = 0; i < ticks.size(); ++i) {
                    EXPECT_TRUE(labels.insert(ticks[i].label).second) << ticks[i].label;
                    EXPECT_GE(ticks[i].value, start);
                    EXPECT_LE(ticks[i].value, start + span);
                    // Below ten minutes, ticks may fall on seconds. From 600 s up, every tick must
                    // be a whole minute. fmod of a negative whole-minute value is a zero, which
                    // still compares equal to 0, so this holds before the epoch too.
                    if (span >= 600) {
                        EXPECT_EQ(std::fmod(ticks[i].value, 60), 0) << ticks[i].label;
                    }
                    if (i > 0) {
                        EXPECT_GT(ticks[i].value, ticks[i - 1].value);
                    }
                }
            }
        }
    }
}

// Half a second from .2 to .7 holds no whole second, so it gives no ticks, and a reversed span
// gives none either. A span of zero width gives exactly one tick.
TEST(TimeTicksTest, AnEmptyOrReversedSpanHasNoTicks) {
    EXPECT_TRUE(
        timeTicks(at(k20May2011, 10, 0, 0) + 0.2, at(k20May2011, 10, 0, 0) + 0.7, 10).empty());
    EXPECT_TRUE(timeTicks(at(k20May2011 + 1), at(k20May2011), 10).empty());
    EXPECT_EQ(timeTicks(at(k20May2011), at(k20May2011), 10).size(), 1u);
}

// low and high are the expected ends of the axis. logarithmic chooses which scale function the
// test calls.
struct FlowCase {
    const char* name;
    double smallest;
    double largest;
    bool logarithmic;
    double low;
    double high;
    std::vector<std::string> labels;
};

class FlowScaleTest : public testing::TestWithParam<FlowCase> {};

TEST_P(FlowScaleTest, CoversTheFlowsOnRoundTicks) {
    const FlowCase& c = GetParam();
    // The third argument is fixed per kind: 8 for linear, 10 for logarithmic.
    const FlowScale scale = c.logarithmic ? logarithmicFlowScale(c.smallest, c.largest, 10)
                                          : linearFlowScale(c.smallest, c.largest, 8);
    // Within a few units in the last place: the C runtimes' pow and log10 may round
    // differently, which moves no tick a visible distance.
    EXPECT_DOUBLE_EQ(scale.low, c.low);
    EXPECT_DOUBLE_EQ(scale.high, c.high);
    EXPECT_EQ(labelsOf(scale.ticks), c.labels);
    // Whatever the rounding, the axis must take in both the smallest and the largest flow.
    EXPECT_LE(scale.low, c.smallest);
    EXPECT_GE(scale.high, c.largest);
}

// TheExample: 41 to 66.4 becomes 40 to 70 in steps of 5, which is 7 ticks. A single flow, 7.5,
// still gets an axis of width 2, and a flow of only 0 gets 0 to 1. Labels within one scale share
// their number of decimals: "0.010" for steps of 0.005, "7.0" beside "7.5".
INSTANTIATE_TEST_SUITE_P(
    Flows, FlowScaleTest,
    testing::Values(
        // All flows above 0: the axis starts at 0 or above, never below.
        FlowCase{"YearsOfFlows", 13.7, 363.6, false, 0, 400, {"0", "100", "200", "300", "400"}},
        FlowCase{"TheExample", 41, 66.4, false, 40, 70, {"40", "45", "50", "55", "60", "65", "70"}},
        FlowCase{"SomeBelowZero", -2, 9, false, -2, 10, {"-2", "0", "2", "4", "6", "8", "10"}},
        FlowCase{"Small",
                 0.013,
                 0.042,
                 false,
                 0.01,
                 0.045,
                 {"0.010", "0.015", "0.020", "0.025", "0.030", "0.035", "0.040", "0.045"}},
        FlowCase{"OneFlow", 7.5, 7.5, false, 6.5, 8.5, {"6.5", "7.0", "7.5", "8.0", "8.5"}},
        FlowCase{"OnlyZero", 0, 0, false, 0, 1, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        // Logarithmic: the powers of ten and their 2 and 5 steps.
        FlowCase{"LogOfTheExample", 41, 66.4, true, 20, 100, {"20", "50", "100"}},
        FlowCase{"LogOfYears", 13.7, 363.6, true, 10, 500, {"10", "20", "50", "100", "200", "500"}},
        // Too many steps for the axis: the powers of ten alone.
        FlowCase{"LogOfPowersOfTen", 0.1, 1000, true, 0.1, 1000, {"0.1", "1", "10", "100", "1000"}},
        FlowCase{"LogOfManyDecades",
                 0.012,
                 250000,
                 true,
                 0.01,
                 1000000,
                 {"0.01", "0.1", "1", "10", "100", "1000", "10000", "100000", "1000000"}}),
    [](const testing::TestParamInfo<FlowCase>& info) { return info.param.name; });

TEST(FlowScaleTest, TheLargestFlowsStillGiveAFiniteAxis) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    // high − low here would be twice the largest double, yet both ends must stay finite and the
    // axis must have at least two ticks.
    const FlowScale scale = linearFlowScale(-kLargest, kLargest, 8);
    EXPECT_TRUE(std::isfinite(scale.low));
    EXPECT_TRUE(std::isfinite(scale.high));
    EXPECT_GE(scale.ticks.size(), 2u);
    // A logarithmic scale whose smallest flow is negative gets no ticks.
    EXPECT_TRUE(logarithmicFlowScale(-1, 5, 10).ticks.empty());
}

} // namespace
} // namespace zur
