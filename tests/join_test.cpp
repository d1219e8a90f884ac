// SPDX-License-Identifier: Apache-2.0
// Several sources read as one record: a download's pages and a site's years joined, in order,
// each reading once; the errors of a join naming their file, and the kinds of time that do not
// mix.

#include "conversion/conversion_run.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace zur {
namespace {

using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

// A source for a join: written into the scratch folder unless join() leaves it out, and always
// named in the request.
struct Source {
    const char* name; // in the scratch folder; "@name" in a text stands for its path
    std::string text;
};

// "@name" replaced by the path of that file in `folder`.
std::string withPaths(std::string text, const ScratchFolder& folder,
                      const std::vector<Source>& sources) {
    // Replaces each source's @name with its path, source by source in list order, so expected
    // warnings and errors can name files whose folder changes from run to run.
    for (const Source& source : sources) {
        std::string mark(1, '@');
        mark += source.name;
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
            text.replace(at, mark.size(), folder.path(source.name));
        }
    }
    return text;
}

// The VASK input file's rows, TABs shown as blanks and without their line ends.
std::vector<std::string> rowsOf(const std::string& vask) {
    std::vector<std::string> rows;
    // Splits on CRLF; the last piece, with no CRLF after it, runs to the end of the text. Only
    // pieces starting with U are kept, which drops every other line. TABs become single spaces, so
    // U1.00060, 2020, 01, 01, 0 and 1 separated by TABs read U1.00060 2020 01 01 0 1.
    for (std::size_t start = 0; start < vask.size();) {
        const std::size_t end = vask.find("\r\n", start);
        std::string row = vask.substr(start, end - start);
        if (row.starts_with("U")) {
            for (char& c : row) {
                c = c == '\t' ? ' ' : c;
            }
            rows.push_back(row);
        }
        start = end == std::string::npos ? vask.size() : end + 2;
    }
    return rows;
}

Result<ConversionResult> join(const ScratchFolder& folder, const std::vector<Source>& sources,
                              ShownTimes times = ShownTimes::AsGiven,
                              const std::string& output = "o.txt") {
    // The paths start empty and are filled below, one per source in the listed order.
    ConversionRequest request{
        .sourcePaths = {}, .outputPath = folder.path(output), .writeVask = true, .times = times};
    for (const Source& source : sources) {
        // A source with empty text is left unwritten unless its name ends in .csv. An empty .csv
        // therefore exists as a zero-byte file, while missing.rdb in the failure cases stays
        // absent. Its path is still passed, so the request names a file that does not exist.
        if (!source.text.empty() || std::string(source.name).ends_with(".csv")) {
            writeFile(folder.path(source.name), source.text);
        }
        request.sourcePaths.push_back(folder.path(source.name));
    }
    return runConversion(request, systemFileSystem());
}

// A CSV header of six columns, without unit_of_measure or qualifier, so rows in these cases end in
// value and last_modified, the latter often empty.
const std::string kCsv = "monitoring_location_id,parameter_code,statistic_id,time,value,"
                         "last_modified\n";
// Header and column-format lines of a tab file whose flow column is 69928_00060, with its code
// column after it. Each reading row adds agency, site, local time, zone, flow and code.
const std::string kNamed = "agency_cd\tsite_no\tdatetime\ttz_cd\t69928_00060\t69928_00060_cd\r\n"
                           "5s\t15s\t20d\t6s\t14n\t10s\r\n";
// Another tab layout, with station, time, tz, c, s and flow columns; its rows give the time as
// YYYYMMDDhhmm, such as 202001010015 for 2020-01-01 00:15.
const std::string kClassic = "station\ttime\ttz\tc\ts\tflow\r\n5s\t15s\t6s\t4s\t10n\t12n\r\n";

// rows lists the expected U lines of the output after rowsOf, and its size is also the expected
// recordCount. warnings may hold @name, expanded per run.
struct JoinCase {
    const char* name;
    std::vector<Source> sources;
    std::vector<std::string> rows; // of the VASK input file
    std::vector<std::string> warnings = {};
    ShownTimes times = ShownTimes::AsGiven;
};

class JoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinTest, ReadsEverySourceAsOneRecord) {
    const JoinCase& c = GetParam();
    ScratchFolder folder;
    const auto result = join(folder, c.sources, c.times);
    // Stops the case on failure and prints the message before value() is read below.
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(rowsOf(readFile(folder.path("o.txt"))), c.rows);
    std::vector<std::string> warnings;
    // Expected warnings are compared whole and in order, after each @name becomes a path.
    for (const std::string& warning : c.warnings) {
        warnings.push_back(withPaths(warning, folder, c.sources));
    }
    EXPECT_EQ(runWarnings(result.value()), warnings);
    EXPECT_EQ(result.value().recordCount, static_cast<std::int64_t>(c.rows.size()));
}

