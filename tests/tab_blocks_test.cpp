// SPDX-License-Identifier: Apache-2.0
// A tab-separated source read in blocks on a few threads hands its sink the same calls, in the
// same order, and ends with the same status, messages and line, as reading it line by line.
#include "conversion/tab_blocks.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zur {
namespace {

class CallLog {
public:
    void beginBlock(const BlockFacts& facts) {
        std::ostringstream out;
        out << "begin " << facts.flowColumn << '|' << facts.parameterCode << '|' << facts.siteName
            << '|' << facts.station << '|' << facts.flowDescription << '|' << facts.zoned;
        calls.push_back(out.str());
    }
    Status take(const FlowRecord& record, std::int64_t line) {
        calls.push_back(
            "take " + std::to_string(line) + ' ' + fields(record) + '|' +
            std::to_string(record.flowValue) + '|' + std::to_string(record.flowExact.digits) + '|' +
            std::to_string(record.flowExact.scale) + '|' + std::to_string(record.flowIsExact));
        return {};
    }
    Status takeWithoutFlow(const FlowRecord& record, std::int64_t line, const RunError& why) {
        calls.push_back("without " + std::to_string(line) + ' ' + fields(record) + ' ' +
                        why.message());
        return {};
    }
    std::vector<std::string> calls;

private:
    static std::string fields(const FlowRecord& r) {
        std::ostringstream out;
        out << r.station << '|' << r.year << '|' << r.month << '|' << r.day << '|' << r.hour << '|'
            << r.minute << '|' << r.flowText << '|' << r.minuteOfDay << '|' << r.timestamp.seconds()
            << '|' << r.instant << '|' << r.parameter;
        return out.str();
    }
};

struct Outcome {
    std::vector<std::string> calls;
    std::string read, finish;
    std::vector<std::string> warnings;
    std::int64_t endLine = 0;
    bool withoutReadings = false;
};

Outcome readSource(const std::string& text, const LineBlocks* blocks) {
    MemoryByteSource source(text);
    LineReader lines(source);
    TabReader reader(lines, TabReadOptions{});
    CallLog log;
    const Status read = blocks ? readTabInBlocks(lines, reader, log, *blocks) : reader.read(log);
    Outcome outcome;
    outcome.calls = log.calls;
    outcome.read = read ? "" : read.error().message();
    if (read) {
        const Status finish = reader.finish();
        outcome.finish = finish ? "" : finish.error().message();
        outcome.warnings = reader.warnings();
        outcome.endLine = reader.endLine();
        outcome.withoutReadings = reader.endedWithoutReadings();
    }
    return outcome;
}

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
        const Outcome byLines = readSource(text, nullptr);
        for (const std::size_t bytes : {64, 65, 100, 1000}) {
            for (const std::size_t threads : {1, 3}) {
                const LineBlocks blocks{bytes, threads, false};
                const Outcome inBlocks = readSource(text, &blocks);
                SCOPED_TRACE(testing::Message()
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
