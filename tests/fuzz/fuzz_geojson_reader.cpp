// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes through the GeoJSON reader and the collector: the source is read whole or fails
// with one error naming a line of it, and every reading kept lies on a line of the source. Read
// again in small blocks parsed on threads, it gives the same readings and the same error, and a
// collector keeps of it what it keeps of the source read in order.

#include "conversion/geojson_reader.h"
#include "conversion/reading_collector.h"
#include "kept_text.h"
#include "runtime/byte_source.h"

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

// Every reading handed on and the reader's answer, as text.
struct Transcript final : zur::ServiceReadingSink {
    std::string text;
    void beginSource(std::string) override {}
    zur::Status add(const zur::ServiceReading& r) override {
        text.append(std::to_string(r.line));
        for (std::string_view field : {r.time, r.value, r.location, r.parameter, r.statistic,
                                       r.unit, r.lastModified, r.qualifier}) {
            text.append("|").append(field);
        }
        text.append("\n");
        return {};
    }
    void sourceEnded(std::int64_t line) override { text.append(std::to_string(line)); }
    std::size_t readings() const override { return 0; }
};

std::string transcript(std::string_view bytes, const zur::GeoJsonSplit& split) {
    zur::MemoryByteSource source(bytes);
    Transcript sink;
    const zur::Status read = zur::readGeoJson(source, sink, split);
    return sink.text + (read ? "" : read.error().message());
}

std::string keptFrom(std::string_view bytes, const zur::GeoJsonSplit& split) {
    zur::MemoryByteSource source(bytes);
    zur::ReadingCollector collector;
    const zur::Status read = zur::readGeoJson(source, collector, split);
    return zur::fuzzing::keptText(collector, read);
}

bool namesALine(const zur::RunError& failure) {
    return (failure.number == 9 || failure.number == 13) &&
           failure.description.find("line ") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t block = 1 + size / 7;
    if (transcript(bytes, {0, zur::JsonInputStream::kReadBytes, 0, 0}) !=
        transcript(bytes, {block, 1 + block / 3, 2 * block, 2})) {
        std::abort();
    }
    if (keptFrom(bytes, {0, zur::JsonInputStream::kReadBytes, 0, 0}) !=
        keptFrom(bytes, {block, 1 + block / 3, 2 * block, 2})) {
        std::abort();
    }
    zur::MemoryByteSource source(bytes);
    zur::ReadingCollector collector;
    const zur::Status read = zur::readGeoJson(source, collector);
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
    CheckingSink sink{static_cast<std::int64_t>(size) + 1};
    if (const zur::Status replayed = collector.replay(sink); !replayed) {
        if (!namesALine(replayed.error())) {
            std::abort();
        }
    }
    return 0;
}
