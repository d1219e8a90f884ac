// SPDX-License-Identifier: Apache-2.0
// The pass fed by a scripted reader: readings made by hand, in the order a reader of any form
// would hand them on, with no source text in between.

#include "conversion/reading_pass.h"
#include "conversion/record_outputs.h"
#include "runtime/byte_sink.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace zur {
namespace {

// The facts of one block as a reader would report them; `read` passes them to `beginBlock` with
// the parameter code fixed at "00060" between the flow column and the site name.
struct Block {
    std::string flowColumn;
    std::string siteName;
    std::string station;
    std::string flowDescription;
};

// The date is cut at fixed offsets (0–4, 4–6, 6–8), so it must be exactly eight digits.
// `minuteOfDay` counts from midnight, so 600 is 10:00 and 615 is 10:15.
struct Reading {
    std::string station;
    std::string date; // YYYYMMDD
    int minuteOfDay = 0;
    std::string flow; // no digit: a reading without a flow
};

// Hands its script to a sink as a reader does: block facts, then readings, stopping at the
// first the sink refuses.
struct ScriptedReader {
    std::vector<std::variant<Block, Reading>> script;

    template <ReadingSink Sink> Status read(Sink& sink) const {
        std::int64_t line = 0;
        for (const auto& step : script) {
            ++line;
            if (const Block* block = std::get_if<Block>(&step)) {
                // A block only announces facts: its call returns nothing that is checked, so
                // blocks never stop the script.
                sink.beginBlock(BlockFacts{block->flowColumn, "00060", block->siteName,
                                           block->station, block->flowDescription});
                continue;
            }
            const Reading& r = std::get<Reading>(step);
            FlowRecord record;
            record.station = r.station;
            // The year, month and day texts are sliced from the date as written, while the
            // timestamp below comes from the same digits parsed as numbers.
            record.year = std::string_view(r.date).substr(0, 4);
            record.month = std::string_view(r.date).substr(4, 2);
            record.day = std::string_view(r.date).substr(6, 2);
            record.minuteOfDay = r.minuteOfDay;
            // The script must hold real calendar dates, because the day number is used below
            // without a check.
            const auto day = dayNumberOf(std::stoi(r.date.substr(0, 4)),
                                         static_cast<unsigned>(std::stoi(r.date.substr(4, 2))),
                                         static_cast<unsigned>(std::stoi(r.date.substr(6, 2))));
            // The second field is seconds into the day, so minute 615 becomes 36900 seconds.
            record.timestamp = DateTime{*day, r.minuteOfDay * 60};
            record.instant = record.timestamp.seconds();
            record.flowText = r.flow;
            // A flow with no digit at all, such as "Ice" or "***", goes to `takeWithoutFlow` with
            // a type-mismatch error for this line. Any other flow is parsed by `stod`, which skips
            // leading spaces, so the 300000-space flow reads as 5 while `flowText` keeps it as
            // written. The comma sets `flowValue` before `take` sees the record.
            const Status done =
                r.flow.find_first_of("0123456789") == std::string::npos
                    ? sink.takeWithoutFlow(record, line, typeMismatch(line, "no flow"))
                    : (record.flowValue = std::stod(r.flow), sink.take(record, line));
            // The first refusal ends the read, and its status goes back to `run` unchanged.
            if (!done) {
                return done;
            }
        }
        return {};
    }
};

// One pass with two string sinks behind output buffers, one for the VASK input file and one for
// the Date file, plus the hydrograph summary the pass fills.
struct Pass {
    StringSink vaskSink;
    StringSink dateSink;
    OutputBuffer vask{vaskSink};
    OutputBuffer date{dateSink};
    HydrographSummary picture;

