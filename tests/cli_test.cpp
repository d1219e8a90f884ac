// SPDX-License-Identifier: Apache-2.0
// The console program end to end: its arguments, its report, its exit status and its files.

#include "command_line.h"
#include "conversion/output_files.h"
#include "gzip_bytes.h"
#include "test_support.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#if !defined(_WIN32)
#include <fcntl.h>
#endif
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <tuple>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zur {
namespace {

using testing::dataPath;
using testing::examplePath;
using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

// What one run of the console program left behind: its exit code and the whole of what it wrote to
// standard output and to standard error, each read back from a capture file once the run has
// ended.
struct Outcome {
    // The exit code alone, as WEXITSTATUS takes it from the wait status on POSIX or as the child
    // process reports it on Windows.
    int status;
    std::string out;
    std::string err;
};

#if !defined(_WIN32)
// Wraps one word in single quotes for /bin/sh. Inside single quotes nothing is special but the
// quote itself, so each quote becomes '\'' (close, an escaped quote, reopen): a'b becomes
// 'a'\''b'. Spaces, parentheses and $ in scratch paths, as in "continuous (1).csv", then reach the
// program as written.
std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}
#endif

// Runs the console program with the given arguments and its two streams sent to files in the
// scratch folder, then reads them back. On POSIX the command is one shell line with every word
// quoted, the program's own path included; on Windows the arguments go to the child process as a
// list.
Outcome runCli(const ScratchFolder& folder, const std::vector<std::string>& args) {
    // The dotted capture names keep the two streams apart from any file a test asks the program to
    // write.
    const std::string out = folder.path(".stdout");
    const std::string err = folder.path(".stderr");
#if defined(_WIN32)
    std::vector<std::string> line{ZUR_CLI_PATH};
    line.insert(line.end(), args.begin(), args.end());
    const int status = testing::ChildProcess(line, out, err).wait();
#else
    std::string command = quoted(ZUR_CLI_PATH);
    for (const auto& arg : args) {
        command.append(" ").append(quoted(arg));
    }
    // The redirections follow the arguments, so the shell opens both capture files before the
    // program starts, and a program that writes nothing still leaves two empty files to read.
    command.append(" >").append(quoted(out)).append(" 2>").append(quoted(err));
    // std::system returns a wait status rather than the exit code; WEXITSTATUS takes the code from
    // it, so 0, 1 and 2 compare directly with what the program returned.
    const int status = WEXITSTATUS(std::system(command.c_str()));
#endif
    Outcome outcome{status, readFile(out), readFile(err)};
    // The capture files are removed once read, so a later check of the folder's names sees only
    // what the program itself wrote there.
    std::remove(out.c_str());
    std::remove(err.c_str());
    return outcome;
}

// A tab-separated source with both outputs asked: the report goes to stdout and nothing to stderr,
// the VASK file takes the OUTPUT path as given and the Date file takes that path with "Date.txt"
// appended, so x gives xDate.txt.
TEST(CliTest, ConvertsAndPrintsTheEightLines) {
    ScratchFolder folder;
    const auto o =
        runCli(folder, {"--vask", "--date", examplePath("station.rdb"), folder.path("x")});
    // Streaming the stderr text into the failure message shows why the run failed when the status
    // is not 0.
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, readFile(dataPath("example.figures.txt")));
    EXPECT_EQ(readFile(folder.path("x")), readFile(dataPath("example.vask.txt")));
    EXPECT_EQ(readFile(folder.path("xDate.txt")), readFile(dataPath("example.date.txt")));
}

TEST(CliTest, AnEmptyFigureKeepsItsLabel) {
    ScratchFolder folder;
    // Two header lines and a single reading with flow 5. The expected report keeps every label:
    // Skip Start, Skip End and Smallest Change in Flow stand bare, while Longest Skip and Largest
    // Change read 0 and both Min and Max Flow read 5.
    writeFile(folder.path("one.rdb"), "h\r\nh\r\n01\t201105241315\t\t\t\t5\r\n");
    const auto o = runCli(folder, {"--date", folder.path("one.rdb"), folder.path("o.txt")});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "Records: 1\nLongest Skip in Record: 0\nSkip Start: \nSkip End: \n"
                     "Smallest Change in Flow: \nLargest Change in Flow: 0\nMin Flow: 5\n"
                     "Max Flow: 5\n");
}

// A command line the program must refuse as misused, before it reads or writes any file.
struct UsageCase {
    const char* name;
    // "SRC" and "OUT" are placeholders, replaced by the example source and a path in the scratch
    // folder before the run.
    std::vector<std::string> args;
    const char* problem; // the line before the usage line; "@" stands for the source path
};

class CliUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Every misuse must end with status 2, nothing on stdout, one line on stderr naming the program
// and the problem followed by the usage text, and no file made.
TEST_P(CliUsageTest, ExitsTwoWithTheProblemAndTheUsageLineAndWritesNothing) {
    ScratchFolder folder;
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        // Any argument other than the two placeholders is passed as it stands, so options and
        // their values need no rewriting.
        args.push_back(arg == "SRC"   ? examplePath("station.rdb")
                       : arg == "OUT" ? folder.path("o")
                                      : arg);
    }
    const auto o = runCli(folder, args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    std::string problem = GetParam().problem;
    // Only the first "@" is replaced; each problem names the source at most once.
    if (const std::size_t at = problem.find('@'); at != std::string::npos) {
        problem.replace(at, 1, examplePath("station.rdb"));
    }
    // usageText() comes from command_line.h, so the expected text follows any change to the
    // program's usage line.
    EXPECT_EQ(o.err, "zurconvert-cli: " + problem + "\n" + usageText());
    // The folder is empty only if no output was started: runCli has already removed its own
    // capture files.
    EXPECT_TRUE(folder.names().empty());
}

// The lambda gives each instance the case's name, which must stay a valid test name: letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CliUsageTest,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "expected a SOURCE and an OUTPUT path"},
        UsageCase{"OnePath", {"--vask", "SRC"}, "expected a SOURCE and an OUTPUT path"},
        UsageCase{"ThreePaths", {"--vask", "SRC", "OUT", "c"}, "too many arguments"},
        UsageCase{"UnknownOption", {"--bogus", "SRC", "OUT"}, "unknown option --bogus"},
        UsageCase{"NoOutputChosen",
                  {"SRC", "OUT"},
                  "The VASK file and/or Date file option(s) must be selected"},
        UsageCase{"FlowColumnWithoutName",
                  {"--vask", "SRC", "OUT", "--flow-column"},
                  "--flow-column needs a value"},
        UsageCase{"PictureOfAnotherKind",
                  {"--plot", "p.jpg", "SRC"},
                  "the picture must be a .png or .svg file: p.jpg"},
        UsageCase{"BadPictureSize",
                  {"--plot", "p.png", "--plot-size", "12x", "SRC"},
                  "--plot-size takes WIDTHxHEIGHT in pixels, from 320x200 (smaller is "
                  "unreadable) to 10000x10000"},
        UsageCase{"PictureTooSmallToRead",
                  {"--plot", "p.png", "--plot-size", "319x500", "SRC"},
                  "--plot-size takes WIDTHxHEIGHT in pixels, from 320x200 (smaller is "
                  "unreadable) to 10000x10000"},
        UsageCase{"PictureSizeAloneWithoutPicture",
                  {"--plot-size", "800x300", "SRC"},
                  "--plot-size needs --plot"},
        UsageCase{"OutputFolderThatIsAFile",
                  {"--date", "--batch", "--output-dir", "SRC", "SRC"},
                  "the output folder @ is not a folder"},
        UsageCase{"PictureSizeWithoutPicture",
                  {"--vask", "--plot-size", "800x300", "SRC", "OUT"},
                  "--plot-size needs --plot"},
        UsageCase{"ParameterOfFourDigits",
                  {"--vask", "--parameter", "0006", "SRC", "OUT"},
                  "--parameter takes a code of five digits: 0006"},
        UsageCase{"ParameterAndFlowColumn",
                  {"--vask", "--parameter", "00065", "--flow-column", "x", "SRC", "OUT"},
                  "--parameter and --flow-column both choose the flow: give one of them"},
        UsageCase{
            "PictureAloneTakesOnePath", {"--plot", "p.png", "SRC", "OUT"}, "too many arguments"},
        UsageCase{
            "OutputOptionWithoutASource", {"--vask", "-o", "OUT"}, "expected at least one SOURCE"},
        UsageCase{"OutputOptionTwice",
                  {"--vask", "-o", "OUT", "--output", "OUT", "SRC"},
                  "-o names one OUTPUT; it is given twice"},
        UsageCase{"OutputOptionInABatch",
                  {"--vask", "--batch", "-o", "OUT", "SRC", "SRC"},
                  "-o names the output of one record, not of a batch"}),
    [](const auto& info) { return std::string(info.param.name); });

// -o OUTPUT: every other path a source, together one record; one tab source as without it.
TEST(CliTest, OutputOptionJoinsSourcesIntoOneRecord) {
    ScratchFolder folder;
    const std::string header = "monitoring_location_id,time,value\n";
    // Three CSV sources of one station: the second holds only its header, the third repeats the
    // 00:15 reading of the first. 2 + 0 + 2 readings less the one duplicate leave the 3 records
    // the report counts (00:00, 00:15, 00:30), with one warning for the empty file and one for the
    // duplicate.
    writeFile(folder.path("continuous.csv"), header + "USGS-0123,2020-01-01 00:15Z,2\n"
                                                      "USGS-0123,2020-01-01 00:00Z,1\n");
    writeFile(folder.path("continuous (1).csv"), header);
    writeFile(folder.path("continuous (2).csv"), header + "USGS-0123,2020-01-01 00:30Z,4\n"
                                                          "USGS-0123,2020-01-01 00:15Z,2\n");
    const auto o =
        runCli(folder, {"--vask", "-o", folder.path("o.txt"), folder.path("continuous.csv"),
                        folder.path("continuous (1).csv"), folder.path("continuous (2).csv")});
    EXPECT_EQ(o.status, 0) << o.err;
    // Only the report's first line is compared; the figures after it depend on the joined
    // readings.
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')), "Records: 3");
    EXPECT_EQ(o.err, "Warning: " + folder.path("continuous (1).csv") +
                         " holds no readings\nWarning: 1 duplicate readings dropped (same station "
                         "and time; the latest kept)\n");
    // A VASK row holds the station, the year, month and day, the minute of the day and the flow:
    // 00:30 is minute 30, with its flow of 4 from the third source.
    EXPECT_NE(readFile(folder.path("o.txt")).find("\t2020\t01\t01\t30\t4\r\n"), std::string::npos);

    // A fault names its file, and nothing is written.
    writeFile(folder.path("b.csv"), header + "USGS-0123,2020-01-01 00:45Z,x1\n");
    // b.csv's only reading has "x1" as its flow, so joining it with a good source must fail as a
    // whole, the error naming the file that holds the fault.
    const auto bad = runCli(folder, {"--vask", "-o", folder.path("p.txt"),
                                     folder.path("continuous.csv"), folder.path("b.csv")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "Error 13: Type mismatch: " + folder.path("b.csv") +
                           ": line 2: flow value 'x1' is not a number\n");
    // The failed run left no p.txt, not even one written in part.
    EXPECT_FALSE(std::filesystem::exists(folder.path("p.txt")));

    // One tab-separated source converts as it does without -o.
    const auto one =
        runCli(folder, {"--vask", "--date", "-o", folder.path("x"), examplePath("station.rdb")});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, readFile(dataPath("example.figures.txt")));
    EXPECT_EQ(readFile(folder.path("x")), readFile(dataPath("example.vask.txt")));
    EXPECT_EQ(readFile(folder.path("xDate.txt")), readFile(dataPath("example.date.txt")));
}

