// The console program end to end: its arguments, its report, its exit status and its files.

#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace zur {
namespace {

using testing::dataPath;
using testing::examplePath;
using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

Outcome runCli(const ScratchFolder& folder, const std::vector<std::string>& args) {
    std::string command = quoted(ZUR_CLI_PATH);
    for (const auto& arg : args) {
        command.append(" ").append(quoted(arg));
    }
    const std::string out = folder.path(".stdout");
    const std::string err = folder.path(".stderr");
    command.append(" >").append(quoted(out)).append(" 2>").append(quoted(err));
    const int status = std::system(command.c_str());
    Outcome outcome{WEXITSTATUS(status), readFile(out), readFile(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return outcome;
}

TEST(CliTest, ConvertsAndPrintsTheEightLines) {
    ScratchFolder folder;
    const auto o =
        runCli(folder, {"--vask", "--date", examplePath("station.rdb"), folder.path("x")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, readFile(dataPath("example.figures.txt")));
    EXPECT_EQ(readFile(folder.path("x")), readFile(dataPath("example.vask.txt")));
    EXPECT_EQ(readFile(folder.path("xDate.txt")), readFile(dataPath("example.date.txt")));
}

TEST(CliTest, AnEmptyFigureKeepsItsLabel) {
    ScratchFolder folder;
    writeFile(folder.path("one.rdb"), "h\r\nh\r\n01\t201105241315\t\t\t\t5\r\n");
    const auto o = runCli(folder, {"--date", folder.path("one.rdb"), folder.path("o.txt")});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "Records: 1\nLongest Skip in Record: 0\nSkip Start: \nSkip End: \n"
                     "Smallest Change in Flow: \nLargest Change in Flow: 0\nMin Flow: 5\n"
                     "Max Flow: 5\n");
}

TEST(CliTest, WithoutAnOutputChosenItSaysSoAndWritesNothing) {
    ScratchFolder folder;
    const auto o = runCli(folder, {examplePath("station.rdb"), folder.path("o.txt")});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "The VASK file and/or Date file option(s) must be selected\n");
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(folder.names().empty());
}

TEST(CliTest, AFailureIsOneLineOnStderrAndNoFile) {
    ScratchFolder folder;
    writeFile(folder.path("bad.rdb"), "h\r\nh\r\n01\t201105241315\t\t\t\tIce\r\n");
    const auto o = runCli(folder, {"--vask", "--date", folder.path("bad.rdb"), folder.path("o")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "Error 13: Type mismatch: line 3: flow value 'Ice' is not a number\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"bad.rdb"});
}

TEST(CliTest, BadUsageExitsTwoWithTheUsageLine) {
    ScratchFolder folder;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--vask", "only-one"}, {"--vask", "a", "b", "c"}, {"--bogus", "a", "b"}}) {
        const auto o = runCli(folder, args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("usage: zurconvert-cli [--vask] [--date] SOURCE OUTPUT"),
                  std::string::npos);
    }
}

TEST(CliTest, HelpAndVersionAnswer) {
    ScratchFolder folder;
    EXPECT_EQ(runCli(folder, {"--help"}).status, 0);
    const auto version = runCli(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zurconvert-cli ", 0), 0u);
}

} // namespace
} // namespace zur
