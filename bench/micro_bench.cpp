// Micro-benchmarks of the per-record path: where the time of a conversion goes.

#include "conversion/flow_record.h"
#include "conversion/hydrograph.h"
#include "conversion/output_files.h"
#include "runtime/byte_sink.h"
#include "runtime/date_text.h"
#include "runtime/line_reader.h"
#include "runtime/number_text.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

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

} // namespace

BENCHMARK_MAIN();