    Result<ConversionResult> run(const ScriptedReader& reader, bool skipMissing = false) {
        // The Date file's head is rewritten once its text is known. The buffered date bytes are
        // flushed into the sink first, then its first `oldSize` bytes are replaced by the new
        // head. This is how the head can name station B after A's readings were already written.
        RecordOutputs outputs(&vask, &date, [&](std::string_view head, std::size_t oldSize) {
            Status flushed = date.flush();
            dateSink.bytes.replace(0, oldSize, head);
            return flushed;
        });
        // The outputs are started before any reading reaches the pass; a failure here returns
        // before the script is read.
        if (Status started = outputs.start(); !started) {
            return started.error();
        }
        // `skipMissing` decides whether a reading without a flow is counted and passed over, or
        // stops the pass.
        ReadingPass pass(outputs, PassSettings{skipMissing, &picture});
        if (Status read = reader.read(pass); !read) {
            return read.error();
        }
        auto result = pass.finish(static_cast<std::int64_t>(reader.script.size()) + 1);
        // Both buffers are flushed after `finish`, so the sinks hold every byte when the tests
        // compare them.
        EXPECT_TRUE(vask.flush().ok() && date.flush().ok());
        return result;
    }
};

TEST(ReadingPassTest, KeepsASeriesPerStationAndNamesTheLastInTheDateFile) {
    const ScriptedReader reader{{
        Block{"1_00060", "", "", ""},
        Reading{"A", "20110524", 600, "5"},
        Reading{"A", "20110524", 615, "7"},
        Reading{"A", "20110524", 615, "8"}, // not later than the one before: out of order
        Reading{"B", "20110520", 0, "2"},   // another series: no gap back to A's last
        Reading{"B", "20110521", 0, "3"},
    }};
    Pass pass;
    const auto result = pass.run(reader);
    ASSERT_TRUE(result) << result.error().message();
    const ConversionResult& r = result.value();
    // Five records: the out-of-order reading is still counted and written.
    EXPECT_EQ(r.recordCount, 5);
    EXPECT_EQ(r.outOfOrder, 1);
    EXPECT_EQ(r.firstOutOfOrderLine, 4);
    EXPECT_EQ(r.lastStation, "B");
    // B's readings, though dated before A's last, are not out of order, since each station keeps
    // its own series.
    EXPECT_EQ(r.stations, 2);
    EXPECT_EQ(r.flowColumn, "1_00060");
    EXPECT_EQ(r.figures,
              (FigureTexts{"1", "05/20/2011 00:00", "05/21/2011 00:00", "1", "2", "2", "8"}));
    // Readings at midnight show only the date; others add a 12-hour time. The head names B, the
    // last station.
    EXPECT_EQ(pass.dateSink.bytes, "# B\r\n# \r\nDATE\tFLOW\r\n"
                                   "5/24/2011 10:00:00 AM\t5\r\n"
                                   "5/24/2011 10:15:00 AM\t7\r\n"
                                   "5/24/2011 10:15:00 AM\t8\r\n"
                                   "5/20/2011\t2\r\n"
                                   "5/21/2011\t3\r\n");
    // Each VASK row prefixes the station with "U" and appends ".00060".
    EXPECT_EQ(pass.vaskSink.bytes, std::string(kVaskHeader) + "UA.00060\t2011\t05\t24\t600\t5\r\n"
                                                              "UA.00060\t2011\t05\t24\t615\t7\r\n"
                                                              "UA.00060\t2011\t05\t24\t615\t8\r\n"
                                                              "UB.00060\t2011\t05\t20\t0\t2\r\n"
                                                              "UB.00060\t2011\t05\t21\t0\t3\r\n");
    // One station again after another is still two stations, and the Date file keeps the
    // first's name when the last reading is of the first station.
    Pass again;
    const ScriptedReader back{{Reading{"A", "20110524", 0, "1"}, Reading{"B", "20110524", 0, "1"},
                               Reading{"A", "20110525", 0, "1"}}};
    const auto twice = again.run(back);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice.value().stations, 2);
    // The head names A because the last reading belongs to A.
    EXPECT_EQ(again.dateSink.bytes.substr(0, 5), "# A\r\n");
}

