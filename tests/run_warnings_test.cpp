// SPDX-License-Identifier: Apache-2.0
// What a run that converted says after its figures, besides the time order: a last line without
// its line end, and a Date file of several stations.

#include "conversion/conversion_run.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zur {
namespace {

using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

// The two header lines of the named layout: the column names, then a line of their formats.
const std::string kNamed = "agency_cd\tsite_no\tdatetime\ttz_cd\t1_00060\t1_00060_cd\r\n"
                           "5s\t15s\t20d\t6s\t14n\t10s\r\n";
// The older layout's two header lines, with six columns and the flow last.
const std::string kClassic = "station\ttime\ttz\tc\ts\tflow\r\n5s\t15s\t6s\t4s\t10n\t12n\r\n";

// One named-layout row without its line end; every row has flow 12, code A, and the date
// 2012-05-01.
std::string named(const std::string& station, const std::string& time) {
    return "USGS\t" + station + "\t2012-05-01 " + time + "\tEDT\t12\tA";
}

// A source, whether a Date file is asked for, and the warnings expected, in order.
struct WarningCase {
    const char* name;
    std::string source;
    bool writeDate;
    std::vector<std::string> warnings;
};

class RunWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(RunWarningTest, SaysEachOnceAfterTheFigures) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"), GetParam().source);
    const auto result = runConversion({.sourcePaths = {folder.path("in.rdb")},
                                       .outputPath = folder.path("o.txt"),
                                       .writeVask = true,
                                       .writeDate = GetParam().writeDate},
                                      systemFileSystem());
    ASSERT_TRUE(result) << result.error().message();
    // The lists must match exactly, so each warning must appear once and in the order given.
    EXPECT_EQ(runWarnings(result.value()), GetParam().warnings);
}

const std::string kUnended = "Warning: line 4: the file ends without a line end; if the download "
                             "was cut short, its last reading may be cut too";

// Only the named layout warns of an unended last line. The two-station warning appears only when a
// Date file is written, and counts distinct stations, so A, B and A again is two.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunWarningTest,
    ::testing::Values(
        WarningCase{"NamedEndedLines", kNamed + named("01646500", "00:15") + "\r\n", true, {}},
        WarningCase{"NamedLastLineUnended",
                    kNamed + named("01646500", "00:15") + "\r\n" + named("01646500", "00:30"),
                    false,
                    {kUnended}},
        // The older layout's files often end so.
        WarningCase{"OlderLayoutLastLineUnended",
                    kClassic + "0101\t201105241315\tEST\tA\t1.0\t12.5\r\n" +
                        "0101\t201105241330\tEST\tA\t1.0\t12.6",
                    true,
                    {}},
        WarningCase{"TwoStationsInTheDateFile",
                    kNamed + named("01646500", "00:15") + "\r\n" + named("01638500", "00:15") +
                        "\r\n",
                    true,
                    {"Warning: the Date file holds the readings of 2 stations under the name of "
                     "the last (01638500); convert each site on its own for a Date file per "
                     "site"}},
        WarningCase{"TwoStationsWithoutADateFile",
                    kNamed + named("01646500", "00:15") + "\r\n" + named("01638500", "00:15") +
                        "\r\n",
                    false,
                    {}},
        // Counted as stations, not as series: the first again after the second is two.
        WarningCase{"ThreeSeriesOfTwoStationsUnended",
                    kNamed + named("A", "00:15") + "\r\n" + named("B", "00:15") + "\r\n" +
                        named("A", "00:30"),
                    true,
                    {"Warning: line 5: the file ends without a line end; if the download was cut "
                     "short, its last reading may be cut too",
                     "Warning: the Date file holds the readings of 2 stations under the name of "
                     "the last (A); convert each site on its own for a Date file per site"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateFileTest, OfSeveralStationsKeepsItsOneStationForm) {
    ScratchFolder folder;
    writeFile(folder.path("in.rdb"),
              kNamed + named("01646500", "00:15") + "\r\n" + named("01638500", "00:15") + "\r\n");
    const auto result = runConversion({.sourcePaths = {folder.path("in.rdb")},
                                       .outputPath = folder.path("o.txt"),
                                       .writeDate = true},
                                      systemFileSystem());
    ASSERT_TRUE(result) << result.error().message();
    // The Date file is named by appending "Date.txt" to the output path. It keeps one head naming
    // the last station, and every reading follows it; 00:15 prints as 12:15:00 AM.
    EXPECT_EQ(readFile(folder.path("o.txtDate.txt")),
              "# 01638500\r\n# \r\nDATE\tFLOW\r\n5/1/2012 12:15:00 AM\t12\r\n"
              "5/1/2012 12:15:00 AM\t12\r\n");
}

} // namespace
} // namespace zur
