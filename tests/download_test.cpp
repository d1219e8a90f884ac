// SPDX-License-Identifier: Apache-2.0
// Whole downloads as the archive serves them: time zones, several sites in one file, columns by
// name, a series per station, the parameter in the VASK name and readings out of time order.

#include "conversion/block_comments.h"
#include "conversion/output_files.h"
#include "memory_conversion.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zur {
namespace {

const std::string kZonedHead = "#  USGS 01010000 SOME RIVER AT A TOWN\r\n"
                               "agency_cd\tsite_no\tdatetime\ttz_cd\t01_00060\t01_00060_cd\r\n"
                               "5s\t15s\t20d\t6s\t14n\t10s\r\n";
const std::string kUnzonedHead = "agency_cd\tsite_no\tdatetime\t01_00060\t01_00060_cd\r\n"
                                 "5s\t15s\t20d\t14n\t10s\r\n";

// The station defaults to one site; a fourth brace value sets another.
struct Reading {
    std::string time, zone, flow;
    std::string station = "01010000";
};

// Each row has the six fields of kZonedHead, ending in the qualifier "A".
std::string zoned(const std::vector<Reading>& readings) {
    std::string text;
    for (const Reading& r : readings) {
        text += "USGS\t" + r.station + "\t" + r.time + "\t" + r.zone + "\t" + r.flow + "\tA\r\n";
    }
    return text;
}

// The reading's zone is ignored, since the unzoned layout has no zone column.
std::string unzoned(const std::vector<Reading>& readings) {
    std::string text;
    for (const Reading& r : readings) {
        text += "USGS\t" + r.station + "\t" + r.time + "\t" + r.flow + "\tA\r\n";
    }
    return text;
}

// An empty flow column leaves the choice of column to the converter.
Result<MemoryConversion> convert(const std::string& source, ShownTimes times = ShownTimes::AsGiven,
                                 std::string flowColumn = "", bool skipMissing = false) {
    PassOptions options;
    options.flowColumn = std::move(flowColumn);
    options.skipMissing = skipMissing;
    options.times = times;
    return convertBytes(source, options);
}

// --- zones ---------------------------------------------------------------------------------

struct ZoneTextCase {
    const char* name;
    std::string zone;
    bool skipMissing;
    std::string flow;
    // An empty description means the case must convert.
    std::string description; // empty: converts
};

class ZoneTextTest : public ::testing::TestWithParam<ZoneTextCase> {};

TEST_P(ZoneTextTest, EveryReadingNamesAKnownZone) {
    const ZoneTextCase& c = GetParam();
    const auto result = convert(kZonedHead + zoned({{"2012-03-11 01:00", "EST", "5"},
                                                    {"2012-03-11 01:15", c.zone, c.flow}}),
                                ShownTimes::AsGiven, "", c.skipMissing);
    if (c.description.empty()) {
        ASSERT_TRUE(result) << result.error().description;
        return;
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, 13);
    EXPECT_EQ(result.error().description, c.description);
    // The cause is not a missing flow, so the window would not offer to leave readings out.
    EXPECT_NE(result.error().cause, ErrorCause::ReadingWithoutFlow);
}

// Zones match in any case and with blanks around them; an unknown zone fails even on a reading
// that skipMissing would leave out, so zones are checked before flows.
INSTANTIATE_TEST_SUITE_P(
    Zones, ZoneTextTest,
    ::testing::Values(
        ZoneTextCase{"Known", "EST", false, "6", ""},
        ZoneTextCase{"AnyCaseAndBlanks", " eSt  ", false, "6", ""},
        ZoneTextCase{"Unknown", "CET", false, "6",
                     "Type mismatch: line 5: time zone 'CET' is not one of the zones this "
                     "program knows"},
        ZoneTextCase{"Empty", "", false, "6",
                     "Type mismatch: line 5: time zone '' is not one of the zones this program "
                     "knows"},
        ZoneTextCase{"OnAReadingLeftOut", "XST", true, "Ice",
                     "Type mismatch: line 5: time zone 'XST' is not one of the zones this "
                     "program knows"}),
    [](const auto& info) { return std::string(info.param.name); });

struct GapCase {
    const char* name;
    std::vector<Reading> readings;
    FigureTexts figures;
};

class ElapsedGapTest : public ::testing::TestWithParam<GapCase> {};

// Gaps are measured in elapsed time using each reading's zone, and none of these readings counts
// as out of order.
TEST_P(ElapsedGapTest, GapsAreElapsedTime) {
    const auto result = convert(kZonedHead + zoned(GetParam().readings));
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(result.value().pass.figures, GetParam().figures);
    EXPECT_EQ(result.value().pass.outOfOrder, 0);
}

// The figure order is longest skip, its start and end, smallest and largest change, then minimum
// and maximum flow. In spring, 01:45 EST to 03:00 EDT is only 15 minutes elapsed, so the longest
// gap is 03:15 to 03:45, 30 minutes. In the repeated hour, 01:30 EDT to 01:00 EST is also 30
// minutes, and the first 30-minute gap keeps the skip. The last case has 01:00 to 01:45 EST, 45
// minutes or 0.03125 days.
INSTANTIATE_TEST_SUITE_P(
    DaylightSaving, ElapsedGapTest,
    ::testing::Values(
        GapCase{"SpringForwardIsNoGap",
                {{"2012-03-11 01:30", "EST", "1"},
                 {"2012-03-11 01:45", "EST", "2"},
                 {"2012-03-11 03:00", "EDT", "3"},
                 {"2012-03-11 03:15", "EDT", "4"},
                 {"2012-03-11 03:45", "EDT", "5"}},
                {"0.0208333333333333", "03/11/2012 03:15", "03/11/2012 03:45", "1", "1", "1", "5"}},
        GapCase{"TheRepeatedHourGoesOn",
                {{"2012-11-04 01:00", "EDT", "1"},
                 {"2012-11-04 01:30", "EDT", "2"},
                 {"2012-11-04 01:00", "EST", "3"},
                 {"2012-11-04 01:15", "EST", "4"}},
                {"0.0208333333333333", "11/04/2012 01:00", "11/04/2012 01:30", "1", "1", "1", "4"}},
        GapCase{"ARealGapInsideTheRepeatedHour",
                {{"2012-11-04 01:30", "EDT", "1"},
                 {"2012-11-04 01:45", "EDT", "2"},
                 {"2012-11-04 01:00", "EST", "3"},
                 {"2012-11-04 01:45", "EST", "4"}},
                {"0.03125", "11/04/2012 01:00", "11/04/2012 01:45", "1", "1", "1", "4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- shown times -----------------------------------------------------------------------------

struct ShownCase {
    const char* name;
    ShownTimes times;
    std::vector<Reading> readings;
    std::string vaskRows; // after the header
    std::string dateRows; // after the header
    std::string skipStart, skipEnd;
};

class ShownTimesTest : public ::testing::TestWithParam<ShownCase> {};

// One choice of shown times has to reach the VASK rows, the Date rows, the skip figures and the
// picture alike.
TEST_P(ShownTimesTest, ShowsEveryTimeTheSameWay) {
    const ShownCase& c = GetParam();
    HydrographSummary picture;
    PassOptions options;
    options.times = c.times;
    options.hydrograph = &picture;
    const auto result = convertBytes(kZonedHead + zoned(c.readings), options);
    ASSERT_TRUE(result) << result.error().description;
    const MemoryConversion& m = result.value();
    EXPECT_EQ(m.vask, std::string(kVaskHeader) + c.vaskRows);
    EXPECT_EQ(m.date, "# 01010000\r\n# \r\nDATE\tFLOW\r\n" + c.dateRows);
    EXPECT_EQ(m.pass.figures[Figure::SkipStart], c.skipStart);
    EXPECT_EQ(m.pass.figures[Figure::SkipEnd], c.skipEnd);
    // The picture's time axis runs over the same shown times: from the first reading, which
    // starts the skip, to the last, which ends it.
    const HydrographLines lines =
        picture.lines(m.pass.flowColumn, m.pass.hasSkip, m.pass.skipStart, m.pass.skipEnd);
    EXPECT_EQ(lines.firstSeconds, m.pass.skipStart.seconds());
    EXPECT_EQ(lines.lastSeconds, m.pass.skipEnd.seconds());
    EXPECT_EQ(lines.skipStartText, c.skipStart);
}

// The VASK minute column is minutes of the day: 00:30 EDT in standard time is 23:30 EST the day
// before, 1410. 18:45 EST is 23:45 UTC, 1425. 20:15 NST (UTC-3:30) is 23:45 UTC. 09:00 ChST
// (UTC+10) is 23:00 UTC the day before. 21:30 PDT is 04:30 UTC, which is 23:30 at UTC-5. 13:15 EST
// is 18:15 UTC, 23:45 at +5:30. 22:00 HST plus 23 hours is 07:00 two days on, 420. 00:30 ChST less
// 23 hours is 15:30 two days back, 930. At midnight the Date file gives the date alone.
INSTANTIATE_TEST_SUITE_P(
    Times, ShownTimesTest,
    ::testing::Values(
        ShownCase{
            "AsWritten",
            ShownTimes::AsGiven,
            {{"2012-07-01 00:30", "EDT", "1"}, {"2012-07-01 00:45", "EDT", "2"}},
            "U01010000.00060\t2012\t07\t01\t30\t1\r\nU01010000.00060\t2012\t07\t01\t45\t2\r\n",
            "7/1/2012 12:30:00 AM\t1\r\n7/1/2012 12:45:00 AM\t2\r\n",
            "07/01/2012 00:30",
            "07/01/2012 00:45"},
        ShownCase{
            "StandardBackAcrossADay",
            ShownTimes::Standard,
            {{"2012-07-01 00:30", "EDT", "1"}, {"2012-07-01 01:00", "EDT", "2"}},
            "U01010000.00060\t2012\t06\t30\t1410\t1\r\nU01010000.00060\t2012\t07\t01\t0\t2\r\n",
            "6/30/2012 11:30:00 PM\t1\r\n7/1/2012\t2\r\n",
            "06/30/2012 23:30",
            "07/01/2012 00:00"},
        ShownCase{
            "StandardLeavesStandardTimes",
            ShownTimes::Standard,
            {{"2012-11-04 01:45", "EDT", "1"}, {"2012-11-04 01:00", "EST", "2"}},
            "U01010000.00060\t2012\t11\t04\t45\t1\r\nU01010000.00060\t2012\t11\t04\t60\t2\r\n",
            "11/4/2012 12:45:00 AM\t1\r\n11/4/2012 1:00:00 AM\t2\r\n",
            "11/04/2012 00:45",
            "11/04/2012 01:00"},
        ShownCase{
            "UtcOnAcrossAYear",
            ShownTimes::Utc,
            {{"2012-12-31 18:45", "EST", "1"}, {"2012-12-31 19:00", "EST", "2"}},
            "U01010000.00060\t2012\t12\t31\t1425\t1\r\nU01010000.00060\t2013\t01\t01\t0\t2\r\n",
            "12/31/2012 11:45:00 PM\t1\r\n1/1/2013\t2\r\n",
            "12/31/2012 23:45",
            "01/01/2013 00:00"},
        ShownCase{
            "UtcOfAHalfHourZoneOnAcrossADay",
            ShownTimes::Utc,
            {{"2012-02-28 20:15", "NST", "1"}, {"2012-02-28 21:00", "NST", "2"}},
            "U01010000.00060\t2012\t02\t28\t1425\t1\r\nU01010000.00060\t2012\t02\t29\t30\t2\r\n",
            "2/28/2012 11:45:00 PM\t1\r\n2/29/2012 12:30:00 AM\t2\r\n",
            "02/28/2012 23:45",
            "02/29/2012 00:30"},
        ShownCase{
            "UtcBackAcrossAYear",
            ShownTimes::Utc,
            {{"2013-01-01 09:00", "ChST", "1"}, {"2013-01-01 10:30", "ChST", "2"}},
            "U01010000.00060\t2012\t12\t31\t1380\t1\r\nU01010000.00060\t2013\t01\t01\t30\t2\r\n",
            "12/31/2012 11:00:00 PM\t1\r\n1/1/2013 12:30:00 AM\t2\r\n",
            "12/31/2012 23:00",
            "01/01/2013 00:30"},
        ShownCase{
            "AtEasternStandardTimeFromPacificDaylightTimeOnAcrossADay",
            ShownTimes::fixed(-5 * 3600, "EST"),
            {{"2012-07-01 21:30", "PDT", "1"}, {"2012-07-01 22:00", "PDT", "2"}},
            "U01010000.00060\t2012\t07\t01\t1410\t1\r\nU01010000.00060\t2012\t07\t02\t0\t2\r\n",
            "7/1/2012 11:30:00 PM\t1\r\n7/2/2012\t2\r\n",
            "07/01/2012 23:30",
            "07/02/2012 00:00"},
        ShownCase{
            "AtAnOffsetOnAcrossAYear",
            ShownTimes::fixed(5 * 3600 + 1800),
            {{"2012-12-31 13:15", "EST", "1"}, {"2012-12-31 13:45", "EST", "2"}},
            "U01010000.00060\t2012\t12\t31\t1425\t1\r\nU01010000.00060\t2013\t01\t01\t15\t2\r\n",
            "12/31/2012 11:45:00 PM\t1\r\n1/1/2013 12:15:00 AM\t2\r\n",
            "12/31/2012 23:45",
            "01/01/2013 00:15"},
        ShownCase{
            "AtAnOffsetMoreThanADayOn",
            ShownTimes::fixed(23 * 3600),
            {{"2012-03-01 22:00", "HST", "1"}, {"2012-03-01 22:15", "HST", "2"}},
            "U01010000.00060\t2012\t03\t03\t420\t1\r\nU01010000.00060\t2012\t03\t03\t435\t2\r\n",
            "3/3/2012 7:00:00 AM\t1\r\n3/3/2012 7:15:00 AM\t2\r\n",
            "03/03/2012 07:00",
            "03/03/2012 07:15"},
        ShownCase{
            "AtAnOffsetMoreThanADayBack",
            ShownTimes::fixed(-23 * 3600),
            {{"2013-01-01 00:30", "ChST", "1"}, {"2013-01-01 00:45", "ChST", "2"}},
            "U01010000.00060\t2012\t12\t30\t930\t1\r\nU01010000.00060\t2012\t12\t30\t945\t2\r\n",
            "12/30/2012 3:30:00 PM\t1\r\n12/30/2012 3:45:00 PM\t2\r\n",
            "12/30/2012 15:30",
            "12/30/2012 15:45"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownTimesTest, ABlockWithoutZonesCannotShowThemOtherwise) {
    const std::string classic = "station\ttime\ttz\tc\td\tflow\r\n5s\t15s\t4s\t4s\t4s\t8n\r\n"
                                "0123\t201105241315\tEST\tA\t1\t5\r\n";
    const std::string second = "agency_cd\tsite_no\tdatetime\t01_00060\r\n5s\t15s\t20d\t14n\r\n";
    const std::pair<std::string, const char*> cases[] = {
        {kUnzonedHead + unzoned({{"2012-07-01 00:30", "", "1"}}),
         "Subscript out of range: line 3: showing times in standard time needs a time-zone "
         "column (tz_cd), and this block has none"},
        {classic, "Subscript out of range: line 3: showing times in standard time needs a "
                  "time-zone column (tz_cd), and the older layout has none"},
        {kZonedHead + zoned({{"2012-07-01 00:30", "EDT", "1"}}) + second +
             "USGS\t02020000\t2012-07-01 00:30\t5\r\n",
         "Subscript out of range: line 7: showing times in standard time needs a time-zone "
         "column (tz_cd), and this block has none"}};
    for (const auto& [source, description] : cases) {
        const auto result = convert(source, ShownTimes::Standard);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().number, 9);
        EXPECT_EQ(result.error().description, description);
        EXPECT_EQ(result.error().cause, ErrorCause::TimesNeedZones);
        // The same sources convert when times are shown as written.
        EXPECT_TRUE(convert(source, ShownTimes::AsGiven));
    }
    // A fixed zone or offset needs zones alike, and the error names it.
    const std::pair<ShownTimes, std::string> fixed[] = {
        {ShownTimes::fixed(-5 * 3600, "EST"), "EST (UTC-05:00)"},
        {ShownTimes::fixed(-(3 * 3600 + 1800)), "UTC-03:30"}};
    for (const auto& [times, named] : fixed) {
        const auto result = convert(kUnzonedHead + unzoned({{"2012-07-01 00:30", "", "1"}}), times);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().description,
                  "Subscript out of range: line 3: showing times in " + named +
                      " needs a time-zone column (tz_cd), and this block has none");
        EXPECT_EQ(result.error().cause, ErrorCause::TimesNeedZones);
    }
}

// --- time order ------------------------------------------------------------------------------

struct OrderCase {
    const char* name;
    std::string source;
    std::int64_t outOfOrder;
    std::int64_t firstLine;
    bool skipMissing = false;
};

class TimeOrderTest : public ::testing::TestWithParam<OrderCase> {};

// A reading counts as out of order when its time is not later than the reading kept before it from
// the same station; the first such line is reported.
TEST_P(TimeOrderTest, CountsReadingsNotLaterThanTheOneBefore) {
    const auto result = convert(GetParam().source, ShownTimes::AsGiven, "", GetParam().skipMissing);
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(result.value().pass.outOfOrder, GetParam().outOfOrder);
    EXPECT_EQ(result.value().pass.firstOutOfOrderLine, GetParam().firstLine);
}

const std::vector<Reading> kHour = {{"2012-05-02 10:00", "EDT", "1"},
                                    {"2012-05-02 10:15", "EDT", "2"},
                                    {"2012-05-02 10:30", "EDT", "3"}};

INSTANTIATE_TEST_SUITE_P(
    Files, TimeOrderTest,
    ::testing::Values(
        OrderCase{"InOrder", kZonedHead + zoned(kHour), 0, 0},
        OrderCase{"PastedTwice", kZonedHead + zoned(kHour) + kZonedHead + zoned(kHour), 1, 10},
        OrderCase{"AutumnWithoutZones",
                  kUnzonedHead + unzoned({{"2012-11-04 01:30", "", "1"},
                                          {"2012-11-04 01:45", "", "2"},
                                          {"2012-11-04 01:00", "", "3"},
                                          {"2012-11-04 01:15", "", "4"},
                                          {"2012-11-04 01:00", "", "5"}}),
                  2, 5},
        OrderCase{"EqualTimes",
                  kZonedHead + zoned({{"2012-05-02 10:00", "EDT", "1"},
                                      {"2012-05-02 10:00", "EDT", "2"},
                                      {"2012-05-02 09:00", "EST", "2"}}),
                  2, 5},
        OrderCase{"InterleavedStationsAreNoDisorder",
                  kZonedHead + zoned({{"2012-05-02 10:00", "EDT", "1", "A"},
                                      {"2012-05-02 10:00", "EDT", "2", "B"},
                                      {"2012-05-02 10:15", "EDT", "3", "A"},
                                      {"2012-05-02 10:15", "EDT", "4", "B"}}),
                  0, 0},
        // A reading left out is no reading before the next: only the kept ones are compared.
        OrderCase{"AfterAReadingLeftOut",
                  kZonedHead + zoned({{"2012-05-02 10:00", "EDT", "1"},
                                      {"2012-05-02 10:30", "EDT", "Ice"},
                                      {"2012-05-02 10:15", "EDT", "2"},
                                      {"2012-05-02 10:15", "EDT", "Eqp"},
                                      {"2012-05-02 10:15", "EDT", "3"}}),
                  1, 8, true},
        OrderCase{"OlderLayout",
                  "s\tt\tz\tc\td\tf\r\n5s\t15s\t4s\t4s\t4s\t8n\r\n"
                  "0123\t201105241315\tEST\tA\t1\t5\r\n0123\t201105241300\tEDT\tA\t1\t6\r\n",
                  1, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a series per station --------------------------------------------------------------------

struct SeriesCase {
    const char* name;
    std::string source;
    FigureTexts figures;
};

class SeriesTest : public ::testing::TestWithParam<SeriesCase> {};

// A series runs over consecutive readings of one station: no gap or change is taken across a
// change of station.
TEST_P(SeriesTest, NothingIsTakenAcrossTwoStations) {
    const auto result = convert(GetParam().source);
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(result.value().pass.figures, GetParam().figures);
    EXPECT_EQ(result.value().pass.outOfOrder, 0);
}

// An older-layout file with one reading every 15 minutes from 13:00 EST, in the stations and flows
// given.
std::string olderLayout(const std::vector<std::pair<std::string, std::string>>& readings) {
    std::string text = "# two rivers\r\nstation\ttime\ttz\tc\td\tflow\r\n"
                       "5s\t15s\t4s\t4s\t4s\t8n\r\n";
    int minute = 0;
    for (const auto& [station, flow] : readings) {
        text += station + "\t2011052413" + (minute < 10 ? "0" : "") + std::to_string(minute) +
                "\tEST\tA\t1\t" + flow + "\r\n";
        minute += 15;
    }
    return text;
}

// In TwoStations, station B's gap from 05/01 00:00 to 05/02 10:15 is 1 + 10.25/24 =
// 1.42708333333333 days. When readings alternate between stations, no two readings of one station
// are next to each other, so there is no skip or smallest change, and the largest change is 0. A
// second block of the same site continues the series: 10:00 to 10:30 is 0.0208333333333333 days,
// and the change is 4.
INSTANTIATE_TEST_SUITE_P(
    Stations, SeriesTest,
    ::testing::Values(
        SeriesCase{
            "TwoStations",
            kZonedHead + zoned({{"2012-05-02 10:00", "EDT", "100", "A"},
                                {"2012-05-02 10:15", "EDT", "101", "A"},
                                {"2012-05-01 00:00", "EDT", "55", "B"},
                                {"2012-05-02 10:15", "EDT", "56", "B"}}),
            {"1.42708333333333", "05/01/2012 00:00", "05/02/2012 10:15", "1", "1", "55", "101"}},
        SeriesCase{"InterleavedStations",
                   kZonedHead + zoned({{"2012-05-02 10:00", "EDT", "100", "A"},
                                       {"2012-05-02 10:00", "EDT", "5", "B"},
                                       {"2012-05-02 10:15", "EDT", "101", "A"},
                                       {"2012-05-02 10:15", "EDT", "7", "B"}}),
                   {"0", "", "", "", "0", "5", "101"}},
        // The jump from one river's last flow to the next one's first is no change in flow.
        SeriesCase{
            "TwoStationsOfTheOlderLayout",
            olderLayout({{"01", "100"}, {"01", "101"}, {"02", "55"}, {"02", "56"}}),
            {"0.0104166666666667", "05/24/2011 13:00", "05/24/2011 13:15", "1", "1", "55", "101"}},
        // Station texts are compared as bytes: a blank makes another station.
        SeriesCase{"StationsDifferByTheirBytes",
                   olderLayout({{"01", "10"}, {"01 ", "30"}, {"01", "11"}}),
                   {"0", "", "", "", "0", "10", "30"}},
        // A new block of the same site goes on with its series: the station begins one.
        SeriesCase{
            "TheSameSiteInTwoBlocks",
            kZonedHead + zoned({{"2012-05-02 10:00", "EDT", "10"}}) + kZonedHead +
                zoned({{"2012-05-02 10:30", "EDT", "14"}}),
            {"0.0208333333333333", "05/02/2012 10:00", "05/02/2012 10:30", "4", "4", "10", "14"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- several sites in one download -----------------------------------------------------------

std::string site(const std::string& station, const std::vector<std::string>& flows) {
    // Each block starts with a separator comment and a site comment, then names, definitions and
    // readings 15 minutes apart from 10:00 EDT; an empty flows list makes a block with no
    // readings.
    std::string text = "# ---\r\n#  USGS " + station + " A RIVER\r\n" +
                       "agency_cd\tsite_no\tdatetime\ttz_cd\t01_00060\t01_00060_cd\r\n"
                       "5s\t15s\t20d\t6s\t14n\t10s\r\n";
    int minute = 0;
    for (const std::string& flow : flows) {
        text += "USGS\t" + station + "\t2012-05-02 10:" + (minute < 10 ? "0" : "") +
                std::to_string(minute) + "\tEDT\t" + flow + "\tA\r\n";
        minute += 15;
    }
    return text;
}

// Another series number, gauge height before discharge, no zone column.
const std::string kOtherColumns = "agency_cd\tsite_no\tdatetime\t07_00065\t07_00065_cd\t"
                                  "08_00060\t08_00060_cd\r\n5s\t15s\t20d\t14n\t10s\t14n\t10s\r\n"
                                  "USGS\t03030000\t2012-05-02 11:00\t2.5\tA\t70\tA\r\n"
                                  "USGS\t03030000\t2012-05-02 11:15\t2.6\tA\t72\tA\r\n";

struct BlockCase {
    const char* name;
    std::string source;
    std::string flowColumn;
    bool skipMissing;
    std::int64_t records;
    std::vector<std::string> names; // the VASK names in order
    std::string figures;            // longest skip, largest change, min and max flow
};

class BlockTest : public ::testing::TestWithParam<BlockCase> {};

// VASK names are read from each line that begins with U, up to its first tab.
TEST_P(BlockTest, ReadsEveryBlock) {
    const BlockCase& c = GetParam();
    const auto result = convert(c.source, ShownTimes::AsGiven, c.flowColumn, c.skipMissing);
    ASSERT_TRUE(result) << result.error().description;
    const MemoryConversion& m = result.value();
    EXPECT_EQ(m.pass.recordCount, c.records);
    std::vector<std::string> names;
    for (std::size_t at = m.vask.find("\nU"); at != std::string::npos;
         at = m.vask.find("\nU", at + 1)) {
        names.push_back(m.vask.substr(at + 1, m.vask.find('\t', at) - at - 1));
    }
    EXPECT_EQ(names, c.names);
    const FigureTexts& f = m.pass.figures;
    EXPECT_EQ(f[Figure::LongestSkip] + " " + f[Figure::LargestChange] + " " +
                  f[Figure::MinimumFlow] + " " + f[Figure::MaximumFlow],
              c.figures);
}

// With other columns, the discharge column 08_00060 is taken over gauge height, so the maximum is
// 72 and the largest change is 2. Sites with no readings add no rows. With skipMissing, Ice leaves
// a 10:00 to 10:30 gap of 0.0208333333333333 days, and Eqp leaves station 02020000 with one
// reading.
INSTANTIATE_TEST_SUITE_P(
    Downloads, BlockTest,
    ::testing::Values(
        BlockCase{"TwoSites",
                  site("01010000", {"10", "11"}) + site("02020000", {"20", "23"}),
                  "",
                  false,
                  4,
                  {"U01010000.00060", "U01010000.00060", "U02020000.00060", "U02020000.00060"},
                  "0.0104166666666667 3 10 23"},
        BlockCase{"ThreeSitesWithOtherColumns",
                  site("01010000", {"10", "11"}) + kOtherColumns + site("02020000", {"20"}),
                  "",
                  false,
                  5,
                  {"U01010000.00060", "U01010000.00060", "U03030000.00060", "U03030000.00060",
                   "U02020000.00060"},
                  "0.0104166666666667 2 10 72"},
        BlockCase{"SitesWithoutReadingsArePassedOver",
                  site("09090000", {}) + site("01010000", {"10", "11"}) + site("08080000", {}) +
                      site("02020000", {"20"}) + site("07070000", {}),
                  "",
                  false,
                  3,
                  {"U01010000.00060", "U01010000.00060", "U02020000.00060"},
                  "0.0104166666666667 1 10 20"},
        BlockCase{"ReadingsWithoutAFlowLeftOut",
                  site("01010000", {"10", "Ice", "12"}) + site("02020000", {"Eqp", "20"}),
                  "",
                  true,
                  3,
                  {"U01010000.00060", "U01010000.00060", "U02020000.00060"},
                  "0.0208333333333333 2 10 20"},
        BlockCase{"AChosenColumnInEveryBlock",
                  site("01010000", {"10", "11"}) + site("02020000", {"20"}),
                  "01_00060",
                  false,
                  3,
                  {"U01010000.00060", "U01010000.00060", "U02020000.00060"},
                  "0.0104166666666667 1 10 20"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockTest, ABlockThatLacksTheChosenColumnOrEndsInAColumnNameLineFails) {
    const std::string twoGaugeSites =
        "agency_cd\tsite_no\tdatetime\t07_00065\r\n5s\t15s\t20d\t14n\r\n"
        "USGS\t03030000\t2012-05-02 11:00\t2.5\r\n" +
        site("01010000", {"10"});
    const auto missing = convert(twoGaugeSites, ShownTimes::AsGiven, "07_00065");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description, "Subscript out of range: line 8: no column named "
                                           "'07_00065' on the column-name line");

    // The last line but for comment lines and blank padding; either way it names the line.
    for (const char* after : {"", "# end\r\n", "\r\n  \r\n", "\r\n# end\r\n\r\n"}) {
        const auto last = convert(site("01010000", {"10"}) +
                                  "agency_cd\tsite_no\tdatetime\ttz_cd\t01_00060\r\n" + after);
        ASSERT_FALSE(last) << after;
        EXPECT_EQ(last.error().number, 9);
        EXPECT_EQ(last.error().description, "Subscript out of range: line 6: a column-name line "
                                            "ends the file, with no readings after it");
    }
}

TEST(BlockTest, ALaterBlockIsReadByTheRulesOfTheNamedLayoutOnly) {
    const std::string second = "agency_cd\tsite_no\tdatetime\ttz_cd\t01_00060\t01_00060_cd\r\n";
    struct Case {
        const char* definitions;
        const char* reading;
        int number;
        const char* description;
    };
    for (const Case& c : {
             Case{"5s\t15s\t20d\t6s\t14n\t10s", "USGS\t201205021000\t02.05.2012 10:00\tEST\t7\tA",
                  13,
                  "Type mismatch: line 8: reading time '02.05.2012 10:00' is not of the form "
                  "YYYY-MM-DD hh:mm"},
             Case{"5s\t15s\t15s\t6s\t14n\t10s", "USGS\t201205021000\t2012-05-02 10:00\tEST\t7\tA",
                  9,
                  "Subscript out of range: line 8: this block's column-definition line has no "
                  "date column (such as 20d) with a text column before it and a number column "
                  "after it"},
             // Cut short before its time: the reading is at fault, not the definition line.
             Case{"5s\t15s\t20d\t6s\t14n\t10s", "USGS\t02020000", 9,
                  "Subscript out of range: line 8: not a data line: 2 fields where the block's "
                  "column-definition line has 6"},
         }) {
        const auto result = convert(site("01010000", {"10"}) + second + c.definitions + "\r\n" +
                                    c.reading + "\r\n");
        ASSERT_FALSE(result) << c.definitions;
        EXPECT_EQ(result.error().number, c.number);
        EXPECT_EQ(result.error().description, c.description);
    }
    // Before any reading, a block passed over leaves the file's layout open.
    const std::string head = "station\ttime\ttz\tc\td\tflow\r\n5s\t15s\t4s\t4s\t4s\t8n\r\n";
    // Two older-layout heads with no reading between them: the first is passed over and the single
    // reading converts.
    const auto older = convert(head + head + "0123\t201105241315\tEST\tA\t1\t5\r\n");
    ASSERT_TRUE(older) << older.error().description;
    EXPECT_EQ(older.value().pass.recordCount, 1);
}

TEST(BlockTest, TheOlderLayoutHasNoBlocks) {
    const std::string head = "station\ttime\ttz\tc\td\tflow\r\n5s\t15s\t4s\t4s\t4s\t8n\r\n";
    // Once a reading is read, another head in the older layout is an error, not a new block.
    const auto result = convert(head + "0123\t201105241315\tEST\tA\t1\t5\r\n" + head);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().number, 13);
}

// --- columns by name and the parameter in the VASK name ---------------------------------------

TEST(NamedColumnsTest, TheVaskNameCarriesTheFlowColumnsParameter) {
    // The part after the flow column's underscore, 00065 or 00060, becomes the suffix of the VASK
    // name; 600 is 10:00 in minutes.
    const std::string source =
        "agency_cd\tsite_no\tdatetime\ttz_cd\t01_00060\t01_00060_cd\t02_00065\t02_00065_cd\r\n"
        "5s\t15s\t20d\t6s\t14n\t10s\t14n\t10s\r\n"
        "USGS\t13206000\t2012-05-02 10:00\tMDT\t410\tA\t3.2\tA\r\n";
    const auto gauge = convert(source, ShownTimes::AsGiven, "02_00065");
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge.value().vask,
              std::string(kVaskHeader) + "U13206000.00065\t2012\t05\t02\t600\t3.2\r\n");
    const auto discharge = convert(source);
    ASSERT_TRUE(discharge);
    EXPECT_EQ(discharge.value().vask,
              std::string(kVaskHeader) + "U13206000.00060\t2012\t05\t02\t600\t410\r\n");
}

// The zone column may come before the time, a T may join date and time, and seconds are optional.
TEST(NamedColumnsTest, ZoneBeforeTheTimeAndATBetweenDateAndTime) {
    const std::string source = "agency_cd\tsite_no\ttz_cd\tdatetime\t01_00060\r\n"
                               "5s\t15s\t6s\t20d\t14n\r\n"
                               "USGS\t01010000\tMDT\t2012-05-02T10:00\t41\r\n"
                               "USGS\t01010000\tMDT\t2012-05-02T10:15:00\t42\r\n";
    const auto result = convert(source);
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(result.value().vask, std::string(kVaskHeader) +
                                       "U01010000.00060\t2012\t05\t02\t600\t41\r\n"
                                       "U01010000.00060\t2012\t05\t02\t615\t42\r\n");
}

// With a 10d date-only column and three statistic columns, the 00003 column is taken, and minute 0
// is written.
TEST(NamedColumnsTest, ADailyFileConvertsItsMean) {
    const std::string source =
        "agency_cd\tsite_no\tdatetime\t8_00060_00001\t8_00060_00001_cd\t"
        "8_00060_00002\t8_00060_00002_cd\t8_00060_00003\t8_00060_00003_cd\r\n"
        "5s\t15s\t10d\t14n\t10s\t14n\t10s\t14n\t10s\r\n"
        "USGS\t01010000\t2012-05-02\t90\tA\t20\tA\t41\tA\r\n";
    const auto result = convert(source);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value().pass.flowColumn, "8_00060_00003");
    EXPECT_EQ(result.value().vask,
              std::string(kVaskHeader) + "U01010000.00060\t2012\t05\t02\t0\t41\r\n");
}

} // namespace
} // namespace zur

namespace zur {
namespace {

// --- the picture names what it shows ---------------------------------------------------------

TEST(BlockNamesTest, TheCommentsNameTheSiteAndDescribeTheFlow) {
    // Names come from the comments: the site line is matched by agency and station, with trailing
    // blanks trimmed, and the description is matched by the column's number, parameter and
    // statistic. An unknown station, an empty agency or an unlisted statistic leaves the name
    // blank.
    const std::vector<std::string> comments = {
        "# Data for the following site(s) are contained in this file",
        "#    USGS 01646500 POTOMAC RIVER NEAR WASH, DC LITTLE FALLS PUMP STA  ",
        "#            TS   parameter     Description",
        "#         69928       00060     Discharge, cubic feet per second",
        "#         69929       00065     Gage height, feet",
        "#        TS_ID  parameter  statistic  Description",
        "#         8837      00060      00003  Discharge, cubic feet per second (Mean)"};
    struct Case {
        const char* agency;
        const char* station;
        const char* column;
        const char* site;
        const char* description;
    };
    for (const Case& c : {
             Case{"USGS", "01646500", "69928_00060",
                  "POTOMAC RIVER NEAR WASH, DC LITTLE FALLS PUMP STA",
                  "Discharge, cubic feet per second"},
             Case{"USGS", "01646500", "69929_00065",
                  "POTOMAC RIVER NEAR WASH, DC LITTLE FALLS PUMP STA", "Gage height, feet"},
             Case{"USGS", "01646500", "8837_00060_00003",
                  "POTOMAC RIVER NEAR WASH, DC LITTLE FALLS PUMP STA",
                  "Discharge, cubic feet per second (Mean)"},
             Case{"USGS", "09999999", "1_00060", "", ""},
             Case{"", "01646500", "flow", "", ""},
             Case{"USGS", "01646500", "8837_00060_00001",
                  "POTOMAC RIVER NEAR WASH, DC LITTLE FALLS PUMP STA", ""},
         }) {
        const BlockNames names = namesFromComments(comments, c.agency, c.station, c.column);
        EXPECT_EQ(names.siteName, c.site) << c.station << " " << c.column;
        EXPECT_EQ(names.flowDescription, c.description) << c.column;
    }
}

// Flow columns are listed once each, in file order, joined by ", ". A block with no site comment
// shows its station number in the title. The flow title comes from the first described column.
TEST(BlockNamesTest, ThePictureOfSeveralSitesNamesEachSiteAndFlowColumn) {
    const std::string first = "#  USGS 01010000 FIRST RIVER AT A TOWN\r\n"
                              "#   77  00060  Discharge, cubic feet per second\r\n"
                              "agency_cd\tsite_no\tdatetime\ttz_cd\t77_00060\r\n"
                              "5s\t15s\t20d\t6s\t14n\r\n"
                              "USGS\t01010000\t2012-05-02 10:00\tEDT\t5\r\n"
                              "USGS\t01010000\t2012-05-02 10:15\tEDT\t6\r\n";
    const std::string second = "#  USGS 02020000 SECOND CREEK\r\n"
                               "agency_cd\tsite_no\tdatetime\ttz_cd\t78_00060\r\n"
                               "5s\t15s\t20d\t6s\t14n\r\n"
                               "USGS\t02020000\t2012-05-02 10:00\tEDT\t7\r\n";
    // A third block with the first one's column: each column is named once, in file order.
    const std::string third = "agency_cd\tsite_no\tdatetime\ttz_cd\t77_00060\r\n"
                              "5s\t15s\t20d\t6s\t14n\r\n"
                              "USGS\t03030000\t2012-05-02 10:00\tEDT\t8\r\n";
    HydrographSummary summary;
    PassOptions options;
    options.hydrograph = &summary;
    const auto converted = convertBytes(first + second + third, options);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted.value().pass.flowColumn, "77_00060, 78_00060");
    const HydrographLines lines = summary.lines(converted.value().pass.flowColumn, false, {}, {});
    ASSERT_EQ(lines.lines.size(), 3u);
    EXPECT_EQ(lines.lines[0].name, "FIRST RIVER AT A TOWN");
    EXPECT_EQ(lines.lines[1].name, "SECOND CREEK");
    EXPECT_EQ(lines.title.rfind(
                  "FIRST RIVER AT A TOWN, SECOND CREEK, 03030000 - 77_00060, 78_00060, ", 0),
              0u)
        << lines.title;
    EXPECT_EQ(lines.flowTitle, "Discharge, cubic feet per second");

    // With no comments at all, the flow title is "Flow", the line has no name and the title starts
    // with the station number.
    HydrographSummary plain;
    options.hydrograph = &plain;
    ASSERT_TRUE(convertBytes(kUnzonedHead + unzoned({{"2012-05-02 10:00", "", "1"}}), options));
    const HydrographLines unnamed = plain.lines("01_00060", false, {}, {});
    EXPECT_EQ(unnamed.flowTitle, "Flow");
    EXPECT_EQ(unnamed.lines[0].name, "");
    EXPECT_EQ(unnamed.title.rfind("01010000 - 01_00060", 0), 0u);
}

} // namespace
} // namespace zur
