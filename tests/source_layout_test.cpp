// Which columns a file's readings come from, decided from its header lines and first reading.

#include "conversion/source_layout.h"

#include <gtest/gtest.h>
#include <string>

namespace zur {
namespace {

const char* const kNames = "agency_cd\tsite_no\tdatetime\ttz_cd\t69928_00060\t69928_00060_cd";
const char* const kDefinitions = "5s\t15s\t20d\t6s\t14n\t10s";
const char* const kFirst = "USGS\t01010000\t2011-05-20 00:00\tEST\t41.0\tA";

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
    const auto layout = chooseLayout(c.names, c.definitions, c.first, c.flowColumn, 30);
    ASSERT_TRUE(layout) << layout.error().description;
    const SourceLayout& l = layout.value();
    EXPECT_EQ(l.time == SourceLayout::Time::Named, c.named);
    EXPECT_EQ(l.stationField, c.station);
    EXPECT_EQ(l.timeField, c.time);
    EXPECT_EQ(l.flowField, c.flow);
    EXPECT_EQ(l.flowColumn, c.chosenColumn);
}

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

TEST(LayoutTest, AColumnNameTheFileDoesNotHaveIsAnError) {
    const auto layout = chooseLayout(kNames, kDefinitions, kFirst, "99999_00060", 17);
    ASSERT_FALSE(layout);
    EXPECT_EQ(layout.error().number, 9);
    EXPECT_EQ(layout.error().description,
              "Subscript out of range: line 17: no column named '99999_00060' on the "
              "column-name line");
}

TEST(LayoutTest, TheNamedTimeHasThreeShapes) {
    for (const char* good : {"2011-05-20", "2011-05-20 13:15", "2011-05-20 13:15:59"}) {
        EXPECT_TRUE(hasNamedTimeShape(good)) << good;
    }
    for (const char* bad : {"", "201105201315", "2011-05-20T13:15", "2011-5-20 13:15",
                            "2011-05-20 13:15:5", "2011/05/20", "2011-05-20 13-15"}) {
        EXPECT_FALSE(hasNamedTimeShape(bad)) << bad;
    }
}

} // namespace
} // namespace zur
