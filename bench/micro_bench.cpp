// SPDX-License-Identifier: Apache-2.0
// Micro-benchmarks of the per-record path: where the time of a conversion goes.

#include "conversion/flow_record.h"
#include "conversion/flow_statistics.h"
#include "conversion/hydrograph.h"
#include "conversion/output_files.h"
#include "runtime/byte_sink.h"
#include "runtime/date_text.h"
#include "runtime/line_reader.h"
#include "runtime/number_text.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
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
        }
    }
    std::vector<std::string> lines;
};

const VariedLines& variedLines() {
    static const VariedLines lines;
    return lines;
}

void BM_ParseVariedRecords(benchmark::State& state) {
    const auto& lines = variedLines().lines;
    zur::FlowRecordParser parser;
    zur::FlowRecord record;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            benchmark::DoNotOptimize(parser.parse(line, 1, record));
        }
    }
    state.SetItemsProcessed(state.iterations() * VariedLines::kCount);
}
BENCHMARK(BM_ParseVariedRecords);

void BM_ReadVariedFlows(benchmark::State& state) {
    std::vector<std::string> flows;
    for (const std::string& line : variedLines().lines) {
        flows.push_back(line.substr(line.rfind('\t', line.size() - 4) + 1).substr(0, 5));
        flows.back().erase(flows.back().find('\t'));
    }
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

} // namespace

BENCHMARK_MAIN();
