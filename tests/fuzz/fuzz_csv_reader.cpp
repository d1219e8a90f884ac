// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes through the CSV reader and the collector: the source is read whole or fails
// with one error naming a line of it, and every reading kept is a whole reading of the source.
// Read in small blocks parsed side by side, it hands on what it hands on line by line, and a
// collector keeps of it what it keeps of the lines read one by one.

#include "conversion/csv_blocks.h"
#include "conversion/csv_reader.h"
#include "conversion/reading_collector.h"
#include "kept_text.h"
#include "runtime/line_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct CheckingSink {
    std::int64_t lastLine = 0;
    void beginBlock(const zur::BlockFacts&) {}
    zur::Status take(const zur::FlowRecord& record, std::int64_t line) {
        if (line < 1 || line > lastLine || record.minuteOfDay < 0 || record.minuteOfDay >= 1440) {
            std::abort();
        }
        return {};
    }
    zur::Status takeWithoutFlow(const zur::FlowRecord&, std::int64_t, zur::RunError) { return {}; }
};

// Every reading handed on, and where the source ended.
struct Log final : zur::ServiceReadingSink {
    std::string seen;
    void beginSource(std::string) override {}
    zur::Status add(const zur::ServiceReading& r) override {
        for (const std::string_view field : {r.time, r.value, r.location, r.parameter, r.statistic,
                                             r.unit, r.lastModified, r.qualifier}) {
            seen.append(field).push_back('|');
        }
        seen += std::to_string(r.line) + "\n";
        return {};
    }
    void sourceEnded(std::int64_t line) override { seen += "end " + std::to_string(line); }
    std::size_t readings() const override { return 0; }
};

std::string readLogged(std::string_view text, const zur::CsvBlocks& blocks) {
    zur::MemoryByteSource source(text);
    zur::LineReader lines(source);
    Log log;
    const zur::Status read = zur::readCsvInBlocks(lines, log, blocks);
    return log.seen + (read ? "" : read.error().message());
}

std::string keptFrom(std::string_view text, const zur::CsvBlocks& blocks) {
    zur::MemoryByteSource source(text);
    zur::LineReader lines(source);
    zur::ReadingCollector collector;
    const zur::Status read = zur::readCsvInBlocks(lines, collector, blocks);
    return zur::fuzzing::keptText(collector, read);
}

bool namesALine(const zur::RunError& failure) {
    return (failure.number == 9 || failure.number == 13) &&
           failure.description.find("line ") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (readLogged(text, zur::CsvBlocks{64, 2, false}) !=
        readLogged(text, zur::CsvBlocks{64, 0, true})) {
        std::abort();
    }
    if (keptFrom(text, zur::CsvBlocks{64, 2, false}) !=
        keptFrom(text, zur::CsvBlocks{64, 0, true})) {
        std::abort();
    }
    zur::MemoryByteSource source(text);
    zur::LineReader lines(source);
    zur::ReadingCollector collector;
    const zur::Status read = zur::readCsv(lines, collector);
    if (!read) {
        if (!namesALine(read.error())) {
            std::abort();
        }
        return 0;
    }
    if (const zur::Status prepared = collector.prepare(zur::ShownTimes::AsGiven); !prepared) {
        if (!namesALine(prepared.error())) {
            std::abort();
        }
        return 0;
    }
    CheckingSink sink{collector.endLine() - 1};
    if (const zur::Status replayed = collector.replay(sink); !replayed) {
        if (!namesALine(replayed.error())) {
            std::abort();
        }
    }
    return 0;
}
