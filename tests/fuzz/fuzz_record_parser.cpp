// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes through the line reader and the record parser: every line is a record or one
// error naming its line, and a record's parts lie inside its line.

#include "conversion/flow_record.h"
#include "runtime/line_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Each line handed out must carry a number one past the previous line's number and hold no CR or
// LF. A failing line must be named as "line N:" with error 9 or 13. A parsed record's texts must
// point into the line's own bytes, and its second of the day must be exactly its minute times 60.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zur::MemoryByteSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    zur::LineReader reader(source);
    zur::FlowRecordParser parser;
    zur::FlowRecord record;
    std::string_view line;
    std::int64_t lines = 0;
    // The loop stops at the first status that is not a line, whatever that status is.
    while (reader.next(line) == zur::LineStatus::Line) {
        if (reader.lineNumber() != ++lines ||
            line.find_first_of("\r\n") != std::string_view::npos) {
            std::abort();
        }
        const zur::Status parsed = parser.parse(line, reader.lineNumber(), record);
        if (!parsed) {
            const zur::RunError& failure = parsed.error();
            const bool named = failure.description.find("line " + std::to_string(lines) + ":") !=
                               std::string::npos;
            if (!named || (failure.number != 9 && failure.number != 13)) {
                std::abort();
            }
            continue;
        }
        // An empty part passes wherever it points, since an empty view need not point into the
        // line.
        const auto inside = [&](std::string_view part) {
            return part.empty() || (part.data() >= line.data() &&
                                    part.data() + part.size() <= line.data() + line.size());
        };
        if (!inside(record.station) || !inside(record.flowText) || !inside(record.year) ||
            record.minuteOfDay < 0 || record.minuteOfDay >= 1440 ||
            record.timestamp.secondOfDay != record.minuteOfDay * 60) {
            std::abort();
        }
    }
    return 0;
}
