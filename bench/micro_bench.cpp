// SPDX-License-Identifier: Apache-2.0
// Micro-benchmarks of the per-record path: where the time of a conversion goes.

#include "conversion/csv_reader.h"
#include "conversion/flow_record.h"
#include "conversion/flow_statistics.h"
#include "conversion/hydrograph.h"
#include "conversion/in_order_stream.h"
#include "conversion/output_files.h"
#include "conversion/reading_collector.h"
#include "conversion/reading_pass.h"
#include "conversion/record_outputs.h"
#include "conversion/service_record.h"
#include "conversion/service_time.h"
#include "conversion/source_layout.h"
#include "runtime/byte_sink.h"
#include "runtime/byte_source.h"
#include "runtime/date_text.h"
#include "runtime/line_reader.h"
#include "runtime/number_text.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kLine = "01010000\t200910010015\tEST\tA\t2.61\t39.4\tA\t";

class NullSink final : public zur::ByteSink {
public:
    zur::Status write(const char*, std::size_t) override { return {}; }
};

void BM_FindLineEnd(benchmark::State& state) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes += kLine + "\r\n";
    }
    for (auto _ : state) {
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        while (p < end) {
            p = zur::findLineEnd(p, end) + 2;
        }
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindLineEnd);

void BM_SplitFields(benchmark::State& state) {
    const char* tabs[6];
    for (auto _ : state) {
        benchmark::DoNotOptimize(zur::findTabs(kLine.data(), kLine.data() + kLine.size(), tabs, 6));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SplitFields);

// Quarter-hour readings of 114 years, as in a 4M-record file: about 2000 to a bucket.
void BM_HydrographAdd(benchmark::State& state) {
    zur::HydrographSummary summary;
    const std::string station = "01010000";
    std::int64_t minute = 0;
    for (auto _ : state) {
        const std::int64_t day = 3650 + minute / 1440;
        summary.add(station, zur::DateTime{day, static_cast<std::int32_t>((minute % 1440) * 60)},
                    static_cast<double>(minute % 97));
        minute = (minute + 15) % (4'000'000 * 15);
    }
    benchmark::DoNotOptimize(summary.bucketSeconds());
}
BENCHMARK(BM_HydrographAdd);

void BM_ParseRecord(benchmark::State& state) {
    zur::FlowRecordParser parser;
    zur::FlowRecord record;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.parse(kLine, 1, record));
    }
}
BENCHMARK(BM_ParseRecord);

void BM_ParseRecordNewDayEachTime(benchmark::State& state) {
    std::string a = kLine;
    std::string b = kLine;
    b[16] = '2'; // another day
    zur::FlowRecordParser parser;
    zur::FlowRecord record;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(parser.parse(flip ? a : b, 1, record));
    }
}
BENCHMARK(BM_ParseRecordNewDayEachTime);

void BM_ReadFlow(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zur::parseNumber(zur::trimBlanks(" 39.4 ")));
    }
}
BENCHMARK(BM_ReadFlow);

void BM_WriteDateTimeText(benchmark::State& state) {
    char out[32];
    int second = 0;
    for (auto _ : state) {
        second = (second + 900) % 86400;
        std::size_t n = zur::writeShortDate(out, {2009, 10, 1});
        out[n++] = ' ';
        n += zur::writeLongTime(out + n, second);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_WriteDateTimeText);

// One parsed record, written again and again into a buffer in front of a sink that drops it.
struct RowFixture {
    RowFixture() { static_cast<void>(parser.parse(kLine, 1, record)); } // kLine is a reading
    zur::FlowRecordParser parser;
    zur::FlowRecord record;
    NullSink sink;
    zur::OutputBuffer out{sink};
};

void BM_WriteVaskRow(benchmark::State& state) {
    RowFixture f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zur::appendVaskRow(f.out, f.record));
    }
}
BENCHMARK(BM_WriteVaskRow);

