// SPDX-License-Identifier: Apache-2.0
// The console program's command line, parsed without starting the program.

#include "command_line.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zur {
namespace {

// What a parse made, as one line a case can state.
std::string describe(const CommandLine& line) {
    // Only a Convert parse goes on to list its request; the other actions end here as one word,
    // and BadUsage carries the parser's problem text so that a case can state the exact message.
    switch (line.action) {
    case CommandLine::Action::Help:
        return "help";
    case CommandLine::Action::Version:
        return "version";
    case CommandLine::Action::BadUsage:
        return "bad: " + line.problem;
    case CommandLine::Action::Convert:
        break;
    }
    const ConversionRequest& r = line.request;
    std::string text;
    // Appends a word, with a single space before it unless it is the first, and only when `shown`
    // is true. A setting left at its default leaves no trace, so {"--date", "s", "o"} describes as
    // "date source=s output=o".
    const auto add = [&text](bool shown, const std::string& word) {
        if (shown) {
            text.append(text.empty() ? "" : " ").append(word);
        }
    };
    // The words come in this fixed order, not in the order of the arguments. That is why
    // "OptionsAnywhere" and "BothOutputs" expect the same string.
    add(r.writeVask, "vask");
    add(r.writeDate, "date");
    add(r.skipMissing, "skip");
    // An empty column name means none was given. The parser refuses `--flow-column=` outright, so
    // an empty name never reaches a Convert parse.
    add(!r.flowColumn.empty(), "flow=" + r.flowColumn);
    // Times are shown only when they differ from AsGiven, so `--times as-given` describes like no
    // --times at all. The word comes from shownTimesWord: the cases expect "utc" and "standard" in
    // lower case, and zones and offsets such as "EST" or "UTC-03:30" in upper case, whatever case
    // was typed.
    add(r.times != ShownTimes::AsGiven, "times=" + std::string(shownTimesWord(r.times)));
    add(!r.picturePath.empty(), "plot=" + r.picturePath);
    // The size appears only when --plot-size was given, so a default width and height never show.
    // An example is "800x300" for `--plot-size 800x300`.
    add(line.plotSizeGiven, std::to_string(line.plotWidth) + "x" + std::to_string(line.plotHeight));
    add(line.batch, "batch");
    // Zero jobs stands for "not given". When -j or --jobs is repeated, the last one is kept:
    // "BatchJobsEveryWay" ends with jobs=7.
    add(line.jobs != 0, "jobs=" + std::to_string(line.jobs));
    add(!line.outputDir.empty(), "dir=" + line.outputDir);
    // Batch sources are kept on the line itself and are shown in angle brackets. Sources of a
    // single conversion live in the request and are shown as source=. The two forms tell a batch
    // from a one-record parse.
    for (const std::string& source : line.sources) {
        add(true, "<" + source + ">");
    }
    for (const std::string& source : r.sourcePaths) {
        add(true, "source=" + source);
    }
    // The output comes last, whether it was the second path or given with -o.
    add(!r.outputPath.empty(), "output=" + r.outputPath);
    return text;
}

// One table row. `name` becomes the test's suffix, `args` are the arguments without a program
// name, and `made` is the string `describe` must return for them.
struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    const char* made;
};

// Parameterized over ParseCase, so each row runs as its own named test.
class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// Each case parses its arguments directly and compares the one-line description. No program is
// started and nothing is read or written.
TEST_P(ParseTest, MakesWhatTheArgumentsSay) {
    EXPECT_EQ(describe(parseCommandLine(GetParam().args)), GetParam().made);
}

