// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes through the GeoJSON reader and the collector: the source is read whole or fails
// with one error naming a line of it, and every reading kept lies on a line of the source.

#include "conversion/geojson_reader.h"
#include "conversion/reading_collector.h"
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

bool namesALine(const zur::RunError& failure) {
    return (failure.number == 9 || failure.number == 13) &&
           failure.description.find("line ") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zur::MemoryByteSource source(std::string_view(reinterpret_cast<const char*>(data), size));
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
