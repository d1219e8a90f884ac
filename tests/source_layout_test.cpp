// SPDX-License-Identifier: Apache-2.0
// Which columns a file's readings come from, decided from its header lines and first reading.

#include "conversion/source_layout.h"

#include <gtest/gtest.h>
#include <string>

namespace zur {
namespace {

// Checks how chooseLayout picks the station, time, zone and flow fields from a file's column-name
// line, its column-definition line and its first reading, and how parameterCodeOf and
// hasNamedTimeShape judge single strings. Each parameterized case passes the three lines plus an
// optional chosen column, then compares fields of the returned layout. A Named layout finds its
// columns by name and type letter. A file with no qualifying date column, or whose date value
// lacks the named-time shape, falls back to the Classic layout's fixed fields 0, 1 and 5. Choosing
// a column the names lack is an error quoting the line number passed last.
const char* const kNames = "agency_cd\tsite_no\tdatetime\ttz_cd\t69928_00060\t69928_00060_cd";
// One definition per column of kNames, in the same order, whose trailing letter marks text (s), a
// date (d) or a number (n).
const char* const kDefinitions = "5s\t15s\t20d\t6s\t14n\t10s";
// A reading in the Named shape: site_no at field 1, the datetime at field 2 and the discharge at
// field 4.
const char* const kFirst = "USGS\t01010000\t2011-05-20 00:00\tEST\t41.0\tA";

// One file's three lines, an optional chosen flow column (empty means none) and the layout
// expected from them: named says whether the time is Named, and station, time and flow are
// zero-based field indexes.
struct LayoutCase {
    const char* name;
    std::string names, definitions, first, flowColumn;
    bool named;
    int station, time, flow;
    std::string chosenColumn; // the flow column's name as the result carries it
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, ChoosesTheColumns) {
    const LayoutCase& c = GetParam();
    // The 30 is the line number that error text would quote; every case in this suite is expected
    // to succeed.
    const auto layout = chooseLayout(c.names, c.definitions, c.first, c.flowColumn, 30);
    ASSERT_TRUE(layout) << layout.error().description;
    const SourceLayout& l = layout.value();
    EXPECT_EQ(l.time == SourceLayout::Time::Named, c.named);
    EXPECT_EQ(l.stationField, c.station);
    EXPECT_EQ(l.timeField, c.time);
    EXPECT_EQ(l.flowField, c.flow);
    EXPECT_EQ(l.flowColumn, c.chosenColumn);
}

// Classic cases expect fields 0, 1 and 5 unless a column is chosen by name, as in
// ClassicWithAChosenColumn where flow2 stands at index 6; with no column chosen a Classic result
// carries an empty column name.
INSTANTIATE_TEST_SUITE_P(
    Files, LayoutTest,
    ::testing::Values(
        LayoutCase{"Named", kNames, kDefinitions, kFirst, "", true, 1, 2, 4, "69928_00060"},
        LayoutCase{"NamedWithSeconds", kNames, kDefinitions,
                   "USGS\t01010000\t2011-05-20 00:00:30\tEST\t41.0\tA", "", true, 1, 2, 4,
                   "69928_00060"},
        LayoutCase{"DailyDateAlone", "agency_cd\tsite_no\tdatetime\t1_00060_00003\tcd",
                   "5s\t15s\t10d\t12n\t10s", "USGS\t01010000\t2011-05-20\t41\tA", "", true, 1, 2, 3,
                   "1_00060_00003"},
        LayoutCase{"FifteenDigitStation", kNames, kDefinitions,
                   "USGS\t011234567890123\t2011-05-20 00:00\tEST\t41.0\tA", "", true, 1, 2, 4,
                   "69928_00060"},
        LayoutCase{"DischargeNotTheFirstSeries",
                   "agency_cd\tsite_no\tdatetime\ttz_cd\t1_00065\t1_00065_cd\t2_00060\t2_cd",
                   "5s\t15s\t20d\t6s\t14n\t10s\t14n\t10s",
                   "USGS\t01010000\t2011-05-20 00:00\tEST\t3.2\tA\t41.0\tA", "", true, 1, 2, 6,
                   "2_00060"},
        LayoutCase{"NoDischargeTakesTheFirstNumber",
                   "agency_cd\tsite_no\tdatetime\ttz_cd\t1_00065\t1_00065_cd",
                   "5s\t15s\t20d\t6s\t14n\t10s", "USGS\t01010000\t2011-05-20 00:00\tEST\t3.2\tA",
                   "", true, 1, 2, 4, "1_00065"},
        LayoutCase{"NoLetterIsText", kNames, "5\t15\t20D\t6\t14N\t10", kFirst, "", true, 1, 2, 4,
                   "69928_00060"},
        LayoutCase{"ChosenSecondSeries",
                   "agency_cd\tsite_no\tdatetime\ttz_cd\t1_00060\t1_cd\t2_00060\t2_cd",
                   "5s\t15s\t20d\t6s\t14n\t10s\t14n\t10s",
                   "USGS\t01010000\t2011-05-20 00:00\tEST\t3.2\tA\t41.0\tA", "2_00060", true, 1, 2,
                   6, "2_00060"},
        // Classic whenever no date column qualifies, whatever field 2 looks like.
        LayoutCase{"ClassicOlderFile", "station\treading_time\ttz\tc\tstage\tflow",
                   "16s\t16d\t6s\t4s\t10n\t12n", "01010000\t201105200000\tEST\tA\t1.6\t41.0", "",
                   false, 0, 1, 5, ""},
        LayoutCase{"ClassicWhenTheDateColumnHoldsNoNamedTime", kNames, kDefinitions,
                   "USGS\t01010000\t05/20/2011 00:00\tEST\t41.0\tA", "", false, 0, 1, 5, ""},
        LayoutCase{"ClassicWithNoNumberAfterTheDate", "site\tdatetime\tcode", "15s\t20d\t10s",
                   "01010000\t2011-05-20 00:00\tA", "", false, 0, 1, 5, ""},
        LayoutCase{"ClassicWithNoTextBeforeTheDate", "datetime\tflow", "20d\t14n",
                   "2011-05-20 00:00\t41.0", "", false, 0, 1, 5, ""},
        LayoutCase{"ClassicWithAChosenColumn", "station\ttime\ta\tb\tc\tflow\tflow2",
                   "s\ts\ts\ts\ts\tn\tn", "01\t201105200000\t\t\t\t1\t2", "flow2", false, 0, 1, 6,
                   "flow2"},
        LayoutCase{"HeaderContentNeverRead", "", "", "01\t201105200000\t\t\t\t1", "", false, 0, 1,
                   5, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Naming a flow column absent from the name line fails with number 9, and the description quotes
// the line number passed as the last argument, 17 here.
TEST(LayoutTest, AColumnNameTheFileDoesNotHaveIsAnError) {
    const auto layout = chooseLayout(kNames, kDefinitions, kFirst, "99999_00060", 17);
    ASSERT_FALSE(layout);
    EXPECT_EQ(layout.error().number, 9);
    EXPECT_EQ(layout.error().description,
              "Subscript out of range: line 17: no column named '99999_00060' on the "
              "column-name line");
}

// Accepted shapes are a dashed four-two-two date, alone or followed by one space or an uppercase T
// with a two-digit hour and minute, optionally with two-digit seconds; a lowercase t, a bare T,
// single-digit parts or other separators are rejected.
TEST(LayoutTest, TheNamedTimeHasThreeShapes) {
    for (const char* good : {"2011-05-20", "2011-05-20 13:15", "2011-05-20 13:15:59",
                             "2011-05-20T13:15", "2011-05-20T13:15:00"}) {
        EXPECT_TRUE(hasNamedTimeShape(good)) << good;
    }
    for (const char* bad :
         {"", "201105201315", "2011-05-20t13:15", "2011-05-20_13:15", "2011-05-20T",
          "2011-5-20 13:15", "2011-05-20 13:15:5", "2011/05/20", "2011-05-20 13-15"}) {
        EXPECT_FALSE(hasNamedTimeShape(bad)) << bad;
    }
}

// The columns the archive names: the station, the zone and the daily mean are found by name
// wherever they stand.
struct NamedColumnCase {
    // zone is -1 when the names hold no tz_cd column, and parameter is the five-digit code
    // expected from the flow column's name.
    const char* name;
    std::string names, definitions, first, flowColumn;
    int station, flow, zone;
    std::string parameter;
};

class NamedColumnTest : public ::testing::TestWithParam<NamedColumnCase> {};

TEST_P(NamedColumnTest, FindsTheColumnsByName) {
    const NamedColumnCase& c = GetParam();
    const auto layout = chooseLayout(c.names, c.definitions, c.first, c.flowColumn, 30);
    ASSERT_TRUE(layout) << layout.error().description;
    EXPECT_EQ(layout.value().time, SourceLayout::Time::Named);
    EXPECT_EQ(layout.value().stationField, c.station);
    EXPECT_EQ(layout.value().flowField, c.flow);
    EXPECT_EQ(layout.value().zoneField, c.zone);
    EXPECT_EQ(layout.value().parameterCode, c.parameter);
}

// In DailyMeanBeforeMaximumAndMinimum the _00003 column at index 7 wins over the _00001 and _00002
// columns before it; in OtherNamesAreDischarge the chosen column stage is used but, having no code
// in its name, reports 00060.
INSTANTIATE_TEST_SUITE_P(
    Files, NamedColumnTest,
    ::testing::Values(
        NamedColumnCase{"Instantaneous", kNames, kDefinitions, kFirst, "", 1, 4, 3, "00060"},
        NamedColumnCase{
            "ZoneBeforeTheTime",
            "agency_cd	site_no	tz_cd	datetime	69928_00060	69928_00060_cd",
            "5s	15s	6s	20d	14n	10s",
            "USGS	01010000	MDT	2011-05-20 00:00	41.0	A", "", 1, 4, 2,
            "00060"},
        NamedColumnCase{"StationAfterTheTime", "datetime	agency_cd	site_no	1_00060",
                        "20d	5s	15s	14n",
                        "2011-05-20 00:00	USGS	01010000	41.0", "", 2, 3, -1,
                        "00060"},
        NamedColumnCase{
            "DailyMeanBeforeMaximumAndMinimum",
            "agency_cd	site_no	datetime	8_00060_00001	8_00060_00001_cd	"
            "8_00060_00002	"
            "8_00060_00002_cd	8_00060_00003	8_00060_00003_cd",
            "5s	15s	20d	14n	10s	14n	10s	14n	10s",
            "USGS	01010000	2011-05-20	90	A	20	A	41	A",
            "", 1, 7, -1, "00060"},
        NamedColumnCase{
            "GaugeHeightChosen",
            "agency_cd	site_no	datetime	tz_cd	01_00060	01_cd	02_00065	"
            "02_cd",
            "5s	15s	20d	6s	14n	10s	14n	10s",
            "USGS	13206000	2011-05-20 00:00	MST	41	A	3.2	A",
            "02_00065", 1, 6, 3, "00065"},
        NamedColumnCase{"DailyStatisticChosen", "site_no	datetime	8_00010_00001",
                        "15s	20d	14n", "01010000	2011-05-20	12", "8_00010_00001", 0, 2,
                        -1, "00010"},
        NamedColumnCase{"OtherNamesAreDischarge", "site_no	datetime	flow	stage",
                        "15s	20d	14n	14n", "01010000	2011-05-20	12	2", "stage",
                        0, 3, -1, "00060"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every definition letter here is s, so no date column exists and the layout is Classic even with
// a tz_cd name and a chosen 1_00065 column: it has no zones and its parameter stays 00060.
TEST(NamedColumnTest, TheOlderLayoutHasNoZonesAndIsAlwaysDischarge) {
    const auto layout =
        chooseLayout("station	tz_cd	x	y	z	1_00065",
                     "s	s	s	s	s	n",
                     "01	201105200000	EDT			1", "1_00065", 30);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout.value().time, SourceLayout::Time::Classic);
    EXPECT_FALSE(layout.value().hasZones());
    EXPECT_EQ(layout.value().parameterCode, "00060");
}

// A code comes back only for one or more digits, an underscore, exactly five digits and optionally
// one more underscore with five digits; any other name, including the empty one or one ending in
// _cd, yields 00060.
TEST(NamedColumnTest, TheParameterCodeOfAColumnName) {
    const std::pair<const char*, const char*> cases[] = {{"69928_00060", "00060"},
                                                         {"02_00065", "00065"},
                                                         {"8_00060_00003", "00060"},
                                                         {"1_00010_00001", "00010"},
                                                         {"1_00065_cd", "00060"},
                                                         {"x_00065", "00060"},
                                                         {"_00065", "00060"},
                                                         {"1_0006", "00060"},
                                                         {"1_000650", "00060"},
                                                         {"1_00065_0001", "00060"},
                                                         {"1_00065_00003_cd", "00060"},
                                                         {"flow", "00060"},
                                                         {"", "00060"},
                                                         {"1_0006a", "00060"}};
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(parameterCodeOf(name), code) << name;
    }
}

} // namespace
} // namespace zur