// The warning each overlap case expects for its one duplicate: A-1 at 00:15 appears in both pages.
const std::string kDropped =
    "Warning: 1 duplicate readings dropped (same station and time; the latest kept)";

// In the first case, a.csv's 00:15 reading (value 2, revised 2020-02-03) beats b.csv's (value 20,
// revised 2020-02-02 23:59), although b.csv comes later. The rows come out in time order 0, 15,
// 30, though a.csv lists 00:15 first. With no last_modified, the second case keeps the later
// source's 20. For the tab years, 08:00 EDT shown as given is minute 480. At EST it is 07:00,
// minute 420, and 2026-01-01 00:00Z becomes 2025-12-31 19:00, minute 1140.
INSTANTIATE_TEST_SUITE_P(
    Joins, JoinTest,
    ::testing::Values(
        JoinCase{
            "PagesOverlapTheLatestRevisionKept",
            {{"a.csv", kCsv + "A-1,00060,00011,2020-01-01 00:15Z,2,2020-02-03 00:00Z\n"
                              "A-1,00060,00011,2020-01-01 00:00Z,1,2020-02-01 00:00Z\n"},
             {"b.csv", kCsv + "A-1,00060,00011,2020-01-01 00:15Z,20,2020-02-02 23:59Z\n"
                              "A-1,00060,00011,2020-01-01 00:30Z,3,2020-02-01 00:00Z\n"}},
            {"U1.00060 2020 01 01 0 1", "U1.00060 2020 01 01 15 2", "U1.00060 2020 01 01 30 3"},
            {kDropped}},
        JoinCase{"PagesOverlapWithoutRevisionsTheLaterSourcesKept",
                 {{"a.csv", kCsv + "A-1,00060,00011,2020-01-01 00:15Z,2,\n"
                                   "A-1,00060,00011,2020-01-01 00:00Z,1,\n"},
                  {"b.csv", kCsv + "A-1,00060,00011,2020-01-01 00:15Z,20,\n"}},
                 {"U1.00060 2020 01 01 0 1", "U1.00060 2020 01 01 15 20"},
                 {kDropped}},
        JoinCase{
            "TwoSitesInTwoFilesEachInTheOrderFirstMet",
            {{"b.csv", kCsv + "A-2,00060,00011,2020-01-01 00:15Z,5,\n"},
             {"a.csv", kCsv + "A-1,00060,00011,2020-01-01 00:00Z,1,\n"
                              "A-2,00060,00011,2020-01-01 00:00Z,4,\n"}},
            {"U2.00060 2020 01 01 0 4", "U2.00060 2020 01 01 15 5", "U1.00060 2020 01 01 0 1"}},
        JoinCase{"AGeoJsonPageAndACsvPage",
                 {{"a.json", "{\"type\":\"FeatureCollection\",\"features\":[{\"properties\":"
                             "{\"monitoring_location_id\":\"A-1\",\"time\":\"2020-01-01 "
                             "00:15Z\",\"value\":\"2\"}}]}\n"},
                  {"b.csv", kCsv + "A-1,00060,00011,2020-01-01 00:00Z,1,\n"}},
                 {"U1.00060 2020 01 01 0 1", "U1.00060 2020 01 01 15 2"}},
        // The older years in local time, the new ones in UTC: one series of one site.
        JoinCase{"ATabYearAndACsvYearOfOneSite",
                 {{"a.rdb", kNamed + "USGS\t01646500\t2025-07-01 08:00\tEDT\t7\tA\r\n"},
                  {"b.csv", kCsv + "USGS-01646500,00060,00011,2026-01-01 00:00Z,9,\n"}},
                 {"U01646500.00060 2025 07 01 480 7", "U01646500.00060 2026 01 01 0 9"},
                 {"Warning: the record's times are written at more than one UTC offset; "
                  "--times ZONE shows them at one"}},
        JoinCase{"ATabYearAndACsvYearAtOneZone",
                 {{"a.rdb", kNamed + "USGS\t01646500\t2025-07-01 08:00\tEDT\t7\tA\r\n"},
                  {"b.csv", kCsv + "USGS-01646500,00060,00011,2026-01-01 00:00Z,9,\n"}},
                 {"U01646500.00060 2025 07 01 420 7", "U01646500.00060 2025 12 31 1140 9"},
                 {},
                 ShownTimes::fixed(-5 * 3600, "EST")},
        // A tab file's daily means are of another statistic than a CSV's instantaneous values.
        JoinCase{"ATabColumnsStatisticTakesPartInTheSeriesChoice",
                 {{"a.rdb", "agency_cd\tsite_no\tdatetime\t1_00060_00003\t1_00060_00003_cd\r\n"
                            "5s\t15s\t20d\t14n\t10s\r\n"
                            "USGS\t01646500\t2020-01-01\t7\tA\r\n"},
                  {"b.rdb", kClassic + "01646500\t202001010015\tEST\tA\t1.0\t12\r\n"}},
                 {"U01646500.00060 2020 01 01 15 12"},
                 {"Warning: 1 readings of other parameters or statistics left out "
                  "(00060/00003)"}},
        JoinCase{"SourcesWithoutReadingsArePassedOver",
                 {{"a.csv", kCsv},
                  {"b.rdb", kNamed},
                  {"c.json", "{\"type\":\"FeatureCollection\",\"features\":[]}"},
                  {"d.csv", kCsv + "A-1,00060,00011,2020-01-01 00:00Z,1,\n"}},
                 {"U1.00060 2020 01 01 0 1"},
                 {"Warning: @a.csv holds no readings", "Warning: @b.rdb holds no readings",
                  "Warning: @c.json holds no readings"}}),
    [](const auto& info) { return std::string(info.param.name); });