// The last argument names each test after its case, so the names must stay unique and be valid
// test names. Read together, the help and error cases show that the first help, version or error
// met from left to right decides the outcome: "-h --bogus" gives help, while "--bogus --help"
// gives the error.
INSTANTIATE_TEST_SUITE_P(
    ArgumentLists, ParseTest,
    ::testing::Values(
        ParseCase{"BothOutputs", {"--vask", "--date", "s", "o"}, "vask date source=s output=o"},
        ParseCase{"OptionsAnywhere", {"s", "--date", "o", "--vask"}, "vask date source=s output=o"},
        ParseCase{"ValueAfterSpace",
                  {"--date", "--flow-column", "2_00060", "s", "o"},
                  "date flow=2_00060 source=s output=o"},
        ParseCase{"ValueAfterEquals",
                  {"--date", "--flow-column=a=b", "s", "o"},
                  "date flow=a=b source=s output=o"},
        ParseCase{"ValueLooksLikeAnOption",
                  {"--date", "--flow-column", "--vask", "s", "o"},
                  "date flow=--vask source=s output=o"},
        ParseCase{"EmptyColumnName",
                  {"--date", "--flow-column=", "s", "o"},
                  "bad: --flow-column needs a column name"},
        ParseCase{"ColumnNameMissing",
                  {"--date", "s", "o", "--flow-column"},
                  "bad: --flow-column needs a value"},
        ParseCase{"AfterDoubleDashAllPaths",
                  {"--date", "--", "-s", "--vask"},
                  "date source=-s output=--vask"},
        ParseCase{"LoneDashIsAPath", {"--date", "-", "o"}, "date source=- output=o"},
        ParseCase{"PictureAlone", {"--plot", "p.SVG", "s"}, "plot=p.SVG source=s"},
        ParseCase{"PictureAndSize",
                  {"--plot=p.png", "--plot-size", "800x300", "--vask", "s", "o"},
                  "vask plot=p.png 800x300 source=s output=o"},
        ParseCase{"PictureSizeEdges",
                  {"--plot", "p.png", "--plot-size=320x10000", "s"},
                  "plot=p.png 320x10000 source=s"},
        ParseCase{"PictureSizeTooSmall",
                  {"--plot", "p.png", "--plot-size", "99x300", "s"},
                  "bad: --plot-size takes WIDTHxHEIGHT in pixels, from 320x200 (smaller is "
                  "unreadable) to 10000x10000"},
        ParseCase{"PictureSizeWithSpace",
                  {"--plot", "p.png", "--plot-size", "800x 300", "s"},
                  "bad: --plot-size takes WIDTHxHEIGHT in pixels, from 320x200 (smaller is "
                  "unreadable) to 10000x10000"},
        ParseCase{"PictureSizeTrailing",
                  {"--plot", "p.png", "--plot-size", "800x300x", "s"},
                  "bad: --plot-size takes WIDTHxHEIGHT in pixels, from 320x200 (smaller is "
                  "unreadable) to 10000x10000"},
        ParseCase{"PictureSizeHuge",
                  {"--plot", "p.png", "--plot-size", "99999999999x300", "s"},
                  "bad: --plot-size takes WIDTHxHEIGHT in pixels, from 320x200 (smaller is "
                  "unreadable) to 10000x10000"},
        ParseCase{"PictureOfAnotherKind",
                  {"--plot", "p.jpg", "s"},
                  "bad: the picture must be a .png or .svg file: p.jpg"},
        ParseCase{"PictureInABatch",
                  {"--batch", "--vask", "--plot", "p.png", "a"},
                  "bad: --plot draws one record, not a batch"},
        ParseCase{"Batch", {"--batch", "--vask", "a", "b", "c"}, "vask batch <a> <b> <c>"},
        ParseCase{
            "TimesAsGiven", {"--times", "as-given", "--date", "s", "o"}, "date source=s output=o"},
        ParseCase{"TimesStandard",
                  {"--times=standard", "--date", "s", "o"},
                  "date times=standard source=s output=o"},
        ParseCase{"TimesUtcInABatch",
                  {"--batch", "--times", "utc", "--date", "a"},
                  "date times=utc batch <a>"},
        ParseCase{"TimesInAnyCase",
                  {"--times", "UTC", "--date", "s", "o"},
                  "date times=utc source=s output=o"},
        ParseCase{"TimesAtAZone",
                  {"--times=est", "--date", "s", "o"},
                  "date times=EST source=s output=o"},
        ParseCase{"TimesAtADaylightZoneInABatch",
                  {"--batch", "--times", "Akdt", "--date", "a"},
                  "date times=AKDT batch <a>"},
        ParseCase{"TimesAtAnOffset",
                  {"--times", "utc-03:30", "--date", "s", "o"},
                  "date times=UTC-03:30 source=s output=o"},
        ParseCase{"TimesUnknown",
                  {"--times", "CET", "--date", "s", "o"},
                  "bad: --times takes as-given, standard, utc, a zone such as EST or UTC+hh:mm: "
                  "CET"},
        ParseCase{"TimesOffsetOutOfRange",
                  {"--times", "UTC+24:00", "--date", "s", "o"},
                  "bad: --times takes as-given, standard, utc, a zone such as EST or UTC+hh:mm: "
                  "UTC+24:00"},
        ParseCase{"TimesMissing", {"--date", "s", "o", "--times"}, "bad: --times needs a value"},
        ParseCase{"BatchJobsEveryWay",
                  {"--batch", "--date", "-j", "3", "-j4", "-j=5", "--jobs", "6", "--jobs=7", "a"},
                  "date batch jobs=7 <a>"},
        ParseCase{"BatchFolder",
                  {"--batch", "--date", "--output-dir", "out", "a"},
                  "date batch dir=out <a>"},
        ParseCase{"JobsOutOfRange",
                  {"--batch", "--date", "-j", "1025", "a"},
                  "bad: -j takes a number of conversions at once, 1 to 1024"},
        ParseCase{"JobsNotANumber",
                  {"--batch", "--date", "-jx", "a"},
                  "bad: -j takes a number of conversions at once, 1 to 1024"},
        ParseCase{"JobsSigned",
                  {"--batch", "--date", "-j", "+2", "a"},
                  "bad: -j takes a number of conversions at once, 1 to 1024"},
        ParseCase{"JobsMissing", {"--batch", "--date", "a", "-j"}, "bad: -j needs a value"},
        ParseCase{
            "LongJobsMissing", {"--batch", "--date", "a", "--jobs"}, "bad: --jobs needs a value"},
        ParseCase{"EmptyFolder",
                  {"--batch", "--date", "--output-dir=", "a"},
                  "bad: --output-dir needs a folder"},
        ParseCase{"JobsWithoutBatch",
                  {"--date", "-j", "2", "s", "o"},
                  "bad: -j and --output-dir go with --batch"},
        ParseCase{"BatchWithoutOutputs",
                  {"--batch", "a"},
                  "bad: The VASK file and/or Date file option(s) must be selected"},
        ParseCase{
            "BatchWithoutSources", {"--batch", "--vask"}, "bad: expected at least one SOURCE"},
        ParseCase{"NoArguments", {}, "bad: expected a SOURCE and an OUTPUT path"},
        ParseCase{"PictureAloneNoSource", {"--plot", "p.png"}, "bad: expected a SOURCE path"},
        ParseCase{"PictureAndFileNoSource",
                  {"--vask", "--plot", "p.png"},
                  "bad: expected a SOURCE and an OUTPUT path"},
        ParseCase{"UnknownOption", {"--bogus", "s", "o"}, "bad: unknown option --bogus"},
        ParseCase{"FlagWithValue", {"--vask=1", "s", "o"}, "bad: unknown option --vask=1"},
        ParseCase{"LongOptionRunOn", {"--jobs4", "s", "o"}, "bad: unknown option --jobs4"},
        ParseCase{"HelpWinsOverLaterErrors", {"-h", "--bogus"}, "help"},
        ParseCase{"EarlierErrorWinsOverHelp", {"--bogus", "--help"}, "bad: unknown option --bogus"},
        ParseCase{"Version", {"s", "--version"}, "version"},
        ParseCase{"ThreePaths", {"--vask", "s", "o", "c"}, "bad: too many arguments"},
        ParseCase{"OutputOptionJoinsEverySource",
                  {"a", "--vask", "-o", "out", "b", "c"},
                  "vask source=a source=b source=c output=out"},
        ParseCase{"OutputOptionWithOneSource",
                  {"--date", "--output=out", "a"},
                  "date source=a output=out"},
        ParseCase{"OutputOptionAttached", {"--date", "-oout", "a"}, "date source=a output=out"},
        ParseCase{"OutputOptionWithAPicture",
                  {"--vask", "--plot", "p.svg", "-o", "out", "a", "b"},
                  "vask plot=p.svg source=a source=b output=out"},
        ParseCase{"OutputOptionWithoutASource",
                  {"--vask", "-o", "out"},
                  "bad: expected at least one SOURCE"},
        ParseCase{"OutputOptionTwice",
                  {"--vask", "-o", "out", "-o", "other", "a"},
                  "bad: -o names one OUTPUT; it is given twice"},
        ParseCase{"OutputOptionInABatch",
                  {"--batch", "--vask", "-o", "out", "a", "b"},
                  "bad: -o names the output of one record, not of a batch"},
        ParseCase{"OutputOptionWithoutAFile",
                  {"--plot", "p.png", "-o", "out", "a"},
                  "bad: -o names the VASK input file, which --vask or --date writes"},
        ParseCase{"OutputOptionEmpty", {"--vask", "-o", "", "a"}, "bad: -o needs an OUTPUT path"},
        ParseCase{"OutputOptionWithoutItsValue", {"--vask", "a", "-o"}, "bad: -o needs a value"}),
    [](const auto& info) { return std::string(info.param.name); });

