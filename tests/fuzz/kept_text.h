// SPDX-License-Identifier: Apache-2.0
#pragma once
// What a collector keeps of a source's readings, as text, for the fuzz targets to compare the
// ways of reading one source.

#include "conversion/reading_collector.h"
#include "conversion/shown_times.h"

#include <cstdint>
#include <string>

namespace zur::fuzzing {

// What a collector keeps of the readings, as text: how reading them ended, and the record they
// make, each reading replayed as its flow, instant and line.
struct RecordingSink {
    std::string text;
    void beginBlock(const zur::BlockFacts&) {}
    zur::Status take(const zur::FlowRecord& record, std::int64_t line) {
        text.append(record.flowText).append(" ").append(std::to_string(record.instant));
        text.append(" @").append(std::to_string(line)).append("\n");
        return {};
    }
    zur::Status takeWithoutFlow(const zur::FlowRecord&, std::int64_t, zur::RunError why) {
        text.append(why.message()).append("\n");
        return {};
    }
};

inline std::string keptText(zur::ReadingCollector& collector, const zur::Status& read) {
    std::string text = (read ? std::string("read") : read.error().message()) + " " +
                       std::to_string(collector.readings()) + " " +
                       std::to_string(collector.endLine()) + "\n";
    RecordingSink sink;
    zur::Status made = collector.prepare(zur::ShownTimes::AsGiven);
    if (made) {
        made = collector.replay(sink);
    }
    for (const std::string& warning : collector.warnings()) {
        text.append(warning).append("\n");
    }
    return text + sink.text + (made ? "" : made.error().message());
}

} // namespace zur::fuzzing
