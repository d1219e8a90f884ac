// SPDX-License-Identifier: Apache-2.0
#include "conversion/tab_blocks.h"

namespace zur {

void parseTabBlock(TabBlock& block) {
    block.readings.clear();
    block.parsed = 0;
    block.lineCount = 0;
    block.rows.clear();
    if (!block.rules.parser) {
        return;
    }
    const bool rows = block.rows.wanted();
    if (block.readings.capacity() == 0) {
        // A block's first parse: its readings and rows are given room at once, for lines of
        // 32 bytes or more and rows about as long as their lines, rather than growing and
        // being copied while the run waits for the first blocks.
        const std::size_t readings = block.lines.size / 32 + 16;
        block.readings.reserve(readings);
        if (rows) {
            block.rows.expect(readings, block.lines.size + 4096);
        }
    }
    std::string_view lastStation;
    bool started = false;
    FlowRecordParser& parser = *block.rules.parser;
    const BlockLinesTaken taken =
        takeBlockLines(block.lines, [&](std::string_view line, std::int64_t number, bool ended) {
            if (!ended || !block.rules.isReading(line)) {
                return false;
            }
            TabBlock::Reading& reading = block.readings.emplace_back();
            if (Status parsed = parser.parse(line, number, reading.record); !parsed) {
                if (parsed.error().cause != ErrorCause::ReadingWithoutFlow) {
                    block.readings.pop_back();
                    return false;
                }
                reading.withoutFlow = true;
            } else if (rows) {
                block.rows.add(reading.record);
                reading.sameStation = started && sameBytes(reading.record.station, lastStation);
                lastStation = reading.record.station;
                started = true;
            }
            return true;
        });
    block.parsed = taken.bytes;
    block.lineCount = taken.lines;
}

} // namespace zur