TEST(CliTest, AFailureIsOneLineOnStderrAndNoFile) {
    ScratchFolder folder;
    writeFile(folder.path("bad.rdb"), "h\r\nh\r\n01\t201105241315\t\t\t\t12,6\r\n");
    const auto o = runCli(folder, {"--vask", "--date", folder.path("bad.rdb"), folder.path("o")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "Error 13: Type mismatch: line 3: flow value '12,6' is not a number\n");
    // Only the source remains: neither the VASK file nor the Date file was left behind by the
    // failed run.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"bad.rdb"});
}

TEST(CliTest, HelpAndVersionAnswer) {
    ScratchFolder folder;
    // Both spellings of the help option must print the text helpText() gives and exit 0.
    for (const char* help : {"--help", "-h"}) {
        const auto o = runCli(folder, {help});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, helpText());
    }
    const auto version = runCli(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 matches only at the start: the version line must begin with the
    // program's name and a space; the version itself is not checked.
    EXPECT_EQ(version.out.rfind("zurconvert-cli ", 0), 0u);
}

#if !defined(_WIN32)
// A report that cannot be written is a failure said on stderr; the files stay written.
TEST(CliTest, AReportThatCannotBeWrittenFailsAndSaysWhy) {
    ScratchFolder folder;
    const std::string cli = quoted(ZUR_CLI_PATH);
    const std::string err = folder.path(".err");
    // Runs one shell command with stderr captured in err; each command redirects stdout itself, so
    // every call can point it somewhere that fails in its own way.
    const auto statusOf = [&](const std::string& command) {
        return WEXITSTATUS(std::system((command + " 2>" + quoted(err)).c_str()));
    };
    // /dev/full can be opened but fails each write with ENOSPC, so the report alone fails while
    // the Date file beside it is written; the run must still end with status 1.
    EXPECT_EQ(statusOf(cli + " --date " + quoted(examplePath("station.rdb")) + " " +
                       quoted(folder.path("o")) + " >/dev/full"),
              1);
    EXPECT_EQ(readFile(err), "Error 75: Path/File access error: cannot write the report to "
                             "standard output: No space left on device\n");
    // The Date file was already in place before the report's write failed, and the failure does
    // not take it away.
    EXPECT_TRUE(std::filesystem::exists(folder.path("oDate.txt")));
    // ">&-" closes stdout before the program starts, so its write meets no descriptor at all and
    // fails with EBADF, which the message must name instead.
    EXPECT_EQ(statusOf(cli + " --date " + quoted(examplePath("station.rdb")) + " " +
                       quoted(folder.path("p")) + " >&-"),
              1);
    EXPECT_EQ(readFile(err), "Error 75: Path/File access error: cannot write the report to "
                             "standard output: Bad file descriptor\n");
    // Help and version text are reports too: when they cannot be written the run must fail with
    // status 1 rather than claim success.
    for (const char* answer : {"--help", "--version"}) {
        EXPECT_EQ(statusOf(cli + " " + answer + " >/dev/full"), 1) << answer;
    }
    // A batch gives the cause its write met, as a single run does.
    std::filesystem::copy_file(examplePath("station.rdb"), folder.path("s.rdb"));
    // The batch puts its outputs beside s.rdb; only stderr's first line is compared, as a batch
    // may add more after the write error.
    EXPECT_EQ(statusOf(cli + " --date --batch " + quoted(folder.path("s.rdb")) + " >/dev/full"), 1);
    const std::string said = readFile(err);
    EXPECT_EQ(said.substr(0, said.find('\n')),
              "Error 75: Path/File access error: cannot write the report to standard output: No "
              "space left on device");
}

#endif

// A typical file of the archive today: named columns, readings without a flow.
const std::string kNamedSource =
    "# from the archive\n"
    "agency_cd\tsite_no\tdatetime\ttz_cd\t1_00060\t1_cd\t2_00060\t2_cd\n"
    "5s\t15s\t20d\t6s\t14n\t10s\t14n\t10s\n"
    "USGS\t0123\t2011-05-24 13:00\tEST\t10.0\tA\t20\tA\n"
    "USGS\t0123\t2011-05-24 13:15\tEST\tIce\tA\t21\tA\n"
    "USGS\t0123\t2011-05-24 13:30\tEST\t10.1\tA\t23\tA\n";

TEST(CliTest, SkipMissingLeavesOutReadingsWithoutAFlowAndCountsThem) {
    ScratchFolder folder;
    writeFile(folder.path("n.rdb"), kNamedSource);
    const auto plain = runCli(folder, {"--date", folder.path("n.rdb"), folder.path("o")});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err, "Error 13: Type mismatch: line 5: flow value 'Ice' is not a number; "
                         "--skip-missing leaves such readings out\n");
    const auto skipped =
        runCli(folder, {"--skip-missing", "--date", folder.path("n.rdb"), folder.path("o")});
    // With the option the two numbered readings remain, at 13:00 and 13:30: the longest skip is 30
    // minutes, 30 / 1440 = 0.0208333333333333 of a day, and the count of readings left out ends
    // the report.
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_EQ(skipped.out, "Records: 2\nLongest Skip in Record: 0.0208333333333333\n"
                           "Skip Start: 05/24/2011 13:00\nSkip End: 05/24/2011 13:30\n"
                           "Smallest Change in Flow: 0.1\nLargest Change in Flow: 0.1\n"
                           "Min Flow: 10\nMax Flow: 10.1\nReadings without a flow: 1\n");
}

TEST(CliTest, TheNamedExampleConvertsAsTheReadmeShows) {
    ScratchFolder folder;
    // The expected report of the named.rdb example, in which five readings have no flow; it
    // differs from the station.rdb figures by its last line.
    const auto o = runCli(folder, {"--skip-missing", "--date", examplePath("named.rdb"),
                                   folder.path("named.Out.txt")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Records: 187\nLongest Skip in Record: 5.05208333333333\n"
                     "Skip Start: 05/20/2011 00:15\nSkip End: 05/25/2011 01:30\n"
                     "Smallest Change in Flow: 0.1\nLargest Change in Flow: 2\n"
                     "Min Flow: 40.9\nMax Flow: 66.1\nReadings without a flow: 5\n");
}

TEST(CliTest, FlowColumnTakesTheNamedSeries) {
    ScratchFolder folder;
    writeFile(folder.path("n.rdb"), kNamedSource);
    // The source has two flow series; --flow-column picks the second by its column name, whose
    // largest reading is 23 rather than the first series' 10.1.
    const auto second = runCli(
        folder, {"--flow-column", "2_00060", "--vask", folder.path("n.rdb"), folder.path("o")});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("Max Flow: 23\n"), std::string::npos);
    // The "=" form of the option is read as well; a name absent from the column-name line fails
    // with status 1 and leaves no output.
    const auto unknown = runCli(
        folder, {"--flow-column=99999_00060", "--vask", folder.path("n.rdb"), folder.path("p")});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "Error 9: Subscript out of range: line 4: no column named "
                           "'99999_00060' on the column-name line\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path("p")));
}