TEST(ReadingPassTest, ARowLongerThanAnOutputBlockIsWrittenWhole) {
    // A flow's text may be nearly as long as a line: its rows outgrow an output's block.
    const std::string flow = std::string(300000, ' ') + "5";
    const ScriptedReader reader{{Reading{"A", "20110524", 600, "4"},
                                 Reading{"A", "20110524", 615, flow},
                                 Reading{"A", "20110524", 630, "6"}}};
    Pass pass;
    const auto result = pass.run(reader);
    ASSERT_TRUE(result) << result.error().message();
    // The long row is written whole, with its flow text exactly as given and not reformatted from
    // the parsed value.
    EXPECT_EQ(pass.vaskSink.bytes, std::string(kVaskHeader) + "UA.00060\t2011\t05\t24\t600\t4\r\n" +
                                       "UA.00060\t2011\t05\t24\t615\t" + flow + "\r\n" +
                                       "UA.00060\t2011\t05\t24\t630\t6\r\n");
    EXPECT_EQ(pass.dateSink.bytes, "# A\r\n# \r\nDATE\tFLOW\r\n"
                                   "5/24/2011 10:00:00 AM\t4\r\n"
                                   "5/24/2011 10:15:00 AM\t" +
                                       flow +
                                       "\r\n"
                                       "5/24/2011 10:30:00 AM\t6\r\n");
}

TEST(ReadingPassTest, AReadingWithoutAFlowStopsThePassUnlessTheRunLeavesItOut) {
    const ScriptedReader reader{{Reading{"A", "20110524", 0, "Ice"},
                                 Reading{"A", "20110524", 15, "4"},
                                 Reading{"A", "20110524", 30, "***"}}};
    Pass strict;
    const auto stopped = strict.run(reader);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().description, "Type mismatch: line 1: no flow");

    Pass lenient;
    const auto kept = lenient.run(reader, true);
    ASSERT_TRUE(kept) << kept.error().message();
    // The lenient run writes the one reading with a flow and counts the two without.
    EXPECT_EQ(kept.value().recordCount, 1);
    EXPECT_EQ(kept.value().withoutFlow, 2);

    Pass none;
    // When no reading has a flow, nothing can be written, so even the lenient run fails at
    // `finish`.
    const auto empty = none.run(ScriptedReader{{Reading{"A", "20110524", 0, "Ice"}}}, true);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().description,
              "Subscript out of range: line 2: no data records: none of the 1 readings has a "
              "flow value");
}

TEST(ReadingPassTest, BlockFactsNameThePictureAndEachFlowColumnOnce) {
    const ScriptedReader reader{{
        Block{"7_00060", "A RIVER NEAR A TOWN", "A", "Discharge, cubic feet per second"},
        Reading{"A", "20110524", 0, "1"},
        Block{"8_00060", "", "", ""},
        Reading{"B", "20110524", 0, "2"},
        Block{"7_00060", "ANOTHER NAME", "A", "Other"},
        Reading{"A", "20110525", 0, "3"},
    }};
    Pass pass;
    const auto result = pass.run(reader);
    ASSERT_TRUE(result) << result.error().message();
    // Each flow column is named once, in the order first seen, joined by ", ".
    EXPECT_EQ(result.value().flowColumn, "7_00060, 8_00060");
    const HydrographLines lines = pass.picture.lines(result.value().flowColumn, false, {}, {});
    ASSERT_EQ(lines.lines.size(), 2u);
    // The first block's facts for a column stand: the second 7_00060 block's name and description
    // change neither the line's name nor the flow title.
    EXPECT_EQ(lines.lines[0].name, "A RIVER NEAR A TOWN");
    EXPECT_EQ(lines.lines[1].name, "");
    EXPECT_EQ(lines.flowTitle, "Discharge, cubic feet per second");
}

} // namespace
} // namespace zur