// The usage line and the help come from the table: every option is there, in its order.
TEST(CommandLineTest, TheUsageLineAndHelpShowEveryOption) {
    // The three usage forms are one path with an optional OUTPUT, -o with several SOURCEs, and
    // --batch. Their continuation lines are indented to sit under the text that follows "usage: ".
    EXPECT_EQ(
        usageText(),
        "usage: zurconvert-cli [--vask] [--date] [--skip-missing] [--flow-column NAME]\n"
        "                      [--parameter CODE] [--station ID]\n"
        "                      [--times as-given|standard|utc|ZONE]\n"
        "                      [--plot PICTURE [--plot-size WIDTHxHEIGHT]] SOURCE [OUTPUT]\n"
        "       zurconvert-cli [--vask] [--date] [--skip-missing] [--flow-column NAME]\n"
        "                      [--parameter CODE] [--station ID]\n"
        "                      [--times as-given|standard|utc|ZONE]\n"
        "                      [--plot PICTURE [--plot-size WIDTHxHEIGHT]] -o OUTPUT SOURCE...\n"
        "       zurconvert-cli [--vask] [--date] [--skip-missing] [--flow-column NAME]\n"
        "                      [--parameter CODE] [--station ID]\n"
        "                      [--times as-given|standard|utc|ZONE]\n"
        "                      --batch [-j N] [--output-dir DIR] SOURCE...\n");
    // The help must start with the whole usage text. rfind from position 0 can only match there,
    // so it returns 0 exactly when help begins with it.
    const std::string help = helpText();
    EXPECT_EQ(help.rfind(usageText(), 0), 0u);
    // `at` moves past each match, so every option's label must appear after the one before it.
    // That ties the help's order to the table's order.
    std::size_t at = 0;
    for (const OptionSpec& option : commandLineOptions()) {
        // Each label must open a line, indented two spaces and followed by a space. This keeps a
        // label from matching inside another label or inside a description.
        const std::size_t found = help.find("\n  " + std::string(option.helpLabel) + " ", at);
        // ASSERT stops the test at the first missing label, since later searches would start from
        // a wrong place.
        ASSERT_NE(found, std::string::npos) << option.helpLabel;
        at = found + 1;
    }
    // Every line from "Options:" to the end of the help is checked. `end` is that line's newline,
    // and the next line starts just after it.
    for (std::size_t line = help.find("Options:"), end; line < help.size(); line = end + 1) {
        end = help.find('\n', line);
        // `end - line` is the line's length without its newline, so lines may hold at most 80
        // characters.
        EXPECT_LE(end - line, 80u) << help.substr(line, end - line);
    }
}

