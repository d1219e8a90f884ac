// SPDX-License-Identifier: Apache-2.0
// A tab-separated source read in blocks on a few threads hands its sink the same calls, in the
// same order, and ends with the same status, messages and line, as reading it line by line; the
// pass over it writes the same rows to its outputs, in the same calls, and fails where that does.
#include "conversion/reading_pass.h"
#include "output_call_log.h"
#include "tab_call_log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zur {
namespace {

// Reads a whole file as bytes; a file that cannot be opened yields an empty string.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces each newline with `end`; "a\nb" with "\r\n" becomes "a\r\nb", and any other byte passes
// through.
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

// Classic readings whose station changes every `run` readings, going back to earlier ones.
std::string stationsTaking(int run) {
    // The station's last digit is i / run % 4: with a run of 3, readings 0 to 2 take station 0, 3
    // to 5 station 1, and readings 12 to 14 return to station 0.
    std::string readings;
    for (int i = 0; i < 60; ++i) {
        readings += "0164650" + std::to_string(i / run % 4) + "\t2021030" +
                    std::to_string(1 + i % 9) + "1" + std::to_string(i % 10) + "00\tx\ty\tz\t" +
                    std::to_string(i % 7 * 1.25) + "\n";
    }
    return readings;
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
    // Forty readings, the first twenty in January and the rest in February; every third one has a
    // flow ending in ".5".
    for (int i = 0; i < 40; ++i) {
        const std::string day = std::to_string(10 + i % 18);
        classicReadings += "01646500\t2020" + std::string(i < 20 ? "01" : "02") + day + "0" +
                           std::to_string(i % 10) + "15\tx\ty\tz\t" + std::to_string(i * 7) +
                           (i % 3 == 0 ? ".5" : "") + "\n";
        // Readings up to the 25th are in EST and later ones in EDT; those where i % 11 is 4 (4,
        // 15, 26, 37) carry "Ice" in place of a flow.
        namedReadings += "USGS\t01646500\t2020-" + std::string(i < 20 ? "03" : "11") + "-" + day +
                         " 0" + std::to_string(i % 10) + ":30\t" + (i < 25 ? "EST" : "EDT") + "\t" +
                         (i % 11 == 4 ? std::string("Ice") : std::to_string(i * 3)) + "\tA\n";
    }
    std::string withoutFlowFirst;
    for (int i = 0; i < 40; ++i) {
        // The first thirty readings carry "***" as their flow, so the first numeric flow comes
        // late.
        withoutFlowFirst += "USGS\t01646500\t2020-04-" + std::to_string(10 + i % 18) + " 0" +
                            std::to_string(i % 10) + ":45\tEST\t" +
                            (i < 30 ? std::string("***") : std::to_string(i)) + "\tP\n";
    }
    // The variants end unended or with blank lines, hold a blank line, a comment or a bad date
    // inside the readings, repeat the header or start a new one with another parameter and
    // station, cut a reading short, add a month 13, a zone XYZ, an all-empty row or a byte order
    // mark, and put "Ice" among classic readings.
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
        classic + stationsTaking(3), // a station change every few readings
        named + withoutFlowFirst,    // the Date header waits for the first flow
        classic + classicReadings.substr(0, 1200) + "01646500\t202002150315\tx\ty\tz\tIce\n" +
            classicReadings.substr(1200),
    };
    // Every file of both fuzz corpora is added; directory_iterator throws if either folder is
    // missing.
    const std::filesystem::path corpora = std::filesystem::path(ZUR_TEST_DATA) / ".." / "fuzz";
    for (const char* corpus : {"corpus/conversion", "corpus/record_parser"}) {
        for (const auto& entry : std::filesystem::directory_iterator(corpora / corpus)) {
            all.push_back(fileText(entry.path()));
        }
    }
    // Each text is tried with "\n", "\r\n" and lone "\r" line ends, three texts for each.
    std::vector<std::string> endings;
    for (const std::string& text : all) {
        endings.push_back(text);
        endings.push_back(withLineEnds(text, "\r\n"));
        endings.push_back(withLineEnds(text, "\r"));
    }
    return endings;
}

// Each source is read line by line once and then in blocks of four sizes on one and three threads;
// 64 and 65 differ by one byte, so block edges move against the lines.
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
                // Asserted, so that once the calls differ the remaining comparisons for this
                // source are not made.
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
    // The 18 written sources alone give 54 texts and 432 comparisons, so falling to 100 or fewer
    // means sources() yielded far too little.
    EXPECT_GT(compared, 100u);
}

using testing::LoggedOutputs;

// The three flags go to LoggedOutputs and PassSettings; capacity is the output buffers' size,
// which the cases below set as small as 100 bytes.
struct PassCase {
    bool skipMissing = false;
    bool vask = true;
    bool date = true;
    std::size_t capacity = OutputBuffer::kDefaultCapacity;
};

struct PassOutcome {
    std::vector<std::string> calls;
    // On success, the ConversionResult's fields joined by spaces, each figure after a '|'.
    std::string ended; // the error, or what the pass found
    bool operator==(const PassOutcome&) const = default;
};