#if !defined(_WIN32)
TEST(CliTest, ParameterTakesTheNamedColumnOfItsCode) {
    ScratchFolder folder;
    // --parameter 00065 takes the column whose name carries _00065. The first VASK row names the
    // series by the station, a dot and the code, and holds minute 0 of the day with the value
    // 2.62.
    const auto height = runCli(
        folder, {"--vask", "--parameter", "00065", examplePath("named.rdb"), folder.path("h")});
    EXPECT_EQ(height.status, 0) << height.err;
    EXPECT_NE(readFile(folder.path("h")).find("U01010000.00065\t2011\t05\t20\t0\t2.62\r\n"),
              std::string::npos);
    // A code that no column name carries fails with status 1, and the message shows the suffix
    // that was looked for.
    const auto none = runCli(
        folder, {"--vask", "--parameter", "00010", examplePath("named.rdb"), folder.path("n")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "Error 9: Subscript out of range: line 10: no column name of this block "
                        "carries parameter 00010 (_00010)\n");
}

// The same readings as the archive's newer services write them, in either form: shuffled as a
// daily page is, one reading twice (overlapping pages), and a gauge height among them.
std::string serviceCsv() {
    // Ten columns, the first two unused. The rows are out of time order, the 07:05 flow comes
    // twice (1.40, then 1.41 with the later last_modified) and one row is a gauge height (00065).
    // The VASK file expected below keeps 1.41: the reading modified last wins.
    return "x,y,monitoring_location_id,parameter_code,statistic_id,time,value,unit_of_measure,"
           "qualifier,last_modified\r\n"
           ",,USGS-01646500,00060,00011,2026-03-09 07:15:00+00:00,1.31,ft^3/s,,"
           "2026-03-10 11:02:41.118000+00:00\r\n"
           ",,USGS-01646500,00065,00011,2026-03-09 07:05:00+00:00,2.50,ft,,\r\n"
           ",,USGS-01646500,00060,00011,2026-03-09 07:05:00+00:00,1.40,ft^3/s,\"['ICE', 'EST']\","
           "2026-03-10 11:02:41+00:00\r\n"
           ",,USGS-01646500,00060,00011,2026-03-09 07:05:00+00:00,1.41,ft^3/s,,"
           "2026-03-11 00:00:00+00:00\r\n"
           ",,USGS-01646500,00060,00011,2026-03-09 07:10:00+00:00,1.35,ft^3/s,,"
           "2026-03-10 11:02:41.118000+00:00\r\n";
}

// One GeoJSON feature with the properties of a CSV row. value and modified are pasted in unquoted,
// so the caller passes a JSON string with its quotes, a bare number or null, as the feature should
// hold it.
std::string serviceFeature(const char* parameter, const char* time, const char* value,
                           const char* unit, const char* modified) {
    return std::string("    {\n      \"type\": \"Feature\",\n      \"properties\": {\n") +
           "        \"monitoring_location_id\": \"USGS-01646500\",\n" +
           "        \"parameter_code\": \"" + parameter + "\",\n" +
           "        \"statistic_id\": \"00011\",\n        \"time\": \"" + time + "\",\n" +
           "        \"value\": " + value + ",\n        \"unit_of_measure\": \"" + unit +
           "\",\n        \"qualifier\": null,\n        \"last_modified\": " + modified +
           "\n      },\n      \"geometry\": null\n    }";
}

std::string serviceGeoJson() {
    // The same five readings as the CSV in two collections written one after the other, the first
    // indented and counted, the second compact. Times end in +00:00 or Z, and the 1.41 flow is a
    // bare number where the others are strings.
    return "{\n  \"type\": \"FeatureCollection\",\n  \"features\": [\n" +
           serviceFeature("00060", "2026-03-09T07:15:00+00:00", "\"1.31\"", "ft^3/s",
                          "\"2026-03-10T11:02:41.118000+00:00\"") +
           ",\n" + serviceFeature("00065", "2026-03-09T07:05:00+00:00", "\"2.50\"", "ft", "null") +
           "\n  ],\n  \"numberReturned\": 2\n}\n{\"type\": \"FeatureCollection\", \"features\": "
           "[\n" +
           serviceFeature("00060", "2026-03-09T07:05:00Z", "\"1.40\"", "ft^3/s",
                          "\"2026-03-10T11:02:41+00:00\"") +
           ",\n" +
           serviceFeature("00060", "2026-03-09T07:05:00+00:00", "1.41", "ft^3/s",
                          "\"2026-03-11T00:00:00+00:00\"") +
           ",\n" +
           serviceFeature("00060", "2026-03-09T07:10:00+00:00", "\"1.35\"", "ft^3/s",
                          "\"2026-03-10T11:02:41.118000+00:00\"") +
           "]}\n";
}

TEST(CliServiceFormsTest, CsvAndGeoJsonOfTheSameReadingsConvertAlikeCompressedOrNot) {
    ScratchFolder folder;
    writeFile(folder.path("page.csv"), serviceCsv());
    writeFile(folder.path("page.json"), serviceGeoJson());
    // The compressed copy is named .geojson, not .gz, so the reader must tell compression by the
    // bytes rather than by the name.
    writeFile(folder.path("packed.geojson"), testing::gzipMembers({serviceGeoJson()}));
    const std::string warnings =
        "Warning: 1 readings of other parameters or statistics left out (00065/00011)\n"
        "Warning: 1 duplicate readings dropped (same station and time; the latest kept)\n";
    // kVaskHeader comes from output_files.h, so the expected file follows the program's own
    // header. Minutes 425, 430 and 435 are 07:05, 07:10 and 07:15 (7 × 60 + 5 = 425), in time
    // order though the source was shuffled.
    const std::string vask = std::string(kVaskHeader) +
                             "U01646500.00060\t2026\t03\t09\t425\t1.41\r\n"
                             "U01646500.00060\t2026\t03\t09\t430\t1.35\r\n"
                             "U01646500.00060\t2026\t03\t09\t435\t1.31\r\n";
    for (const char* name : {"page.csv", "page.json", "packed.geojson"}) {
        const auto o = runCli(folder, {"--vask", "--date", folder.path(name), folder.path("o")});
        EXPECT_EQ(o.status, 0) << name << ": " << o.err;
        EXPECT_EQ(o.err, warnings) << name;
        EXPECT_NE(o.out.find("Records: 3\n"), std::string::npos) << name;
        EXPECT_EQ(readFile(folder.path("o")), vask) << name;
        // The Date file begins with the station number and a bare "# " line, then the column
        // names; its times are written in 12-hour form, with no leading zero on month, day or
        // hour.
        EXPECT_EQ(readFile(folder.path("oDate.txt")), "# 01646500\r\n# \r\nDATE\tFLOW\r\n"
                                                      "3/9/2026 7:05:00 AM\t1.41\r\n"
                                                      "3/9/2026 7:10:00 AM\t1.35\r\n"
                                                      "3/9/2026 7:15:00 AM\t1.31\r\n")
            << name;
    }
    // Each warning once per line, after the source's name, in a batch.
    const auto batch = runCli(folder, {"--vask", "--batch", "--parameter", "00060",
                                       folder.path("page.csv"), folder.path("page.json")});
    // In a batch each warning carries its source's path; giving --parameter 00060 outright still
    // leaves the gauge height out with the same warning.
    EXPECT_EQ(batch.status, 0);
    EXPECT_EQ(batch.err, folder.path("page.csv") +
                             ": Warning: 1 readings of other parameters or "
                             "statistics left out (00065/00011)\n" +
                             folder.path("page.csv") +
                             ": Warning: 1 duplicate readings dropped (same "
                             "station and time; the latest kept)\n" +
                             folder.path("page.json") +
                             ": Warning: 1 readings of other parameters or "
                             "statistics left out (00065/00011)\n" +
                             folder.path("page.json") +
                             ": Warning: 1 duplicate readings dropped (same "
                             "station and time; the latest kept)\n");
    // The other series on its own, and the flow-column option that only tab files have.
    const auto height = runCli(
        folder, {"--vask", "--parameter", "00065", folder.path("page.csv"), folder.path("h")});
    // Asking for 00065 takes the gauge height instead: its one reading, 2.50 at 07:05, becomes
    // minute 425.
    EXPECT_EQ(height.status, 0) << height.err;
    EXPECT_NE(readFile(folder.path("h")).find("U01646500.00065\t2026\t03\t09\t425\t2.50\r\n"),
              std::string::npos);
    // --flow-column applies to tab-separated files only; with a GeoJSON source the run fails with
    // status 1 and the message points to --parameter.
    const auto column = runCli(
        folder, {"--vask", "--flow-column", "value", folder.path("page.json"), folder.path("c")});
    EXPECT_EQ(column.status, 1);
    EXPECT_EQ(column.err, "Error 9: Subscript out of range: line 1: --flow-column names a column "
                          "of a tab-separated file; a CSV or GeoJSON source's series is chosen "
                          "with --parameter CODE\n");
}

TEST(CliServiceFormsTest, UtcReadingsAtAZoneEqualTheTabDownloadInStandardTime) {
    ScratchFolder folder;
    // A tab file with its own zones, EST before the clocks change and EDT after, to be shown in
    // standard time; the CSV below holds the same readings in UTC.
    writeFile(folder.path("site.rdb"),
              "agency_cd\tsite_no\tdatetime\ttz_cd\t69928_00060\t69928_00060_cd\r\n"
              "5s\t15s\t20d\t6s\t14n\t10s\r\n"
              "USGS\t01646500\t2026-03-08 01:30\tEST\t10.5\tA\r\n"
              "USGS\t01646500\t2026-03-08 01:45\tEST\t10.6\tA\r\n"
              "USGS\t01646500\t2026-03-08 03:00\tEDT\t10.7\tA\r\n"
              "USGS\t01646500\t2026-03-08 03:15\tEDT\t10.8\tA\r\n");
    // The CSV rows are shuffled, so equal outputs also show that the reading order of the source
    // does not matter.
    writeFile(folder.path("site.csv"), "monitoring_location_id,time,value\n"
                                       "USGS-01646500,2026-03-08 07:00:00+00:00,10.7\n"
                                       "USGS-01646500,2026-03-08 06:30:00+00:00,10.5\n"
                                       "USGS-01646500,2026-03-08 07:15:00+00:00,10.8\n"
                                       "USGS-01646500,2026-03-08 06:45:00+00:00,10.6\n");
    const auto tab = runCli(folder, {"--vask", "--date", "--times", "standard",
                                     folder.path("site.rdb"), folder.path("t")});
    const auto csv = runCli(
        folder, {"--vask", "--date", "--times", "EST", folder.path("site.csv"), folder.path("c")});
    // ASSERT rather than EXPECT: the comparisons of files below would only restate a failure if
    // either run had failed.
    ASSERT_EQ(tab.status, 0) << tab.err;
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.err, "");
    EXPECT_EQ(csv.out, tab.out);
    EXPECT_EQ(readFile(folder.path("c")), readFile(folder.path("t")));
    EXPECT_EQ(readFile(folder.path("cDate.txt")), readFile(folder.path("tDate.txt")));
    // 03:00 EDT is 07:00 UTC and 02:00 EST, minute 120 of the day, with its flow 10.7.
    EXPECT_NE(readFile(folder.path("c")).find("\t2026\t03\t08\t120\t10.7\r\n"), std::string::npos);

    // Local times at two offsets, shown as written, are warned of; standard time cannot be
    // told from an offset.
    writeFile(folder.path("local.csv"), "monitoring_location_id,time,value\n"
                                        "USGS-01646500,2026-03-08 01:45:00-05:00,10.6\n"
                                        "USGS-01646500,2026-03-08 03:00:00-04:00,10.7\n");
    // Readings written at -05:00 and -04:00: with no --times the run succeeds and warns once that
    // its times are at more than one offset.
    const auto local = runCli(folder, {"--vask", folder.path("local.csv"), folder.path("l")});
    EXPECT_EQ(local.status, 0);
    EXPECT_EQ(local.err, "Warning: the record's times are written at more than one UTC offset; "
                         "--times ZONE shows them at one\n");
    // Standard time must fail here, as an offset does not say which zone's standard time applies;
    // the message asks for the zone by name.
    const auto standard = runCli(
        folder, {"--vask", "--times", "standard", folder.path("local.csv"), folder.path("l")});
    EXPECT_EQ(standard.status, 1);
    EXPECT_EQ(standard.err, "Error 9: Subscript out of range: line 2: showing times in standard "
                            "time needs each reading's own zone, which a UTC offset does not "
                            "name: name the zone instead (--times EST)\n");
}