void BM_WriteDateRow(benchmark::State& state) {
    RowFixture f;
    zur::DateRowWriter rows(f.out);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rows.append(f.record));
    }
}
BENCHMARK(BM_WriteDateRow);

// Readings as a download has them: quarter-hours, a day's text shared by 96, flows that wander
// between two and four digits, so that branches see the mix of a real file and not one line.
struct VariedLines {
    static constexpr int kCount = 20000;
    VariedLines() {
        std::int64_t minute = 0;
        unsigned flow = 340;
        unsigned seed = 42;
        for (int i = 0; i < kCount; ++i, minute += 15) {
            seed = seed * 1103515245u + 12345u;
            const unsigned step = (seed >> 16) % 7;
            flow = flow + step > 3 ? flow + step - 3 : flow + 1;
            flow = flow > 40000 ? 40000 - step : flow;
            const std::int64_t day = minute / 1440;
            char line[96];
            const int n = std::snprintf(
                line, sizeof line, "01010000\t%04d%02d%02d%02d%02d\tEST\tA\t2.54\t%u.%u\tA\t",
                2009 + static_cast<int>(day / 336), 1 + static_cast<int>(day / 28 % 12),
                1 + static_cast<int>(day % 28), static_cast<int>(minute / 60 % 24),
                static_cast<int>(minute % 60), flow / 10, flow % 10);
            lines.emplace_back(line, static_cast<std::size_t>(n));
            const int named = std::snprintf(
                line, sizeof line,
                "USGS\t01010000\t%04d-%02d-%02d %02d:%02d\tEST\t%u.%u\tA\t2.61\tA",
                2009 + static_cast<int>(day / 336), 1 + static_cast<int>(day / 28 % 12),
                1 + static_cast<int>(day % 28), static_cast<int>(minute / 60 % 24),
                static_cast<int>(minute % 60), flow / 10, flow % 10);
            namedLines.emplace_back(line, static_cast<std::size_t>(named));
        }
    }
    std::vector<std::string> lines;
    std::vector<std::string> namedLines; // the same readings in the named layout, with zones
};

const VariedLines& variedLines() {
    static const VariedLines lines;
    return lines;
}