/// The pass over `text` read line by line (no `blocks`), its rows written one by one, or in
/// blocks, the blocks' rows written ahead.
PassOutcome passLogged(std::string_view text, const LineBlocks* blocks, const PassCase& c,
                       int failAt = 0) {
    // failAt picks the logged output call that fails; the runs without failure pass the default 0.
    LoggedOutputs logged(failAt, c.capacity, c.vask, c.date);
    ReadingPass pass(logged.outputs, PassSettings{c.skipMissing, nullptr});
    MemoryByteSource source(text);
    LineReader lines(source);
    TabReader reader(lines, {});
    PassOutcome outcome;
    // The outputs are started first, and each later step runs only while the last succeeded, so
    // the first failure is the one whose message ends the outcome.
    Status status = logged.outputs.start();
    if (status) {
        status = blocks ? readTabInBlocks(lines, reader, pass, *blocks) : reader.read(pass);
    }
    if (status) {
        status = reader.finish();
    }
    if (status) {
        // The pass is finished with the line the reader ended on, which the blocked and
        // line-by-line readings must agree on.
        const Result<ConversionResult> found = pass.finish(reader.endLine());
        if (found) {
            const ConversionResult& r = found.value();
            std::ostringstream out;
            out << r.recordCount << ' ' << r.withoutFlow << ' ' << r.outOfOrder << ' '
                << r.firstOutOfOrderLine << ' ' << r.lastStation << ' ' << r.stations;
            for (const std::string& figure : r.figures.texts) {
                out << '|' << figure;
            }
            outcome.ended = out.str();
            // Flushed only after a successful finish; a failing flush overwrites the summary with
            // its message.
            status = logged.flush();
        } else {
            status = found.error();
        }
    }
    if (!status) {
        outcome.ended = status.error().message();
    }
    // The calls are kept on failure too, so the comparison covers every call made before it.
    outcome.calls = std::move(logged.log.calls);
    return outcome;
}

TEST(TabBlocks, RowsWrittenAheadAreTheRowsWrittenOneByOne) {
    // Capacities of 100 to 160 bytes make the buffers fill and flush often; 1 << 16 holds far
    // more.
    const std::vector<PassCase> cases = {
        {false, true, true, 160}, {true, true, true, 160},      {true, true, false, 100},
        {true, false, true, 100}, {false, true, true, 1 << 16}, {true, true, true, 1 << 16},
    };
    std::size_t written = 0;
    for (const std::string& text : sources()) {
        // Sources of 8000 bytes or more run only with the 65536-byte buffers.
        const bool small = text.size() < 8000; // rows of the others may outgrow a small buffer
        for (const PassCase& c : cases) {
            if (!small && c.capacity < (1 << 16)) {
                continue;
            }
            const PassOutcome byLines = passLogged(text, nullptr, c);
            // One block set-up runs on a single thread with small blocks, the other on three with
            // larger ones.
            for (const LineBlocks& blocks : {LineBlocks{64, 1, false}, LineBlocks{300, 3, false}}) {
                SCOPED_TRACE(::testing::Message()
                             << "blocks of " << blocks.bytes << " on " << blocks.threads
                             << " threads, skip missing " << c.skipMissing << ", VASK " << c.vask
                             << ", Date " << c.date << ", buffers of " << c.capacity
                             << ", source:\n"
                             << text.substr(0, 300));
                // Asserted, so the first source and case that differ stop the test with their
                // trace.
                ASSERT_EQ(passLogged(text, &blocks, c), byLines);
                written += byLines.calls.size();
            }
        }
    }
    // Guards against a run that compares almost nothing.
    EXPECT_GT(written, 1000u);
}

// Each output call of a clean line-by-line pass is made to fail in turn, and the blocked pass must
// end with the same calls and the same error.
TEST(TabBlocks, AnOutputFailingAtAnyCallFailsAsRowByRow) {
    const LineBlocks blocks{100, 2, false};
    std::size_t failures = 0;
    for (const std::string& text : sources()) {
        if (text.size() >= 8000) {
            continue;
        }
        for (const PassCase& c : {PassCase{false, true, true, 120}, PassCase{true, true, true, 200},
                                  PassCase{true, false, true, 100}}) {
            // The number of calls a pass makes with nothing failing bounds the calls that can be
            // made to fail.
            const std::size_t calls = passLogged(text, nullptr, c).calls.size();
            for (int failAt = 1; failAt <= static_cast<int>(calls); ++failAt) {
                SCOPED_TRACE(::testing::Message()
                             << "call " << failAt << " of " << calls << " failing, source:\n"
                             << text.substr(0, 300));
                const PassOutcome byLines = passLogged(text, nullptr, c, failAt);
                ASSERT_EQ(passLogged(text, &blocks, c, failAt), byLines);
                // Counts the runs ending in the injected output failure, which the check below
                // requires to be over 100.
                failures += byLines.ended.ends_with("no space left on the device") ? 1 : 0;
            }
        }
    }
    EXPECT_GT(failures, 100u);
}

} // namespace
} // namespace zur