TEST(CliServiceFormsTest, AFailedRunWritesOnlyItsError) {
    ScratchFolder folder;
    writeFile(folder.path("bad.csv"), serviceCsv() + ",,USGS-01646500,00060,00011,"
                                                     "2026-03-09 07:20:00+00:00,,ft^3/s,"
                                                     "['ICE'],\r\n");
    const auto o = runCli(folder, {"--vask", folder.path("bad.csv"), folder.path("o")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Error 13: Type mismatch: line 7: flow value '' is not a number (qualifier "
                     "ICE); --skip-missing leaves such readings out\n");
    // With --skip-missing the empty reading is left out; the duplicate and the gauge height go as
    // before, leaving the same 3 records.
    const auto skipped =
        runCli(folder, {"--vask", "--skip-missing", folder.path("bad.csv"), folder.path("o")});
    EXPECT_EQ(skipped.status, 0);
    EXPECT_NE(skipped.out.find("Records: 3\n"), std::string::npos);
}

// Whether the process has a file open in `folder` other than the one named `source`: an output
// being written, which unnamed shows as "#123 (deleted)" there.
bool writesIn(pid_t process, const std::filesystem::path& folder, const std::string& source) {
    // The error_code overloads keep the scan from throwing when the process ends or a descriptor
    // closes while it runs.
    std::error_code error;
    // Each entry in /proc/PID/fd is a link to what that descriptor has open.
    const std::filesystem::path fds = "/proc/" + std::to_string(process) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        const std::filesystem::path file = std::filesystem::read_symlink(entry.path(), error);
        // A link that cannot be read is passed over; a deleted file still has its folder as
        // parent, so an unnamed output counts as long as its filename is not the source's.
        if (!error && file.parent_path() == folder && file.filename() != source) {
            return true;
        }
    }
    return false;
}

TEST(CliTest, ARunKilledMidwayLeavesNoFileBehind) {
    // Without /proc the open files of the child cannot be seen, so the test cannot know when to
    // kill it and is skipped.
    if (!std::filesystem::exists("/proc/self/fd")) {
        GTEST_SKIP() << "/proc shows no process's open files here";
    }
    ScratchFolder folder;
    const std::string source = folder.path("in.rdb");
    // Tens of megabytes of readings: the run is writing its outputs when it is killed.
    std::string lines = "h1\nh2\n";
    // A million rows of about thirty bytes each: big enough that the outputs are still being
    // written when the child is found holding one open.
    for (int i = 0; i < 1000000; ++i) {
        lines += "0123\t201105241315\tx\tx\tx\t" + std::to_string(i % 97) + "\n";
    }
    writeFile(source, lines);
    // An earlier output under the OUTPUT name, which a killed run must leave as it was.
    writeFile(folder.path("o.txt"), "old vask");
    // fork and exec rather than std::system, so that the test holds the child's pid to watch its
    // descriptors and kill it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child: if execl fails, _exit(127) ends it at once, without running the rest of the
    // test in a copy of this process.
    if (child == 0) {
        ::execl(ZUR_CLI_PATH, ZUR_CLI_PATH, "--vask", "--date", source.c_str(),
                folder.path("o.txt").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // /proc gives resolved paths, so the scratch folder is made canonical before the comparison.
    const std::filesystem::path where = std::filesystem::canonical(folder.root());
    bool writing = false;
    // Polls every half millisecond, at most 20000 times, some ten seconds, until an output is seen
    // open or the tries run out.
    for (int i = 0; i < 20000 && !(writing = writesIn(child, where, "in.rdb")); ++i) {
        ::usleep(500);
    }
    ::kill(child, SIGKILL);
    // SIGKILL cannot be caught, so the program could not tidy up; the folder below shows what it
    // had left in place by then.
    EXPECT_TRUE(writing);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Only the source and the old output remain, unchanged: what was being written had no name of
    // its own in the folder.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.rdb", "o.txt"}));
    EXPECT_EQ(readFile(folder.path("o.txt")), "old vask");
}

TEST(CliTest, ADeviceAsTheOutputIsRefused) {
    ScratchFolder folder;
    // Standard output through a pipe: /dev/stdout is a link the system makes to the pipe.
    for (const std::string target : {"/dev/null", "/dev/stdout", "/dev/fd/1"}) {
        const std::string err = folder.path(".err");
        const std::string status = folder.path(".status");
        // The group's stdout is piped to cat, so std::system would return cat's status; the
        // program's own status is saved by echo $? into a file instead.
        const int ran = std::system(
            ("{ " + quoted(ZUR_CLI_PATH) + " --vask " + quoted(examplePath("station.rdb")) + " " +
             target + " 2>" + quoted(err) + "; echo $? >" + quoted(status) + "; } | cat >/dev/null")
                .c_str());
        // -1 means the shell could not be started at all; the status itself is read from the file
        // written by echo.
        ASSERT_NE(ran, -1);
        EXPECT_EQ(readFile(status), "1\n") << target;
        EXPECT_EQ(readFile(err), "Error 75: Path/File access error: '" + target +
                                     "' is not a regular file; nothing written\n");
    }
}

// A FIFO, a device or a socket as the source is refused before it is opened: nothing waits.
TEST(CliTest, ASourceThatIsNoRegularFileIsRefusedAtOnce) {
    // /dev/zero gives bytes without end, and a FIFO with no writer would block an open for
    // reading, so either would hang a program that opened it first.
    ScratchFolder folder;
    // Mode 0600: the FIFO is readable and writable by the owner alone.
    ASSERT_EQ(::mkfifo(folder.path("in.fifo").c_str(), 0600), 0);
    for (const std::string& source : {folder.path("in.fifo"), std::string("/dev/zero")}) {
        const std::string err = folder.path(".err");
        // A run that waits on the FIFO is stopped after a while (status 124) rather than hang.
        const int status =
            std::system(("timeout 20 " + quoted(ZUR_CLI_PATH) + " --date " + quoted(source) + " " +
                         quoted(folder.path("o")) + " 2>" + quoted(err) + " >/dev/null")
                            .c_str());
        // Status 1 and not 124 from timeout: the source must be refused before anything waits on
        // it.
        EXPECT_EQ(WEXITSTATUS(status), 1) << source;
        EXPECT_EQ(readFile(err), "Error 75: Path/File access error: '" + source +
                                     "': is not a regular file (a FIFO or a device)\n");
    }
    // The Date file for o was never made, by either run.
    EXPECT_FALSE(std::filesystem::exists(folder.path("oDate.txt")));
}

// The width and height a PNG file's header gives.
std::pair<int, int> pngSize(const std::string& bytes) {
    // Reads the four bytes at i as one big-endian number, as PNG stores its sizes: 00 00 02 80
    // gives 640.
    const auto at = [&](std::size_t i) {
        return (static_cast<unsigned char>(bytes[i]) << 24) |
               (static_cast<unsigned char>(bytes[i + 1]) << 16) |
               (static_cast<unsigned char>(bytes[i + 2]) << 8) |
               static_cast<unsigned char>(bytes[i + 3]);
    };
    // After the eight-byte signature, whose bytes 1 to 3 spell "PNG", the header chunk holds the
    // width at byte 16 and the height at byte 20. A file shorter than 25 bytes or without that
    // mark gives {0, 0}, which no asked size equals.
    return bytes.size() > 24 && bytes.compare(1, 3, "PNG") == 0 ? std::pair{at(16), at(20)}
                                                                : std::pair{0, 0};
}

// Drawn with no display to be had: a display named that is not there, and Qt told to use it.
Outcome runCliWithoutDisplay(const ScratchFolder& folder, const std::vector<std::string>& args) {
    ::setenv("DISPLAY", ":97", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // The shell started by std::system inherits the variables set above; DISPLAY and
    // QT_QPA_PLATFORM are cleared again once the run has ended.
    Outcome o = runCli(folder, args);
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    return o;
}

#if defined(ZUR_WINDOW_PATH)
// The window program without a display points to the console program, spelt as the window
// program was started, so that the line can be run as it stands.
struct NoDisplayCase {
    // The case's name, used for its test instance.
    const char* name;
    std::string started; // a shell command's start, the window program in it
    std::string console; // the console program as it is to be named
};

// Instances come from the cases below, each a different way of starting the window program.
class WindowWithoutDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(WindowWithoutDisplayTest, SaysToUseTheConsoleProgramBesideIt) {
    ScratchFolder folder;
    const std::string err = folder.path(".err");
    // env -u removes the display variables for this one command only, so the window program finds
    // none and must exit 3 with the console program's name spelt as it was itself started.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                GetParam().started + " 2>" + quoted(err);
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 3);
    EXPECT_EQ(readFile(err), "zurconvert: no display is available to open the window on; to "
                             "convert without one, use: " +
                                 GetParam().console + " [--vask] [--date] SOURCE OUTPUT\n");
}

// The folder holding the window program; the console program is expected beside it.
const std::string kWindowFolder = std::filesystem::path(ZUR_WINDOW_PATH).parent_path().string();

// The sh -c case passes the folder as $1, changes to its parent and starts build/zurconvert from
// there; the PATH case puts the folder first on the search path so that the bare name is found.
INSTANTIATE_TEST_SUITE_P(
    Starts, WindowWithoutDisplayTest,
    ::testing::Values(
        NoDisplayCase{"ByItsFullPath", quoted(ZUR_WINDOW_PATH), kWindowFolder + "/zurconvert-cli"},
        // As ./run starts it, from the source folder.
        NoDisplayCase{"FromTheFolderAbove",
                      "sh -c 'cd \"$1\"/.. && exec build/zurconvert' sh " + quoted(kWindowFolder),
                      "build/zurconvert-cli"},
        NoDisplayCase{"FoundOnThePath", "PATH=" + quoted(kWindowFolder) + ":\"$PATH\" zurconvert",
                      "zurconvert-cli"}),
    [](const auto& info) { return std::string(info.param.name); });

// An option the window program does not know is refused before a window opens, as the console
// program refuses one; the timeout ends a window opened by mistake.
struct WindowUsageCase {
    // The case's name, used for its test instance.
    const char* name;
    std::vector<std::string> args; // "SRC" stands for the example source
    // The argument the error line names, the first one the program does not know.
    const char* unknown;
};

class WindowUsageTest : public ::testing::TestWithParam<WindowUsageCase> {};

TEST_P(WindowUsageTest, ExitsTwoWithTheOptionAndTheUsageLine) {
    ScratchFolder folder;
    const std::string out = folder.path(".out");
    const std::string err = folder.path(".err");
    // Qt warns of a missing runtime folder before the program can speak.
    const std::string runtime = folder.path("runtime");
    std::filesystem::create_directory(runtime);
    // owner_all gives read, write and search to the owner alone, the only mode Qt accepts for its
    // runtime folder without a warning.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // The offscreen platform needs no display, so a window opened by mistake shows nowhere;
    // timeout then ends it with status 124 rather than 2.
    std::string command = "XDG_RUNTIME_DIR=" + quoted(runtime) +
                          " QT_QPA_PLATFORM=offscreen timeout 20 " + quoted(ZUR_WINDOW_PATH);
    for (const std::string& arg : GetParam().args) {
        // "SRC" becomes the example source; every argument is quoted for the shell.
        command.append(" ").append(quoted(arg == "SRC" ? examplePath("station.rdb") : arg));
    }
    command.append(" >").append(quoted(out)).append(" 2>").append(quoted(err));
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
    EXPECT_EQ(readFile(out), "");
    // The usage line of the window program, not the console program's usageText().
    EXPECT_EQ(readFile(err), std::string("zurconvert: unknown option ") + GetParam().unknown +
                                 "\nusage: zurconvert [--help] [--version] [FILE...]\n");
}

INSTANTIATE_TEST_SUITE_P(
    Options, WindowUsageTest,
    ::testing::Values(WindowUsageCase{"Alone", {"--bogus"}, "--bogus"},
                      WindowUsageCase{"AfterAFile", {"SRC", "-x", "--bogus"}, "-x"},
                      WindowUsageCase{"ValueOnAKnownOne", {"--version=2"}, "--version=2"},
                      WindowUsageCase{"ADashAlone", {"-"}, "-"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// The corners of the shaded skip in an SVG picture, leaving out its legend entry's square.
std::vector<std::pair<double, double>> skipCorners(const std::string& svg) {
    // Each rect drawn with the skip's fill, its four numbers captured; static, so the regex is
    // built once for every call.
    static const std::regex shading(
        R"re(<rect x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)" height="([-0-9.]+)" fill="#ffc800")re");
    std::vector<std::pair<double, double>> corners;
    for (auto r = std::sregex_iterator(svg.begin(), svg.end(), shading);
         r != std::sregex_iterator(); ++r) {
        const double x = std::stod((*r)[1]);
        const double y = std::stod((*r)[2]);
        const double w = std::stod((*r)[3]);
        const double h = std::stod((*r)[4]);
        // The legend's square is at most 10 high, while the shaded skip runs over the plot's
        // height.
        if (h <= 10) {
            continue; // the legend's square for the skip
        }
        // All four corners are kept, so the bounds below hold for the whole rectangle, not just
        // its corner at x, y.
        corners.insert(corners.end(), {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}});
    }
    return corners;
}

TEST(CliPictureTest, WritesAPngOfTheAskedSizeAndAnSvgBesideTheFilesWithoutADisplay) {
    ScratchFolder folder;
    // A PNG of 640 by 300 asked beside a VASK file; the report and the VASK file must be those of
    // a run without a picture.
    const auto png =
        runCliWithoutDisplay(folder, {"--vask", "--plot", folder.path("h.png"), "--plot-size",
                                      "640x300", examplePath("station.rdb"), folder.path("o")});
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.err, "");
    EXPECT_EQ(png.out, readFile(dataPath("example.figures.txt")));
    EXPECT_EQ(pngSize(readFile(folder.path("h.png"))), (std::pair{640, 300}));
    EXPECT_EQ(readFile(folder.path("o")), readFile(dataPath("example.vask.txt")));

    // The "=" form, an upper-case .SVG and no OUTPUT: with only a picture asked, the source is the
    // one path.
    const auto svg = runCliWithoutDisplay(
        folder, {"--plot=" + folder.path("h.SVG"), examplePath("station.rdb")});
    EXPECT_EQ(svg.status, 0) << svg.err;
    const std::string picture = readFile(folder.path("h.SVG"));
    // rfind at position 0: the file must begin with the XML declaration.
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    EXPECT_NE(picture.find("</svg>"), std::string::npos);
    EXPECT_NE(picture.find("Flow"), std::string::npos);
    // The skip is shaded within the plot, under the title and legend, above the time axis,
    // even where a viewer does not clip.
    const auto corners = skipCorners(picture);
    // At least one shaded rectangle other than the legend's square, four corners each.
    ASSERT_GE(corners.size(), 4u);
    for (const auto& [x, y] : corners) {
        EXPECT_GT(x, 20);
        EXPECT_LT(x, 1200);
        EXPECT_GT(y, 60);
        EXPECT_LT(y, 480);
    }
    // The two pictures and the VASK file, and nothing else in the folder.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"h.SVG", "h.png", "o"}));
}

TEST(CliPictureTest, ThePictureNamesTheSitesAndTheFlowFromTheComments) {
    ScratchFolder folder;
    // A column-name line and a width line with one flow column, 11_00060, shared by both blocks
    // below.
    const std::string head = "agency_cd\tsite_no\tdatetime\ttz_cd\t11_00060\r\n"
                             "5s\t15s\t20d\t6s\t14n\r\n";
    // Comment lines name each station's site and the parameter; the second block is another
    // station with its own site line.
    writeFile(folder.path("two.rdb"), "#  USGS 01010000 FIRST RIVER AT A TOWN\r\n"
                                      "#  11  00060  Discharge, cubic feet per second\r\n" +
                                          head +
                                          "USGS\t01010000\t2012-12-31 19:00\tEST\t5\r\n"
                                          "USGS\t01010000\t2012-12-31 19:15\tEST\t6\r\n"
                                          "#  USGS 02020000 SECOND CREEK\r\n" +
                                          head + "USGS\t02020000\t2012-12-31 19:00\tEST\t7\r\n");
    // --times utc moves 19:00 EST on the last day of 2012 to midnight UTC on the first of 2013, so
    // the title's dates read 1/1/2013.
    const auto named = runCliWithoutDisplay(
        folder, {"--times", "utc", "--plot", folder.path("two.svg"), folder.path("two.rdb")});
    EXPECT_EQ(named.status, 0) << named.err;
    const std::string picture = readFile(folder.path("two.svg"));
    // The dates of the title are those of the times shown: 2013 in UTC.
    EXPECT_NE(picture.find(">FIRST RIVER AT A TOWN, SECOND CREEK - 11_00060, 1/1/2013 to "
                           "1/1/2013</text>"),
              std::string::npos);
    EXPECT_NE(picture.find(">Discharge, cubic feet per second</text>"), std::string::npos);
    // The legend: each station's number, then its site's name.
    EXPECT_NE(picture.find(">01010000 FIRST RIVER AT A TOWN</text>"), std::string::npos);
    EXPECT_NE(picture.find(">02020000 SECOND CREEK</text>"), std::string::npos);

    // Without comment lines the title holds the station number, the column's name and the dates as
    // written, and the axis is labelled "Flow".
    writeFile(folder.path("bare.rdb"), head + "USGS\t01010000\t2012-12-31 19:00\tEST\t5\r\n");
    const auto bare =
        runCliWithoutDisplay(folder, {"--plot", folder.path("bare.svg"), folder.path("bare.rdb")});
    EXPECT_EQ(bare.status, 0) << bare.err;
    const std::string plain = readFile(folder.path("bare.svg"));
    EXPECT_NE(plain.find(">01010000 - 11_00060, 12/31/2012 to 12/31/2012</text>"),
              std::string::npos);
    EXPECT_NE(plain.find(">Flow</text>"), std::string::npos);
}

TEST(CliPictureTest, APictureThatCannotBeWrittenFailsAndWritesNothing) {
    ScratchFolder folder;
    // The picture's folder "none" does not exist: the run must fail with status 1, and the VASK
    // and Date files, which could have been written, must not be either.
    const auto o = runCli(folder, {"--vask", "--date", "--plot", folder.path("none/h.png"),
                                   examplePath("station.rdb"), folder.path("o")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Error 75: Path/File access error: '" + folder.path("none/h.png") +
                         "': cannot be created: No such file or directory\n");
    EXPECT_TRUE(folder.names().empty());
}

#endif

// Daylight-saving time ends: the repeated hour, written with and without its zones.
std::string autumnSource(bool zones) {
    // With zones off both the tz_cd name and its "6s" width entry are left out, so the header
    // keeps its columns consistent.
    std::string source = std::string("agency_cd\tsite_no\tdatetime\t") + (zones ? "tz_cd\t" : "") +
                         "01_00060\r\n5s\t15s\t20d\t" + (zones ? "6s\t" : "") + "14n\r\n";
    // 01:30 and 01:45 EDT, then 01:00 and 01:15 EST: as written the clock goes back, while in UTC
    // they run 05:30, 05:45, 06:00 and 06:15 at fifteen-minute steps.
    for (const auto& [time, zone, flow] : {std::tuple{"2012-11-04 01:30", "EDT", "10"},
                                           {"2012-11-04 01:45", "EDT", "11"},
                                           {"2012-11-04 01:00", "EST", "12"},
                                           {"2012-11-04 01:15", "EST", "13"}}) {
        // The std::string added to zone turns the const char* into a string the "\t" can join.
        source += std::string("USGS\t01010000\t") + time + "\t" +
                  (zones ? zone + std::string("\t") : "") + flow + "\r\n";
    }
    return source;
}

TEST(CliTimesTest, ReadingsOutOfOrderConvertWithOneWarningLine) {
    ScratchFolder folder;
    writeFile(folder.path("plain.rdb"), autumnSource(false));
    const auto plain = runCli(folder, {"--date", folder.path("plain.rdb"), folder.path("p")});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "Warning: line 5: reading time not later than the reading before it (1 "
                         "readings out of time order)\n");
    EXPECT_NE(plain.out.find("Records: 4\n"), std::string::npos);

    writeFile(folder.path("zoned.rdb"), autumnSource(true));
    // With zones the readings run in order in real time: no warning, and the longest skip is 15
    // minutes, 15 / 1440 = 0.0104166666666667 of a day.
    const auto zoned = runCli(folder, {"--date", folder.path("zoned.rdb"), folder.path("z")});
    EXPECT_EQ(zoned.status, 0);
    EXPECT_EQ(zoned.err, "");
    EXPECT_NE(zoned.out.find("Longest Skip in Record: 0.0104166666666667\n"), std::string::npos);

    // Two workers: only the unzoned source warns, its path before the line, and the zoned one
    // stays silent.
    const auto batch = runCli(folder, {"--date", "--batch", "-j", "2", folder.path("plain.rdb"),
                                       folder.path("zoned.rdb")});
    EXPECT_EQ(batch.status, 0);
    EXPECT_EQ(batch.err, folder.path("plain.rdb") +
                             ": Warning: line 5: reading time not later than the reading before "
                             "it (1 readings out of time order)\n");
}

// Two sites, the last line without its line end: each warning once, in order, after the time
// order's; --batch puts the source's name before each.
TEST(CliTimesTest, OtherWarningsFollowTheTimeOrderOnStderr) {
    ScratchFolder folder;
    writeFile(folder.path("two.rdb"), autumnSource(false) + "USGS\t01020000\t2012-11-04 01:00\t9");
    const std::string unended = "Warning: line 7: the file ends without a line end; if the "
                                "download was cut short, its last reading may be cut too\n";
    const std::string stations = "Warning: the Date file holds the readings of 2 stations under "
                                 "the name of the last (01020000); convert each site on its own "
                                 "for a Date file per site\n";
    const std::string timeOrder = "Warning: line 5: reading time not later than the reading "
                                  "before it (1 readings out of time order)\n";
    // The order on stderr: the time order first, then the cut-off last line, then the two stations
    // under one Date file.
    const auto single = runCli(folder, {"--date", folder.path("two.rdb"), folder.path("t")});
    EXPECT_EQ(single.status, 0);
    EXPECT_EQ(single.err, timeOrder + unended + stations);
    // The Date file's first line names the last station: "# 01020000" and CRLF, 12 characters.
    EXPECT_EQ(readFile(folder.path("tDate.txt")).substr(0, 12), "# 01020000\r\n");

    // With no Date file asked, the warning about stations under one Date file is not given.
    const auto vaskOnly = runCli(folder, {"--vask", folder.path("two.rdb"), folder.path("v")});
    EXPECT_EQ(vaskOnly.err, timeOrder + unended);

    const auto batch = runCli(folder, {"--date", "--batch", folder.path("two.rdb")});
    EXPECT_EQ(batch.status, 0);
    const std::string name = folder.path("two.rdb") + ": ";
    // In a batch each of the three warnings carries the source's name, in the same order.
    EXPECT_EQ(batch.err, name + timeOrder + name + unended + name + stations);
}

TEST(CliTimesTest, AFailedRunSaysNothingOfTimeOrder) {
    ScratchFolder folder;
    // Out of order at line 5, then a flow that is no number.
    writeFile(folder.path("broken.rdb"), autumnSource(false) + "USGS\t01010000\t2012-11-04 "
                                                               "01:30\t1x\r\n");
    const auto single = runCli(folder, {"--date", folder.path("broken.rdb"), folder.path("b")});
    EXPECT_EQ(single.status, 1);
    EXPECT_EQ(single.err, "Error 13: Type mismatch: line 7: flow value '1x' is not a number\n");
    EXPECT_EQ(single.out, "");

    // In a batch the error goes into the report row, so stderr stays empty, and no output is left
    // in the folder.
    const auto batch = runCli(folder, {"--date", "--batch", folder.path("broken.rdb")});
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.err, "");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"broken.rdb"});
}

TEST(CliTimesTest, ABatchShowsEverySourceAsAskedCompressedOrNot) {
    ScratchFolder folder;
    writeFile(folder.path("zoned.rdb"), autumnSource(true));
    // Compressed, under a name that does not say so.
    writeFile(folder.path("packed.rdb"), testing::gzipMembers({autumnSource(true)}));
    // plain.rdb has no zone column, so UTC cannot be worked out for it: its row holds an error and
    // the whole run ends with status 1.
    writeFile(folder.path("plain.rdb"), autumnSource(false));
    const auto o = runCli(folder, {"--times", "utc", "--vask", "--batch", folder.path("zoned.rdb"),
                                   folder.path("packed.rdb"), folder.path("plain.rdb")});
    EXPECT_EQ(o.status, 1);
    // After the source's path: 4 records, a 15-minute longest skip, 05:30 to 05:45 UTC, smallest
    // and largest change 1, min 10 and max 13, and an empty error column.
    const std::string figures = "\t4\t0.0104166666666667\t11/04/2012 05:30\t11/04/2012 05:45\t1"
                                "\t1\t10\t13\t\n";
    EXPECT_NE(o.out.find(folder.path("zoned.rdb") + figures), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(folder.path("packed.rdb") + figures), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(folder.path("plain.rdb") +
                         "\t\t\t\t\t\t\t\t\tError 9: Subscript out of range: line 3: showing times "
                         "in UTC needs a time-zone column (tz_cd), and this block has none; "
                         "--times as-given shows them as written\n"),
              std::string::npos)
        << o.out;
    // Nothing said of time order: in UTC the repeated hour goes on, and the failed source is
    // silent.
    EXPECT_EQ(o.err, "");
    // 01:00 EST is 06:00 UTC, minute 360, with flow 12; the compressed source must give the very
    // same file.
    const std::string vask = readFile(folder.path("zoned.rdb.Out.txt"));
    EXPECT_NE(vask.find("U01010000.00060\t2012\t11\t04\t360\t12\r\n"), std::string::npos);
    EXPECT_EQ(readFile(folder.path("packed.rdb.Out.txt")), vask);
    // The failed source gets no output.
    EXPECT_FALSE(std::filesystem::exists(folder.path("plain.rdb.Out.txt")));
}

TEST(CliTimesTest, TimesInUtcOrOnAFileWithoutZones) {
    ScratchFolder folder;
    writeFile(folder.path("zoned.rdb"), autumnSource(true));
    const auto utc = runCli(
        folder, {"--times", "utc", "--vask", "--date", folder.path("zoned.rdb"), folder.path("u")});
    EXPECT_EQ(utc.status, 0) << utc.err;
    // The first skip starts at 01:30 EDT, 05:30 UTC.
    EXPECT_NE(utc.out.find("Skip Start: 11/04/2012 05:30\n"), std::string::npos) << utc.out;
    EXPECT_NE(readFile(folder.path("u")).find("U01010000.00060\t2012\t11\t04\t360\t12\r\n"),
              std::string::npos);
    // The Date file shows the same time in 12-hour form: 6:00:00 AM for 06:00 UTC.
    EXPECT_NE(readFile(folder.path("uDate.txt")).find("11/4/2012 6:00:00 AM\t12\r\n"),
              std::string::npos);

    // At a fixed zone, named in any case: 01:00 EST is 00:00 CST.
    const auto central =
        runCli(folder, {"--times", "Cst", "--vask", folder.path("zoned.rdb"), folder.path("c")});
    EXPECT_EQ(central.status, 0) << central.err;
    // 01:30 EDT is 05:30 UTC and 23:30 CST the day before, so the skip starts on 11/03.
    EXPECT_NE(central.out.find("Skip Start: 11/03/2012 23:30\n"), std::string::npos) << central.out;
    EXPECT_NE(readFile(folder.path("c")).find("U01010000.00060\t2012\t11\t04\t0\t12\r\n"),
              std::string::npos);
    const auto unknown =
        runCli(folder, {"--times", "CET", "--vask", folder.path("zoned.rdb"), folder.path("x")});
    // CET is not among the zones --times takes: a usage error, status 2, and no file written.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--times takes"), std::string::npos) << unknown.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path("x")));

    const auto older = runCli(
        folder, {"--times", "standard", "--date", examplePath("station.rdb"), folder.path("o")});
    EXPECT_EQ(older.status, 1);
    EXPECT_NE(older.err.find("Error 9: "), std::string::npos) << older.err;
    EXPECT_EQ(older.err, "Error 9: Subscript out of range: line 10: showing times in standard "
                         "time needs a time-zone column (tz_cd), and the older layout has none; "
                         "--times as-given shows them as written\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path("oDate.txt")));
}
#if !defined(_WIN32)
TEST(CliPictureTest, AMissingModuleNamesTheFoldersLookedIn) {
    ScratchFolder folder;
    // The program alone, with no module beside it nor where the package puts one.
    const std::string program = folder.path("bin/zurconvert-cli");
    // The program copied alone into bin, with neither a module beside it nor a lib folder beside
    // bin.
    std::filesystem::create_directory(folder.path("bin"));
    std::filesystem::copy_file(ZUR_CLI_PATH, program);
    const std::string err = folder.path("err");
    const std::string command = quoted(program) + " --vask --plot " + quoted(folder.path("h.png")) +
                                " " + quoted(examplePath("station.rdb")) + " " +
                                quoted(folder.path("o")) + " >/dev/null 2>" + quoted(err);
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    const std::string said = readFile(err);
    // The message lists both places looked in: the program's own folder and lib/ beside it.
    EXPECT_NE(said.find("cannot be drawn: pictures need the picture module zurconvert-plot.so, "
                        "looked for in " +
                        folder.path("bin") + " and " + folder.path("lib/")),
              std::string::npos)
        << said;
    // No "/../" in the message: the folders are named as resolved paths, not as spelt relative to
    // the program.
    EXPECT_EQ(said.find("/../"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(folder.path("o")));
}
#endif
#ifdef ZUR_OLD_PLOT_MODULE
TEST(CliPictureTest, AModuleOfAnotherVersionIsRefusedAndNothingIsWritten) {
    ScratchFolder folder;
    // The program and an older module beside it, where it looks first.
    const std::string program = folder.path("bin/zurconvert-cli");
    std::filesystem::create_directory(folder.path("bin"));
    std::filesystem::copy_file(ZUR_CLI_PATH, program);
    // The older module keeps its own file name, beside the copied program where it is looked for
    // first.
    const std::string module =
        folder.path("bin/" + std::filesystem::path(ZUR_OLD_PLOT_MODULE).filename().string());
    std::filesystem::copy_file(ZUR_OLD_PLOT_MODULE, module);
    const std::string err = folder.path("err");
    const std::string command = quoted(program) + " --vask --plot " + quoted(folder.path("h.png")) +
                                " " + quoted(examplePath("station.rdb")) + " " +
                                quoted(folder.path("o")) + " >/dev/null 2>" + quoted(err);
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    const std::string said = readFile(err);
    // rfind at 0: the message must begin with the access error naming the picture.
    EXPECT_EQ(said.rfind("Error 75: Path/File access error: '" + folder.path("h.png") +
                             "': cannot be drawn: ",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find(module + " is a picture module of another version"), std::string::npos)
        << said;
    // Refusing the module must leave neither the picture nor the VASK file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path("h.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.path("o")));
}
#endif

#if !defined(_WIN32)
struct PictureClash {
    const char* name;
    // "P=NAME" and "O=NAME" carry a name after the sign, joined to the scratch folder.
    std::vector<std::string> args; // "P" the picture, "O" the output, "S" the source
    const char* clash;             // what the picture would replace, as the message names it
    // Relative to the scratch folder.
    std::string clashPath;         // its name in the folder
};

class CliPictureClashTest : public ::testing::TestWithParam<PictureClash> {};

// The picture would overwrite an output it was asked beside: refused before anything is written.
TEST_P(CliPictureClashTest, IsRefusedNamingBothAndWritesNothing) {
    // same.png holds an old output. date-link.png points to o.pngDate.txt, the Date file of OUTPUT
    // o.png ("Date.txt" after the OUTPUT name). dangling.png points to new.txt, not there yet.
    const PictureClash& c = GetParam();
    ScratchFolder folder;
    std::filesystem::copy_file(examplePath("station.rdb"), folder.path("s.rdb"));
    writeFile(folder.path("same.png"), "old output");
    writeFile(folder.path("o.pngDate.txt"), "old date file");
    std::filesystem::create_symlink("o.pngDate.txt", folder.path("date-link.png"));
    std::filesystem::create_symlink("new.txt", folder.path("dangling.png"));
    // Taken after the setup, so the check below sees any file added, removed or replaced by a
    // link.
    const auto namesBefore = folder.names();
    std::vector<std::string> args;
    std::string picture;
    for (const std::string& arg : c.args) {
        // The P= value is also kept as the picture's path, which the error must name.
        if (arg.rfind("P=", 0) == 0) {
            picture = folder.path(arg.substr(2));
            args.push_back(picture);
        } else {
            args.push_back(arg.rfind("O=", 0) == 0 ? folder.path(arg.substr(2))
                           : arg == "S"            ? folder.path("s.rdb")
                                                   : arg);
        }
    }
    const auto o = runCli(folder, args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    // The message names the picture and the file it would replace, and says nothing was written.
    EXPECT_EQ(o.err, "Error 75: Path/File access error: '" + picture + "' is the same file as " +
                         c.clash + " '" + folder.path(c.clashPath) + "'; nothing written\n");
    EXPECT_EQ(folder.names(), namesBefore);
    EXPECT_EQ(readFile(folder.path("same.png")), "old output");
    EXPECT_EQ(readFile(folder.path("o.pngDate.txt")), "old date file");
}

// Covers the same name, the same file spelt with "./", a link to the Date file, and a dangling
// link to a VASK file not yet written.
INSTANTIATE_TEST_SUITE_P(
    Pictures, CliPictureClashTest,
    ::testing::Values(PictureClash{"TheVaskFile",
                                   {"--vask", "--plot", "P=same.png", "S", "O=same.png"},
                                   "the VASK input file",
                                   "same.png"},
                      PictureClash{
                          "TheVaskFileSpeltOtherwise",
                          {"--vask", "--date", "--plot", "P=./same.png", "S", "O=same.png"},
                          "the VASK input file",
                          "same.png"},
                      PictureClash{"TheDateFileThroughALink",
                                   {"--date", "--plot", "P=date-link.png", "S", "O=o.png"},
                                   "the Date file",
                                   "o.pngDate.txt"},
                      // Writing through a link to a file not there yet would create that file.
                      PictureClash{"ANewVaskFileThroughADanglingLink",
                                   {"--vask", "--plot", "P=dangling.png", "S", "O=new.txt"},
                                   "the VASK input file",
                                   "new.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A Date file that is the VASK input file under another name (a link, there or dangling) would
// replace it: refused before anything is written.
TEST(CliOutputClashTest, ADateFileThatIsTheVaskFileIsRefused) {
    // Once with the VASK file there and once with only the link, left dangling.
    for (const bool vaskThere : {true, false}) {
        SCOPED_TRACE(vaskThere ? "the VASK input file there" : "a dangling link");
        ScratchFolder folder;
        if (vaskThere) {
            writeFile(folder.path("o.txt"), "old output");
        }
        // o.txtDate.txt is the Date file of OUTPUT o.txt; as a link to o.txt it would make both
        // outputs one file.
        std::filesystem::create_symlink("o.txt", folder.path("o.txtDate.txt"));
        const auto namesBefore = folder.names();
        const auto o =
            runCli(folder, {"--vask", "--date", examplePath("station.rdb"), folder.path("o.txt")});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "Error 75: Path/File access error: '" + folder.path("o.txtDate.txt") +
                             "' is the same file as the VASK input file '" + folder.path("o.txt") +
                             "'; nothing written\n");
        EXPECT_EQ(folder.names(), namesBefore);
        if (vaskThere) {
            EXPECT_EQ(readFile(folder.path("o.txt")), "old output");
        }
    }
}

#endif

std::string rowsSource(int rows, const std::string& station) {
    std::string source = "h1\nh2\n";
    for (int i = 0; i < rows; ++i) {
        source += station + "\t20110524" + (i % 2 ? "1315" : "1330") + "\tx\tx\tx\t" +
                  std::to_string(i % 97) + ".5\n";
    }
    return source;
}

TEST(CliBatchTest, RowsComeInTheOrderGivenAndAFailureSpoilsNoOther) {
    // Once with one worker and once with three, where the small sources finish first and the rows
    // must still follow the order of the arguments.
    for (const char* jobs : {"-j1", "-j3"}) {
        SCOPED_TRACE(jobs);
        ScratchFolder folder;
        // The first is large, so that the small ones finish before it.
        writeFile(folder.path("big.rdb"), rowsSource(150000, "0123"));
        writeFile(folder.path("bad.rdb"), "h\nh\n01\t201105241315\t\t\t\t12,6\n");
        writeFile(folder.path("bad.rdb.Out.txt"), "earlier");
        std::filesystem::copy_file(examplePath("station.rdb"), folder.path("station.rdb"));
        const auto o = runCli(folder, {"--vask", "--date", "--batch", jobs, folder.path("big.rdb"),
                                       folder.path("bad.rdb"), folder.path("station.rdb")});
        // One failed source makes the whole batch end with status 1.
        EXPECT_EQ(o.status, 1);
        // No progress line when stderr is no terminal; the big file's times go back and forth.
        EXPECT_EQ(o.err, folder.path("big.rdb") +
                             ": Warning: line 4: reading time not later than the reading before "
                             "it (75000 readings out of time order)\n");
        const std::string header = "source\trecords\tlongest_skip\tskip_start\tskip_end\t"
                                   "smallest_change\tlargest_change\tmin_flow\tmax_flow\terror\n";
        // big.rdb: 150000 records, a 15-minute longest skip, smallest change 1, largest 96, min
        // 0.5 and max 96.5, with an empty error column.
        EXPECT_EQ(o.out, header + folder.path("big.rdb") +
                             "\t150000\t0.0104166666666667\t05/24/2011 13:15\t05/24/2011 13:30\t1\t"
                             "96\t0.5\t96.5\t\n" +
                             folder.path("bad.rdb") +
                             "\t\t\t\t\t\t\t\t\tError 13: Type mismatch: line 3: flow value "
                             "'12,6' is not a number\n" +
                             folder.path("station.rdb") +
                             "\t384\t4.52083333333333\t05/20/2011 08:30\t05/24/2011 21:00\t0.1\t"
                             "1.1\t41\t66.4\t\n");
        EXPECT_EQ(readFile(folder.path("bad.rdb.Out.txt")), "earlier");
        // No Date file is started for the failed source.
        EXPECT_FALSE(std::filesystem::exists(folder.path("bad.rdb.Out.txtDate.txt")));
        EXPECT_EQ(readFile(folder.path("station.rdb.Out.txt")),
                  readFile(dataPath("example.vask.txt")));
        EXPECT_EQ(readFile(folder.path("station.rdb.Out.txtDate.txt")),
                  readFile(dataPath("example.date.txt")));
    }
}

TEST(CliBatchTest, ManySourcesPutInPlaceInGroupsAreEachWholeAndReportedInOrder) {
    // Small sources are converted faster than they are put in place, so that groups of several
    // form; every tenth replaces outputs of a run before, and one of those fails.
    ScratchFolder folder;
    // Two workers for forty sources, each a copy of station.rdb.
    std::vector<std::string> args{"--vask", "--date", "--batch", "-j2"};
    std::vector<std::string> sources;
    for (int i = 0; i < 40; ++i) {
        std::string name = folder.path("s");
        name += std::to_string(100 + i);
        name += ".rdb";
        std::filesystem::copy_file(examplePath("station.rdb"), name);
        // Every tenth from the fourth (s103, s113, s123, s133) has outputs of an earlier run to be
        // replaced.
        if (i % 10 == 3) {
            writeFile(name + ".Out.txt", "earlier");
            writeFile(name + ".Out.txtDate.txt", "earlier date");
        }
        sources.push_back(name);
        args.push_back(name);
    }
    // s113 fails, so its earlier outputs must survive while those of the other three are replaced.
    const std::size_t bad = 13;
    writeFile(sources[bad], "h\nh\n01\t201105241315\t\t\t\t12,6\n");
    const auto o = runCli(folder, args);
    EXPECT_EQ(o.status, 1) << o.err;
    std::string rows;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        rows += sources[i] + (i == bad ? "\t\t\t\t\t\t\t\t\tError 13: Type mismatch: line 3: "
                                         "flow value '12,6' is not a number\n"
                                       : "\t384\t4.52083333333333\t05/20/2011 08:30\t05/24/2011 "
                                         "21:00\t0.1\t1.1\t41\t66.4\t\n");
    }
    // The header line is skipped; every row is compared in argument order.
    EXPECT_EQ(o.out.substr(o.out.find('\n') + 1), rows);
    const std::string vask = readFile(dataPath("example.vask.txt"));
    const std::string date = readFile(dataPath("example.date.txt"));
    // The folder must hold each source and its two outputs, 40 × 3 = 120 names; s113 keeps its
    // earlier pair, and a temporary left behind would raise the count.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.root())) {
        names.push_back(entry.path().filename().string());
        const std::string& name = names.back();
        // Names starting "s113.rdb." are the failed source's earlier outputs.
        const bool earlier = name.rfind("s113.rdb.", 0) == 0;
        if (name.ends_with(".Out.txtDate.txt")) {
            EXPECT_TRUE(readFile(entry.path().string()) == (earlier ? "earlier date" : date))
                << name;
        } else if (name.ends_with(".Out.txt")) {
            EXPECT_TRUE(readFile(entry.path().string()) == (earlier ? "earlier" : vask)) << name;
        }
    }
    // Each source and its two outputs, and no temporary.
    EXPECT_EQ(names.size(), 40U * 3);
}

TEST(CliBatchTest, CompressedSourcesAreReadAndADamagedOneFailsAlone) {
    ScratchFolder folder;
    const std::string gz = testing::gzipMembers({readFile(examplePath("station.rdb"))});
    writeFile(folder.path("a.rdb.gz"), gz);
    // Half the compressed bytes: the gzip stream ends too soon, which must fail this source alone.
    writeFile(folder.path("b.rdb.gz"), gz.substr(0, gz.size() / 2));
    const auto o = runCli(
        folder, {"--vask", "--batch", "-j2", folder.path("a.rdb.gz"), folder.path("b.rdb.gz")});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find(folder.path("a.rdb.gz") + "\t384\t4.52083333333333\t"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\tError 13: Type mismatch: '" + folder.path("b.rdb.gz") +
                         "' is damaged: its gzip stream is cut short\n"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(readFile(folder.path("a.rdb.gz.Out.txt")), readFile(dataPath("example.vask.txt")));
    // The damaged source gets no output.
    EXPECT_FALSE(std::filesystem::exists(folder.path("b.rdb.gz.Out.txt")));
}

TEST(CliBatchTest, AnOutputFolderTakesEveryOutputAndTheSameNameTwiceIsRefused) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path("a"));
    std::filesystem::create_directory(folder.path("b"));
    std::filesystem::create_directory(folder.path("out"));
    writeFile(folder.path("a/s.rdb"), rowsSource(3, "A"));
    writeFile(folder.path("b/s.rdb"), rowsSource(3, "B"));
    writeFile(folder.path("b/t.rdb"), rowsSource(3, "B"));
    // a/s.rdb and b/s.rdb share a file name, so their outputs in out would collide: refused with
    // status 2 before anything is written.
    const auto twice = runCli(folder, {"--date", "--batch", "--output-dir", folder.path("out"),
                                       folder.path("a/s.rdb"), folder.path("b/s.rdb")});
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err.rfind("zurconvert-cli: two sources would write the same outputs: ", 0), 0u)
        << twice.err;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path("out")));
    // An output folder that does not exist is a usage error too.
    const auto missing = runCli(
        folder, {"--date", "--batch", "--output-dir", folder.path("none"), folder.path("a/s.rdb")});
    EXPECT_EQ(missing.status, 2);

    // --skip-missing adds a without_flow column after records; t.rdb has 3 records and 0 without a
    // flow.
    const auto o =
        runCli(folder, {"--date", "--vask", "--batch", "--output-dir", folder.path("out"),
                        "--skip-missing", folder.path("a/s.rdb"), folder.path("b/t.rdb")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')),
              "source\trecords\twithout_flow\tlongest_skip\tskip_start\tskip_end\t"
              "smallest_change\tlargest_change\tmin_flow\tmax_flow\terror");
    EXPECT_NE(o.out.find(folder.path("b/t.rdb") + "\t3\t0\t"), std::string::npos) << o.out;
    // The outputs are named after the source's file name alone, in the output folder; the sort
    // makes the listing's order fixed.
    EXPECT_EQ(std::vector<std::string>({"s.rdb.Out.txt", "s.rdb.Out.txtDate.txt", "t.rdb.Out.txt",
                                        "t.rdb.Out.txtDate.txt"}),
              [&] {
                  std::vector<std::string> names;
                  for (const auto& e : std::filesystem::directory_iterator(folder.path("out"))) {
                      names.push_back(e.path().filename().string());
                  }
                  std::sort(names.begin(), names.end());
                  return names;
              }());
}

#if !defined(_WIN32)
struct BatchCase {
    const char* name;
    // Made before the run, every other name a copy of the example source.
    std::vector<std::string> files; // made in the folder: "*.fifo" a FIFO, "dir/" a folder
    std::vector<std::string> args;  // "@NAME" stands for the folder's NAME
    int status;
    // Each row cut down to its first and last fields, joined by a space.
    std::vector<std::string> rows; // the report's rows after the header: source, then the end
    std::string err;               // stderr, "@" standing for the folder
};

class CliBatchCaseTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(CliBatchCaseTest, ReportsAsExpected) {
    const BatchCase& c = GetParam();
    ScratchFolder folder;
    for (const std::string& name : c.files) {
        // A trailing "/" makes a folder, needed before any file named inside it.
        if (name.back() == '/') {
            std::filesystem::create_directory(folder.path(name));
        } else if (name.size() > 5 && name.substr(name.size() - 5) == ".fifo") {
            ASSERT_EQ(::mkfifo(folder.path(name).c_str(), 0600), 0);
        } else {
            std::filesystem::copy_file(examplePath("station.rdb"), folder.path(name));
        }
    }
    const auto expand = [&](std::string text) {
        // at gets its value in the loop's condition; every "@" is replaced, including those in the
        // expected rows.
        for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
            text.replace(at, 1, folder.path(""));
        }
        return text;
    };
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
        args.push_back(expand(arg));
    }
    const auto o = runCli(folder, args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(o.err, expand(c.err));
    std::vector<std::string> rows;
    // Starts after the header; if the output holds no newline, npos + 1 wraps to 0 and every line
    // is taken.
    std::size_t start = o.out.find('\n') + 1;
    for (std::size_t end;
         start < o.out.size() && (end = o.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string row = o.out.substr(start, end - start);
        // The source and the error column, the first and last fields: a converted source gives its
        // path and a trailing space.
        rows.push_back(row.substr(0, row.find('\t')) + " " + row.substr(row.rfind('\t') + 1));
    }
    std::vector<std::string> expected;
    for (const std::string& row : c.rows) {
        expected.push_back(expand(row));
    }
    EXPECT_EQ(rows, expected) << o.out;
}

// The first two cases pass over sources that are outputs of the batch, even spelt with "./"; the
// last two fail a FIFO and a device without holding up the source after them.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliBatchCaseTest,
    ::testing::Values(
        // The folder's files once more after a run: the outputs of that run are passed over.
        BatchCase{"TheOutputsOfARunBeforeArePassedOver",
                  {"a.rdb", "a.rdb.Out.txt", "a.rdb.Out.txtDate.txt", "b.rdb"},
                  {"--vask", "--date", "--batch", "@a.rdb", "@a.rdb.Out.txt",
                   "@a.rdb.Out.txtDate.txt", "@b.rdb"},
                  0,
                  {"@a.rdb ", "@b.rdb "},
                  "zurconvert-cli: passed over 2 sources that are outputs of this batch: "
                  "@a.rdb.Out.txt, @a.rdb.Out.txtDate.txt\n"},
        BatchCase{
            "TheOutputsInTheOutputFolderArePassedOver",
            {"in/", "out/", "in/a.rdb", "out/a.rdb.Out.txt"},
            {"--vask", "--batch", "--output-dir", "@out", "@in/a.rdb", "@out/./a.rdb.Out.txt"},
            0,
            {"@in/a.rdb "},
            "zurconvert-cli: passed over 1 source that is an output of this batch: "
            "@out/./a.rdb.Out.txt\n"},
        BatchCase{"AFifoWithoutAWriterFailsWithoutStallingTheRest",
                  {"a.fifo", "b.rdb"},
                  {"--date", "--batch", "@a.fifo", "@b.rdb"},
                  1,
                  {"@a.fifo Error 75: Path/File access error: '@a.fifo': is not a regular file (a "
                   "FIFO or a device); a batch reads files",
                   "@b.rdb "},
                  ""},
        BatchCase{"ADeviceFails",
                  {"b.rdb"},
                  {"--date", "--batch", "/dev/null", "@b.rdb"},
                  1,
                  {"/dev/null Error 75: Path/File access error: '/dev/null': is not a regular "
                   "file (a FIFO or a device); a batch reads files",
                   "@b.rdb "},
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-C midway: the report stops, and stderr says how far the batch got.
TEST(CliBatchTest, AnInterruptedBatchSaysHowManySourcesWereConverted) {
    ScratchFolder folder;
    // -j 1 converts one source at a time, so an interrupt after the first row leaves some sources
    // not converted.
    std::vector<std::string> args = {ZUR_CLI_PATH, "--date", "--batch", "-j", "1"};
    for (const char* name : {"a.rdb", "b.rdb", "c.rdb", "d.rdb"}) {
        // Four sources of 400000 rows each, long enough that the interrupt arrives while one is
        // still being converted.
        writeFile(folder.path(name), rowsSource(400000, "0123"));
        args.push_back(folder.path(name));
    }
    // The report goes through a pipe, so the test can read its rows as they come and act after the
    // first.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const std::string err = folder.path(".err");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(report[1], STDOUT_FILENO);
        // stderr goes to a file, read once the child has ended.
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errFd, STDERR_FILENO);
        ::close(report[0]);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        // argv ends with the null pointer execv needs; then SIGINT is set back to its default,
        // since an ignored disposition would survive the exec.
        argv.push_back(nullptr);
        ::signal(SIGINT, SIG_DFL);
        ::execv(ZUR_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(report[1]);
    // The header and the first row: one source converted, the next under way.
    std::string out;
    // With the parent's write end closed, a child that ends makes read return 0 and the assertion
    // fail rather than wait.
    char buffer[4096];
    // The header and the first row: one source converted, the next under way.
    while (std::count(out.begin(), out.end(), '\n') < 2) {
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0) << out;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(report[0]);
    // The program must end by SIGINT itself, after saying how far it got.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    // After any warnings of the sources converted, the last line.
    std::string said = readFile(err);
    // rfind from two before the end passes over the final newline to the one before the last line;
    // with a single line npos + 1 is 0 and the whole text is kept.
    said = said.substr(said.rfind('\n', said.size() - 2) + 1);
    int converted = -1;
    int total = -1;
    int notConverted = -1;
    // sscanf must fill all three counts, which the message must give in this exact form.
    ASSERT_EQ(std::sscanf(said.c_str(),
                          "zurconvert-cli: interrupted: %d of %d sources converted, %d not\n",
                          &converted, &total, &notConverted),
              3)
        << said;
    EXPECT_EQ(said.back(), '\n');
    EXPECT_EQ(total, 4);
    // At least the source whose row was read, and not all four.
    EXPECT_GE(converted, 1);
    EXPECT_LT(converted, 4);
    EXPECT_EQ(converted + notConverted, 4);
}

// A report whose reader goes away, as under `| head -2`: the program is not ended unannounced
// but says so and exits 1, the files of a single run written; a batch starts no further source,
// finishes and puts in place those in hand, and says how far it got.
struct ClosedReportCase {
    const char* name;
    // Any other number is a batch of that many sources.
    int sources; // 0: a single run
    const char* jobs;
    // 0: the reader is gone before the program starts.
    int linesRead; // before the reader goes away
};

class CliClosedReportTest : public ::testing::TestWithParam<ClosedReportCase> {};

TEST_P(CliClosedReportTest, SaysSoAndFinishesWhatIsInHand) {
    const ClosedReportCase& c = GetParam();
    ScratchFolder folder;
    std::vector<std::string> args = {ZUR_CLI_PATH, "--date"};
    // A single run of the example source, both outputs named from o.
    if (c.sources == 0) {
        args.insert(args.end(), {examplePath("station.rdb"), folder.path("o")});
    } else {
        args.insert(args.end(), {"--batch", "-j", c.jobs});
        // The first converts at once; each after it takes long enough (some 40 ms, 15 MB) that
        // the reader is gone well before the last is due, even on a machine so loaded that the
        // reader is held up for a second or two. The long ones are one file under many names,
        // so that many cost no more to make than one.
        for (int i = 0; i < c.sources; ++i) {
            // s0 has 3 rows; s1 has 500000; every later source is a hard link to s1.
            const std::string name = std::string("s").append(std::to_string(i)).append(".rdb");
            if (i <= 1) {
                writeFile(folder.path(name), rowsSource(i == 0 ? 3 : 500000, "0123"));
            } else {
                std::filesystem::create_hard_link(folder.path("s1.rdb"), folder.path(name));
            }
            args.push_back(folder.path(name));
        }
    }
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // Closing the read end before fork leaves no reader at all, so the first write to the report
    // meets a broken pipe.
    if (c.linesRead == 0) {
        ::close(report[0]); // gone before the program starts
    }
    const std::string err = folder.path(".err");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(report[1], STDOUT_FILENO);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errFd, STDERR_FILENO);
        // Otherwise the child drops its copy of the read end, so that the parent's close is the
        // last one.
        if (c.linesRead > 0) {
            ::close(report[0]);
        }
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        // SIGPIPE at its default would kill the program on the broken pipe, and WIFEXITED below
        // would fail; the program must answer the write error itself.
        argv.push_back(nullptr);
        ::signal(SIGPIPE, SIG_DFL); // as a shell starts it, whatever this test runner does
        ::execv(ZUR_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(report[1]);
    // Reads until the asked number of lines, then closes the pipe, leaving the program with no
    // reader.
    if (c.linesRead > 0) {
        std::string out;
        char buffer[4096];
        while (std::count(out.begin(), out.end(), '\n') < c.linesRead) {
            const ssize_t n = ::read(report[0], buffer, sizeof buffer);
            ASSERT_GT(n, 0) << out;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(report[0]);
    }
    // Bounded: a program that waited on its report would be ended here, and the test fail.
    int status = 0;
    pid_t ended = 0;
    // WNOHANG every 100 ms, at most 600 times: about a minute before the child is killed.
    for (int waited = 0; (ended = ::waitpid(child, &status, WNOHANG)) == 0 && waited < 600;
         ++waited) {
        ::usleep(100000);
    }
    // Killing and reaping the child keeps a stuck run from outliving the test.
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "still running after a minute";
    }
    // A run ended by a signal, such as SIGPIPE, fails here.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = readFile(err);
    const std::string why = "Error 75: Path/File access error: cannot write the report to "
                            "standard output: Broken pipe\n";
    // A single run must say only the write error and still have its Date file written.
    if (c.sources == 0) {
        EXPECT_EQ(said, why);
        EXPECT_TRUE(std::filesystem::exists(folder.path("oDate.txt")));
        return;
    }
    // After any warnings of the sources reported.
    const std::size_t at = said.find(why);
    // The count line must follow the write error, after any warnings.
    ASSERT_NE(at, std::string::npos) << said;
    int converted = -1;
    int total = -1;
    int notConverted = -1;
    ASSERT_EQ(std::sscanf(said.c_str() + at + why.size(),
                          "zurconvert-cli: %d of %d sources converted, %d not\n", &converted,
                          &total, &notConverted),
              3)
        << said;
    EXPECT_EQ(said.back(), '\n');
    EXPECT_EQ(total, c.sources);
    EXPECT_EQ(converted + notConverted, total);
    // Each row after the header is a converted source: the header and one row read means at least
    // one converted.
    EXPECT_GE(converted, c.linesRead - 1) << "every row read was a source converted";
    // The batch must stop before its last source: no further source is started after the write
    // fails.
    EXPECT_LT(converted, total) << "no further source was started";
    // Every source said converted is in place, and no other.
    int inPlace = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
        const std::string name = entry.path().filename().string();
        // Counts the Date files, one per source put in place: names ending "Date.txt", 8
        // characters.
        inPlace += name.size() > 8 && name.substr(name.size() - 8) == "Date.txt" ? 1 : 0;
    }
    EXPECT_EQ(inPlace, converted);
}

// A single run, five sources with two workers, and sixty sources with one worker whose reader
// leaves after the header and one row.
INSTANTIATE_TEST_SUITE_P(Readers, CliClosedReportTest,
                         ::testing::Values(ClosedReportCase{"SingleRunReaderGoneAtOnce", 0, "", 0},
                                           ClosedReportCase{"BatchReaderGoneAtOnce", 5, "2", 0},
                                           ClosedReportCase{"BatchReaderGoneAfterTwoLines", 60, "1",
                                                            2}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a terminal (here a pseudo-terminal that script(1) gives it) one progress line is
// updated in place and cleared at the end.
TEST(CliBatchTest, OnATerminalOneProgressLineIsUpdatedAndCleared) {
    // command -v succeeds only if script can be found.
    if (std::system("command -v script >/dev/null") != 0) {
        GTEST_SKIP() << "script(1), from util-linux, is needed for a terminal";
    }
    ScratchFolder folder;
    writeFile(folder.path("a.rdb"), rowsSource(50, "A"));
    writeFile(folder.path("b.rdb"), "h\nh\n01\t201105241315\t\t\t\t12,6\n");
    // stdout goes to /dev/null, so all that reaches the terminal is stderr, where the progress
    // line is drawn.
    const std::string command = quoted(ZUR_CLI_PATH) + " --date --batch -j 1 " +
                                quoted(folder.path("a.rdb")) + " " + quoted(folder.path("b.rdb")) +
                                " >/dev/null";
    // script -qec runs the command on a pseudo-terminal, quietly, its own log to /dev/null; what
    // the terminal shows comes out on script's stdout, captured here.
    const std::string terminal = folder.path(".terminal");
    // The batch fails one source on purpose: its status is not what is looked at here.
    const int status =
        std::system(("script -qec " + quoted(command) + " /dev/null >" + quoted(terminal)).c_str());
    EXPECT_NE(status, -1);
    const std::string shown = readFile(terminal);
    // A carriage return and the escape that clears to the line's end come before each update, so
    // it overwrites the one before; the failed source counts among the 2 files.
    EXPECT_NE(shown.find("\r\033[K2 of 2 files, "), std::string::npos) << shown;
    EXPECT_NE(shown.find("records/s, 1 failed"), std::string::npos) << shown;
    // The last four bytes are that same return and clear, leaving the line empty at the end.
    EXPECT_EQ(shown.size() >= 4 ? shown.substr(shown.size() - 4) : shown, "\r\033[K")
        << "the line is cleared at the end";
}

#endif

#if defined(_WIN32)
// Each line names a test left out of the Windows build above, with what it needs that Windows
// lacks.
ZUR_POSIX_ONLY(CliTest, AReportThatCannotBeWrittenFailsAndSaysWhy, "/dev/full and a closed stdout")
ZUR_POSIX_ONLY(CliTest, ARunKilledMidwayLeavesNoFileBehind,
               "fork, /proc and SIGKILL (Windows has a test of its own)")
ZUR_POSIX_ONLY(CliTest, ADeviceAsTheOutputIsRefused, "/dev/null (Windows has a test of its own)")
ZUR_POSIX_ONLY(CliTest, ASourceThatIsNoRegularFileIsRefusedAtOnce, "FIFOs and /dev/zero")
ZUR_POSIX_ONLY(CliPictureTest, WritesAPngOfTheAskedSizeAndAnSvgBesideTheFilesWithoutADisplay,
               "the picture module, which needs Qt")
ZUR_POSIX_ONLY(CliPictureTest, APictureThatCannotBeWrittenFailsAndWritesNothing,
               "the picture module, which needs Qt")
ZUR_POSIX_ONLY(CliPictureClashTest, IsRefusedNamingBothAndWritesNothing, "symbolic links")
ZUR_POSIX_ONLY(CliBatchCaseTest, ReportsAsExpected, "FIFOs and /dev/null among its cases")
ZUR_POSIX_ONLY(CliBatchTest, AnInterruptedBatchSaysHowManySourcesWereConverted,
               "fork, a pipe and SIGINT")
ZUR_POSIX_ONLY(CliBatchTest, OnATerminalOneProgressLineIsUpdatedAndCleared, "script(1)")
ZUR_POSIX_ONLY(CliClosedReportTest, SaysSoAndFinishesWhatIsInHand, "fork and SIGPIPE")
#endif

} // namespace
} // namespace zur