// Every one of `lines` parsed, each turn.
void parseEach(benchmark::State& state, zur::FlowRecordParser& parser,
               const std::vector<std::string>& lines) {
    zur::FlowRecord record;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            benchmark::DoNotOptimize(parser.parse(line, 1, record));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void BM_ParseVariedRecords(benchmark::State& state) {
    const auto& lines = variedLines().lines;
    zur::FlowRecordParser parser;
    parseEach(state, parser, lines);
}
BENCHMARK(BM_ParseVariedRecords);

// The same readings in the named layout: its time YYYY-MM-DD hh:mm and a zone (EST) a reading.
void BM_ParseVariedNamedRecords(benchmark::State& state) {
    const auto& lines = variedLines().namedLines;
    auto layout =
        zur::chooseLayout("agency_cd\tsite_no\tdatetime\ttz_cd\t69928_00060\t"
                          "69928_00060_cd\t69929_00065\t69929_00065_cd",
                          "5s\t15s\t20d\t6s\t14n\t10s\t14n\t10s", lines.front(), "", 3, "");
    zur::FlowRecordParser parser(layout.value());
    parseEach(state, parser, lines);
}
BENCHMARK(BM_ParseVariedNamedRecords);

// The flow texts of the varied lines, in their order.
std::vector<std::string> variedFlows() {
    std::vector<std::string> flows;
    for (const std::string& line : variedLines().lines) {
        flows.push_back(line.substr(line.rfind('\t', line.size() - 4) + 1).substr(0, 5));
        flows.back().erase(flows.back().find('\t'));
    }
    return flows;
}

void BM_ReadVariedFlows(benchmark::State& state) {
    const std::vector<std::string> flows = variedFlows();
    zur::NumberText number;
    for (auto _ : state) {
        for (const std::string& flow : flows) {
            benchmark::DoNotOptimize(zur::readNumberInto(zur::trimBlanks(flow), number));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * VariedLines::kCount);
}
BENCHMARK(BM_ReadVariedFlows);

// What the pass does for each reading of a plain file, but finding lines: parse, the figures,
// both rows.
void BM_RecordPathVaried(benchmark::State& state) {
    const auto& lines = variedLines().lines;
    zur::FlowRecordParser parser;
    zur::FlowRecord record;
    zur::FlowStatistics statistics;
    NullSink sink;
    zur::OutputBuffer vask{sink};
    zur::OutputBuffer date{sink};
    zur::DateRowWriter dateRows(date);
    for (auto _ : state) {
        for (const std::string& line : lines) {
            benchmark::DoNotOptimize(parser.parse(line, 1, record));
            benchmark::DoNotOptimize(statistics.add(record, true));
            benchmark::DoNotOptimize(zur::appendVaskRow(vask, record));
            benchmark::DoNotOptimize(dateRows.append(record));
        }
    }
    state.SetItemsProcessed(state.iterations() * VariedLines::kCount);
}
BENCHMARK(BM_RecordPathVaried);

// The varied readings parsed once, for the steps after the parse alone.
const std::vector<zur::FlowRecord>& variedRecords() {
    static const std::vector<zur::FlowRecord> records = [] {
        zur::FlowRecordParser parser;
        std::vector<zur::FlowRecord> parsed(VariedLines::kCount);
        for (int i = 0; i < VariedLines::kCount; ++i) {
            static_cast<void>(parser.parse(variedLines().lines[i], 1, parsed[i]));
        }
        return parsed;
    }();
    return records;
}

// Both rows of each reading written in turn, as the pass writes them where none were written
// ahead.
void BM_BothRowsVaried(benchmark::State& state) {
    NullSink sink;
    zur::OutputBuffer vask{sink};
    zur::OutputBuffer date{sink};
    zur::DateRowWriter dateRows(date);
    for (auto _ : state) {
        for (const zur::FlowRecord& record : variedRecords()) {
            benchmark::DoNotOptimize(zur::appendVaskRow(vask, record));
            benchmark::DoNotOptimize(dateRows.append(record));
        }
    }
    state.SetItemsProcessed(state.iterations() * VariedLines::kCount);
}
BENCHMARK(BM_BothRowsVaried);

// The same rows written ahead (on a block's parse thread), then appended as they stand (on the
// pass's): per reading, each side's share.
void BM_RowsAheadWritten(benchmark::State& state) {
    zur::RowsAhead rows;
    rows.want(true, true);
    for (auto _ : state) {
        rows.clear();
        for (const zur::FlowRecord& record : variedRecords()) {
            rows.add(record);
        }
        benchmark::DoNotOptimize(rows.count());
    }
    state.SetItemsProcessed(state.iterations() * VariedLines::kCount);
}
BENCHMARK(BM_RowsAheadWritten);

void BM_RowsAheadAppended(benchmark::State& state) {
    zur::RowsAhead rows;
    rows.want(true, true);
    for (const zur::FlowRecord& record : variedRecords()) {
        rows.add(record);
    }
    NullSink sink;
    zur::OutputBuffer vask{sink};
    zur::OutputBuffer date{sink};
    for (auto _ : state) {
        benchmark::DoNotOptimize(zur::appendRowsAhead(&vask, &date, rows, rows.count()));
    }
    state.SetItemsProcessed(state.iterations() * VariedLines::kCount);
}
BENCHMARK(BM_RowsAheadAppended);

// A CSV download of the newer services with the full header, quarter-hour readings in time
// order (or shuffled, as the daily collection answers), as the bench files are written.
struct ServiceLines {
    static constexpr int kCount = 20000;
    explicit ServiceLines(bool shuffled) {
        text = "x,y,id,time_series_id,monitoring_location_id,parameter_code,statistic_id,time,"
               "value,unit_of_measure,approval_status,qualifier,last_modified\n";
        std::vector<std::string> lines;
        for (int i = 0; i < kCount; ++i) {
            const int minute = i * 15;
            const int day = minute / 1440;
            char time[32];
            std::snprintf(time, sizeof time, "2009-%02d-%02d %02d:%02d:00", 1 + day / 28 % 12,
                          1 + day % 28, minute / 60 % 24, minute % 60);
            char line[256];
            const int n = std::snprintf(
                line, sizeof line,
                ",,%08x-0000-4000-8000-%012x,ccc31222b3d64ca49c62d7f0476fd423,USGS-01010000,"
                "00060,00011,%s+00:00,%d.%d,ft^3/s,Provisional,,%s.118000+00:00\n",
                static_cast<unsigned>(i), static_cast<unsigned>(i), time, 30 + i % 70, i % 10,
                time);
            lines.emplace_back(line, static_cast<std::size_t>(n));
        }
        if (shuffled) {
            unsigned seed = 7;
            for (std::size_t i = lines.size() - 1; i > 0; --i) {
                seed = seed * 1103515245u + 12345u;
                std::swap(lines[i], lines[(seed >> 8) % (i + 1)]);
            }
        }
        for (const std::string& line : lines) {
            text += line;
        }
    }
    std::string text;
};

void BM_ServiceTime(benchmark::State& state) {
    std::vector<std::string> times;
    for (int i = 0; i < 96 * 20; ++i) {
        char time[40];
        if (state.range(0) == 2) { // thirty years
            std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:00+00:00", 1990 + i % 30,
                          1 + i / 30 % 12, 1 + i % 28, i / 4 % 24, i % 4 * 15);
        } else {
            std::snprintf(time, sizeof time,
                          state.range(0) == 0 ? "2009-10-%02d %02d:%02d:00+00:00"
                                              : "2009-10-%02d %02d:%02d:00.118000+00:00",
                          1 + i / 96, i / 4 % 24, i % 4 * 15);
        }
        times.emplace_back(time);
    }
    if (state.range(0) == 2) {
        unsigned seed = 7;
        for (std::size_t i = times.size() - 1; i > 0; --i) {
            seed = seed * 1103515245u + 12345u;
            std::swap(times[i], times[(seed >> 8) % (i + 1)]);
        }
    }
    zur::ServiceDayCache days;
    for (auto _ : state) {
        for (const std::string& time : times) {
            benchmark::DoNotOptimize(zur::parseServiceTime(time, &days));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(times.size()));
}
// 0: a reading's time; 1: a last_modified, with its fraction; 2: readings' times shuffled.
BENCHMARK(BM_ServiceTime)->Arg(0)->Arg(1)->Arg(2);

// The CSV lines split and every reading kept by the collector, as before the order is known.
void BM_ReadCsvIntoCollector(benchmark::State& state) {
    static const ServiceLines lines(false);
    for (auto _ : state) {
        zur::MemoryByteSource bytes(lines.text);
        zur::LineReader reader(bytes);
        zur::ReadingCollector collector;
        benchmark::DoNotOptimize(zur::readCsv(reader, collector));
    }
    state.SetItemsProcessed(state.iterations() * ServiceLines::kCount);
}
BENCHMARK(BM_ReadCsvIntoCollector);

struct NullReadings {
    void beginBlock(const zur::BlockFacts&) {}
    zur::Status take(const zur::FlowRecord& record, std::int64_t) {
        benchmark::DoNotOptimize(record.flowText.data());
        return {};
    }
    zur::Status takeWithoutFlow(const zur::FlowRecord&, std::int64_t, zur::RunError why) {
        return why;
    }
};

// The kept readings put in order and replayed with their flows read: in time order (0) or
// shuffled (1). The reading of the CSV is outside the timing.
void BM_OrderAndReplay(benchmark::State& state) {
    static const ServiceLines ordered(false);
    static const ServiceLines shuffled(true);
    const ServiceLines& lines = state.range(0) == 0 ? ordered : shuffled;
    for (auto _ : state) {
        state.PauseTiming();
        zur::MemoryByteSource bytes(lines.text);
        zur::LineReader reader(bytes);
        auto collector = std::make_unique<zur::ReadingCollector>();
        benchmark::DoNotOptimize(zur::readCsv(reader, *collector));
        state.ResumeTiming();
        benchmark::DoNotOptimize(collector->prepare(zur::ShownTimes::AsGiven));
        NullReadings sink;
        benchmark::DoNotOptimize(collector->replay(sink));
        state.PauseTiming();
        collector.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ServiceLines::kCount);
}
BENCHMARK(BM_OrderAndReplay)->Arg(0)->Arg(1);

// A pass whose outputs go nowhere: what taking readings costs, the writing itself left out.
struct NullPass {
    NullSink sink;
    zur::OutputBuffer vask{sink};
    zur::OutputBuffer date{sink};
    zur::RecordOutputs outputs{&vask, &date};
    zur::ReadingPass pass{outputs, zur::PassSettings{}};
};

// The pass's side of the in-order stream: readings handed over in batches become the pass's
// readings, their flows read, the figures kept and both rows written. The readings are made
// beforehand, so the reading thread does little more than check their times; the CPU time
// shown is the caller's thread, the pass's.
void BM_StreamInOrderPass(benchmark::State& state) {
    static const ServiceLines lines(false);
    struct Reading {
        std::string time;
        std::string value;
    };
    static const std::vector<Reading> readings = [] {
        std::vector<Reading> made;
        std::size_t at = lines.text.find('\n') + 1;
        while (at < lines.text.size()) {
            const std::size_t end = lines.text.find('\n', at);
            std::vector<std::string> fields;
            std::size_t from = at;
            for (std::size_t comma; (comma = lines.text.find(',', from)) < end; from = comma + 1) {
                fields.push_back(lines.text.substr(from, comma - from));
            }
            made.push_back(Reading{fields[7], fields[8]});
            at = end + 1;
        }
        return made;
    }();
    for (auto _ : state) {
        NullPass nowhere;
        zur::ReadingPass& pass = nowhere.pass;
        const auto read = [&](zur::ServiceReadingSink& into) -> zur::Status {
            zur::ServiceReading reading;
            reading.location = "USGS-01010000";
            reading.parameter = "00060";
            reading.statistic = "00011";
            for (std::size_t i = 0; i < readings.size(); ++i) {
                reading.time = readings[i].time;
                reading.value = readings[i].value;
                reading.line = static_cast<std::int64_t>(i) + 2;
                if (zur::Status done = into.add(reading); !done) {
                    return done;
                }
            }
            return {};
        };
        benchmark::DoNotOptimize(
            zur::streamInOrder(read, pass, zur::CollectorOptions{}, zur::ShownTimes::AsGiven));
    }
    state.SetItemsProcessed(state.iterations() * ServiceLines::kCount);
}
BENCHMARK(BM_StreamInOrderPass);

// The same, on one thread: a streamed reading as the pass's side makes it (its time shown from
// its instant, its flow read) and taken by the pass, figures and both rows. Steadier than the
// row above on a busy machine, where the two threads meet.
void BM_StreamedReadingsTaken(benchmark::State& state) {
    const std::vector<std::string> flows = variedFlows();
    for (auto _ : state) {
        NullPass nowhere;
        zur::ReadingPass& pass = nowhere.pass;
        zur::ShownTimeText shown;
        zur::FlowRecord out;
        std::int64_t key = 1254355200; // 2009-10-01 00:00 UTC
        for (const std::string& flow : flows) {
            out.station = "01010000";
            out.flowText = flow;
            out.instant = key;
            shown.show(key, true, out);
            if (zur::readFlowValue(out)) {
                benchmark::DoNotOptimize(pass.take(out, 2));
            }
            key += 900;
        }
    }
    state.SetItemsProcessed(state.iterations() * VariedLines::kCount);
}
BENCHMARK(BM_StreamedReadingsTaken);

} // namespace

BENCHMARK_MAIN();