// output lets a case aim the output at one of its own sources; it defaults to o.txt.
struct FailureCase {
    const char* name;
    std::vector<Source> sources; // a source with an empty text (and no .csv name) is not made
    const char* error;           // "@name" for a path
    const char* output = "o.txt";
};

class JoinFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(JoinFailureTest, FailsNamingTheSourceAndWritesNothing) {
    const FailureCase& c = GetParam();
    ScratchFolder folder;
    const auto result = join(folder, c.sources, ShownTimes::AsGiven, c.output);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), withPaths(c.error, folder, c.sources));
    // Absence of output is checked only for the default o.txt; when the output is a source file,
    // that file exists from the start.
    if (std::string(c.output) == "o.txt") {
        EXPECT_FALSE(std::filesystem::exists(folder.path("o.txt")));
    }
}

// One valid reading of A-1 at 2020-01-01 00:00Z, the partner source when a case's fault lies in
// the other file.
const std::string kGood = kCsv + "A-1,00060,00011,2020-01-01 00:00Z,1,\n";

INSTANTIATE_TEST_SUITE_P(
    Failures, JoinFailureTest,
    ::testing::Values(
        FailureCase{"ABadTimeNamesItsFileAndLine",
                    {{"a.csv", kGood},
                     {"b.csv", kCsv + "A-1,00060,00011,2020-01-01 00:15Z,1,\n"
                                      "A-1,00060,00011,2020-13-01,1,\n"}},
                    "Error 13: Type mismatch: @b.csv: line 3: reading time '2020-13-01' is not "
                    "of the form YYYY-MM-DD[ hh:mm[:ss][\xc2\xb1hh:mm]]"},
        FailureCase{"ABadFlowNamesItsFileAndLine",
                    {{"a.csv", kCsv + "A-1,00060,00011,2020-01-01 00:15Z,1x,\n"}, {"b.csv", kGood}},
                    "Error 13: Type mismatch: @a.csv: line 2: flow value '1x' is not a number"},
        FailureCase{"ATabLineNamesItsFile",
                    {{"a.csv", kGood}, {"b.rdb", kClassic + "0101\t2011052413\tEST\tA\t1\t2\r\n"}},
                    "Error 13: Type mismatch: @b.rdb: line 3: minute '' of reading time "
                    "'2011052413' is not a number"},
        FailureCase{"TimesWithoutAZoneDoNotMixWithOffsets",
                    {{"a.rdb", kClassic + "0101\t201105241315\tEST\tA\t1.0\t12\r\n"},
                     {"b.csv", kCsv + "A-0101,00060,00011,2011-05-24 18:30Z,1,\n"}},
                    "Error 13: Type mismatch: @b.csv: line 2: reading time '2011-05-24 18:30Z' "
                    "has a UTC offset, where the record's first reading's time has none"},
        FailureCase{"OffsetsDoNotMixWithTimesWithoutAZone",
                    {{"a.csv", kGood}, {"b.csv", kCsv + "A-1,00060,00011,2020-01-01 00:15,1,\n"}},
                    "Error 13: Type mismatch: @b.csv: line 2: reading time '2020-01-01 00:15' "
                    "has no UTC offset, where the record's first reading's time has one"},
        FailureCase{"NoSourceHoldsAReading",
                    {{"a.csv", kCsv}, {"b.csv", kCsv}},
                    "Error 9: Subscript out of range: no data records: none of the 2 sources "
                    "holds a reading"},
        // Opened before any is read: the bad first source is never read.
        FailureCase{"AMissingSourceFailsFirst",
                    {{"a.csv", "garbage\n"}, {"missing.rdb", ""}},
                    "Error 53: File not found: '@missing.rdb': no such file"},
        FailureCase{"TheOutputIsOneOfTheSources",
                    {{"a.csv", kGood}, {"b.csv", kGood}},
                    "Error 75: Path/File access error: '@b.csv' is one of the source files; "
                    "nothing written",
                    "b.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

// A site's older tab-separated year in local time and its newer CSV year in UTC, joined and
// shown at one zone, make the files that one source of every reading makes.
TEST(JoinTest, ATabYearAndACsvYearEqualOneFileHoldingBoth) {
    ScratchFolder folder;
    // The tab year crosses both clock changes. On 2025-03-09, 01:30 EST is 06:30Z and 03:00 EDT is
    // 07:00Z. On 2025-11-02, 01:30 EDT is 05:30Z and the later 01:15 EST is 06:15Z, so the local
    // clock goes back while UTC still rises.
    writeFile(folder.path("2025.rdb"), kNamed +
                                           "USGS\t01646500\t2025-03-09 01:30\tEST\t10.5\tA\r\n"
                                           "USGS\t01646500\t2025-03-09 03:00\tEDT\t10.7\tA\r\n"
                                           "USGS\t01646500\t2025-11-02 01:30\tEDT\t11.5\tA\r\n"
                                           "USGS\t01646500\t2025-11-02 01:15\tEST\t11.7\tA\r\n");
    writeFile(folder.path("2026.csv"), kCsv + "USGS-01646500,00060,00011,2026-01-01 04:45Z,9,\n"
                                              "USGS-01646500,00060,00011,2026-01-01 05:00Z,8,\n");
    // The same six readings, each written in UTC, as the one source the join is compared with.
    writeFile(folder.path("both.csv"), kCsv + "USGS-01646500,00060,00011,2025-03-09 06:30Z,10.5,\n"
                                              "USGS-01646500,00060,00011,2025-03-09 07:00Z,10.7,\n"
                                              "USGS-01646500,00060,00011,2025-11-02 05:30Z,11.5,\n"
                                              "USGS-01646500,00060,00011,2025-11-02 06:15Z,11.7,\n"
                                              "USGS-01646500,00060,00011,2026-01-01 04:45Z,9,\n"
                                              "USGS-01646500,00060,00011,2026-01-01 05:00Z,8,\n");
    // Both runs show times at a fixed EST, so readings given in local time and in UTC land in one
    // zone, and the two sets of files can match byte for byte.
    const auto run = [&](std::vector<std::string> sources, const char* output) {
        return runConversion({.sourcePaths = std::move(sources),
                              .outputPath = folder.path(output),
                              .writeVask = true,
                              .writeDate = true,
                              .times = ShownTimes::fixed(-5 * 3600, "EST")},
                             systemFileSystem());
    };
    const auto joined = run({folder.path("2025.rdb"), folder.path("2026.csv")}, "j.txt");
    const auto one = run({folder.path("both.csv")}, "o.txt");
    ASSERT_TRUE(joined) << joined.error().message();
    ASSERT_TRUE(one) << one.error().message();
    // The output and its Date.txt file are compared whole, then figures and warnings, so the join
    // may differ in nothing it writes or tells.
    EXPECT_EQ(readFile(folder.path("j.txt")), readFile(folder.path("o.txt")));
    EXPECT_EQ(readFile(folder.path("j.txtDate.txt")), readFile(folder.path("o.txtDate.txt")));
    EXPECT_EQ(joined.value().figures, one.value().figures);
    EXPECT_EQ(runWarnings(joined.value()), runWarnings(one.value()));
    // 2026-01-01 05:00Z shown at EST is midnight starting 2026-01-01, so the last row has minute 0
    // and flow 8.
    EXPECT_EQ(rowsOf(readFile(folder.path("j.txt"))).back(), "U01646500.00060 2026 01 01 0 8");
}

} // namespace
} // namespace zur
