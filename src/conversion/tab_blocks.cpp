// SPDX-License-Identifier: Apache-2.0
#include "conversion/tab_blocks.h"

namespace zur {

void parseTabBlock(TabBlock& block) {
    block.readings.clear();
    block.parsed = 0;
    block.lineCount = 0;
    if (!block.rules.parser) {
        return;
    }
    FlowRecordParser& parser = *block.rules.parser;
    const char* const begin = block.lines.bytes.get();
    const char* const end = begin + block.lines.size;
    const char* at = begin;
    std::int64_t line = 0;
    while (at < end) {
        const char* const start = at;
        std::string_view text;
        bool ended = false;
        if (!nextBlockLine(at, end, text, ended) || !ended || !block.rules.isReading(text)) {
            at = start;
            break;
        }
        TabBlock::Reading& reading = block.readings.emplace_back();
        if (Status parsed = parser.parse(text, line + 1, reading.record); !parsed) {
            if (parsed.error().cause != ErrorCause::ReadingWithoutFlow) {
                block.readings.pop_back();
                at = start;
                break;
            }
            reading.withoutFlow = true;
        }
        ++line;
    }
    block.parsed = static_cast<std::size_t>(at - begin);
    block.lineCount = line;
}

} // namespace zur
