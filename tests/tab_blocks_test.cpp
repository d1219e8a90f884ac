// SPDX-License-Identifier: Apache-2.0
// A tab-separated source read in blocks on a few threads hands its sink the same calls, in the
// same order, and ends with the same status, messages and line, as reading it line by line.
#include "tab_call_log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zur {
namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string withLineEnds(const std::string& text, std::string_view end) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += end;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> sources() {
    const std::string classic = "# comment\n"
                                "agency\tsite\tdatetime\tx\ty\tflow\n"
                                "5s\t15s\t20d\t6s\t6s\t14n\n";
    const std::string named = "# site 01646500 near somewhere\n"
                              "agency_cd\tsite_no\tdatetime\ttz_cd\t1_00060\t1_00060_cd\n"
                              "5s\t15s\t20d\t6s\t14n\t10s\n";
    std::string classicReadings;
    std::string namedReadings;
    for (int i = 0; i < 40; ++i) {
        const std::string day = std::to_string(10 + i % 18);
        classicReadings += "01646500\t2020" + std::string(i < 20 ? "01" : "02") + day + "0" +
                           std::to_string(i % 10) + "15\tx\ty\tz\t" + std::to_string(i * 7) +
                           (i % 3 == 0 ? ".5" : "") + "\n";
        namedReadings += "USGS\t01646500\t2020-" + std::string(i < 20 ? "03" : "11") + "-" + day +
                         " 0" + std::to_string(i % 10) + ":30\t" + (i < 25 ? "EST" : "EDT") + "\t" +
                         (i % 11 == 4 ? std::string("Ice") : std::to_string(i * 3)) + "\tA\n";
    }
    std::vector<std::string> all = {
        classic + classicReadings,
        classic + classicReadings.substr(0, classicReadings.size() - 1), // unended
        classic + classicReadings + "\n\n\n",
        classic + classicReadings.substr(0, 400) + "\n" + classicReadings.substr(400),
        classic + classicReadings.substr(0, 300) + "# inside\n" + classicReadings.substr(300),
        classic + classicReadings + "01646500\t2020xx\tx\ty\tz\t1\n" + classicReadings,
        named + namedReadings,
        named + namedReadings + named.substr(named.find('\n') + 1) + namedReadings,
        named + namedReadings + "agency_cd\tsite_no\tdatetime\ttz_cd\t2_00060\n" +
            "5s\t15s\t20d\t6s\t14n\n" + "USGS\t01646600\t2021-01-01 00:00\tEST\t5\n" +
            namedReadings,
        named + namedReadings.substr(0, namedReadings.size() - 9), // cut short, unended
        named + namedReadings.substr(0, namedReadings.size() - 1), // whole, unended
        named + namedReadings + "USGS\t01646500\t2020-13-01 00:00\tEST\t5\tA\n",
        named + namedReadings.substr(0, 500) + "USGS\t01646500\t2020-01-01 00:00\tXYZ\t5\tA\n",
        named + namedReadings.substr(0, 700) + "\t\t\t\t\t\n" + namedReadings.substr(700),
        "\xEF\xBB\xBF" + named + namedReadings,
    };
    const std::filesystem::path corpora = std::filesystem::path(ZUR_TEST_DATA) / ".." / "fuzz";
    for (const char* corpus : {"corpus/conversion", "corpus/record_parser"}) {
        for (const auto& entry : std::filesystem::directory_iterator(corpora / corpus)) {
            all.push_back(fileText(entry.path()));
        }
    }
    std::vector<std::string> endings;
    for (const std::string& text : all) {
        endings.push_back(text);
        endings.push_back(withLineEnds(text, "\r\n"));
        endings.push_back(withLineEnds(text, "\r"));
    }
    return endings;
}

TEST(TabBlocks, EveryBlockSizeAndThreadCountReadsAsLineByLine) {
    std::size_t compared = 0;
    for (const std::string& text : sources()) {
        const testing::TabOutcome byLines = testing::readTabLogged(text, nullptr);
        for (const std::size_t bytes : {64, 65, 100, 1000}) {
            for (const std::size_t threads : {1, 3}) {
                const LineBlocks blocks{bytes, threads, false};
                const testing::TabOutcome inBlocks = testing::readTabLogged(text, &blocks);
                SCOPED_TRACE(::testing::Message()
                             << "blocks of " << bytes << " on " << threads << " threads, source:\n"
                             << text.substr(0, 300));
                ASSERT_EQ(inBlocks.calls, byLines.calls);
                EXPECT_EQ(inBlocks.read, byLines.read);
                EXPECT_EQ(inBlocks.finish, byLines.finish);
                EXPECT_EQ(inBlocks.warnings, byLines.warnings);
                EXPECT_EQ(inBlocks.endLine, byLines.endLine);
                EXPECT_EQ(inBlocks.withoutReadings, byLines.withoutReadings);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100u);
}

} // namespace
} // namespace zur