// The README and the console program's page show the usage lines as --help gives them (without
// its "usage: " and the indent that goes with it), so that a new option cannot be left out there.
TEST(CommandLineTest, TheReadmeAndTheConsolePageShowTheUsageLinesOfHelp) {
    // `shown` builds the usage as the pages show it.
    std::string shown;
    std::istringstream usage(usageText());
    // Each usage line loses as many characters as "usage: " has, which is seven. The "
    // zurconvert-cli" lines have exactly seven spaces of indent, so they lose them all, and the
    // 22-space continuation lines keep 15.
    for (std::string line; std::getline(usage, line);) {
        shown += line.substr(std::string("usage: ").size()) + "\n";
    }
    // Both paths are taken one folder above ZUR_EXAMPLES.
    for (const char* page : {"/../README.md", "/../docs/console.md"}) {
        // A failure names the page it came from.
        SCOPED_TRACE(page);
        const std::string text = testing::readFile(std::string(ZUR_EXAMPLES) + page);
        // The usage must stand as a whole fenced block, with the ``` lines directly before and
        // after it. A page that shows only part of it, or adds lines inside the fence, fails.
        EXPECT_NE(text.find("```\n" + shown + "```\n"), std::string::npos) << shown;
    }
}

} // namespace
} // namespace zur
