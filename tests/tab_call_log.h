// SPDX-License-Identifier: Apache-2.0
#pragma once
// A tab-separated source read into a log of its sink's calls and the reader's end, for reading
// in blocks to be compared with reading line by line.

#include "conversion/tab_blocks.h"

#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zur::testing {

/// Every call a tab reader makes of its sink, with every field it hands on.
class TabCallLog {
public:
    void beginBlock(const BlockFacts& facts) {
        std::ostringstream out;
        out << "begin " << facts.flowColumn << '|' << facts.parameterCode << '|' << facts.siteName
            << '|' << facts.station << '|' << facts.flowDescription << '|' << facts.zoned;
        calls.push_back(out.str());
    }
    Status take(const FlowRecord& record, std::int64_t line) {
        calls.push_back(
            "take " + std::to_string(line) + ' ' + fields(record) + '|' +
            std::to_string(record.flowValue) + '|' + std::to_string(record.flowExact.digits) + '|' +
            std::to_string(record.flowExact.scale) + '|' + std::to_string(record.flowIsExact));
        return {};
    }
    Status takeWithoutFlow(const FlowRecord& record, std::int64_t line, const RunError& why) {
        calls.push_back("without " + std::to_string(line) + ' ' + fields(record) + ' ' +
                        why.message());
        return {};
    }
    std::vector<std::string> calls;

private:
    static std::string fields(const FlowRecord& r) {
        std::ostringstream out;
        out << r.station << '|' << r.year << '|' << r.month << '|' << r.day << '|' << r.hour << '|'
            << r.minute << '|' << r.flowText << '|' << r.minuteOfDay << '|' << r.timestamp.seconds()
            << '|' << r.instant << '|' << r.parameter;
        return out.str();
    }
};

struct TabOutcome {
    std::vector<std::string> calls;
    std::string read, finish;
    std::vector<std::string> warnings;
    std::int64_t endLine = 0;
    bool withoutReadings = false;
    bool operator==(const TabOutcome&) const = default;
};

/// What reading `text` line by line (no `blocks`) or in blocks told, call by call.
inline TabOutcome readTabLogged(std::string_view text, const LineBlocks* blocks,
                                TabReadOptions options = {}) {
    MemoryByteSource source(text);
    LineReader lines(source);
    TabReader reader(lines, std::move(options));
    TabCallLog log;
    const Status read = blocks ? readTabInBlocks(lines, reader, log, *blocks) : reader.read(log);
    TabOutcome outcome;
    outcome.calls = log.calls;
    outcome.read = read ? "" : read.error().message();
    if (read) {
        const Status finish = reader.finish();
        outcome.finish = finish ? "" : finish.error().message();
        outcome.warnings = reader.warnings();
        outcome.endLine = reader.endLine();
        outcome.withoutReadings = reader.endedWithoutReadings();
    }
    return outcome;
}

} // namespace zur::testing
