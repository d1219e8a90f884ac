// SPDX-License-Identifier: Apache-2.0
// The whole conversion on a source in memory: either figures and one row per record in each
// output, or one error with its number and the line it came from.

#include "conversion/output_files.h"
#include "gzip_bytes.h"
#include "memory_conversion.h"
#include "tab_call_log.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::int64_t countLines(const std::string& text) {
    std::int64_t lines = 0;
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) {
        ++lines;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the options, so that leaving out readings without a flow, a chosen
    // flow column and times shown in standard time, UTC or at a fixed offset are reached too, and
    // whether the rest, the source, is also converted compressed into two gzip members, split where
    // the byte's high bits say; a source that begins 1F 8B itself reaches the damaged streams.
    if (size == 0) {
        return 0;
    }
    zur::PassOptions options;
    options.skipMissing = (data[0] & 1) != 0;
    if ((data[0] & 2) != 0) {
        options.flowColumn = "1_00060";
    }
    // The fourth: a fixed offset far enough from any zone to move a time by more than a day.
    constexpr zur::ShownTimes kTimes[] = {zur::ShownTimes::AsGiven, zur::ShownTimes::Standard,
                                          zur::ShownTimes::Utc, zur::ShownTimes::fixed(23 * 3600)};
    options.times = kTimes[(data[0] >> 2) & 3];
    const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
    // Read in small blocks parsed side by side, a source hands on what it hands on line by line.
    const zur::LineBlocks blocks{64 + static_cast<std::size_t>(data[0] >> 5), 2, false};
    const zur::TabReadOptions tab{options.flowColumn};
    if (zur::testing::readTabLogged(source, &blocks, tab) !=
        zur::testing::readTabLogged(source, nullptr, tab)) {
        std::abort();
    }
    const auto result = zur::convertBytes(source, options);
    if ((data[0] & 16) != 0 && !source.starts_with("\x1F\x8B")) {
        // Compressed, the source must convert exactly as it does plain.
        const std::size_t split = source.size() * (data[0] >> 5) / 7;
        const auto packed = zur::convertBytes(
            zur::testing::gzipMembers({source.substr(0, split), source.substr(split)}), options);
        const bool same = packed ? result && packed.value().vask == result.value().vask &&
                                       packed.value().date == result.value().date
                                 : !result && packed.error().message() == result.error().message();
        if (!same) {
            std::abort();
        }
    }
    if (!result) {
        const zur::RunError& error = result.error();
        const bool known = error.number == 9 || error.number == 13;
        const bool damaged =
            error.description.rfind("Type mismatch: 'the source' is damaged: ", 0) == 0;
        if (!known || (error.description.find(": line ") == std::string::npos && !damaged)) {
            std::abort();
        }
        return 0;
    }
    const zur::MemoryConversion& c = result.value();
    const std::int64_t records = c.pass.recordCount;
    if (records < 1 || c.vask.rfind(zur::kVaskHeader, 0) != 0 ||
        c.date.rfind(zur::dateHeader(c.pass.lastStation), 0) != 0 ||
        c.pass.figures[zur::Figure::LongestSkip].empty()) {
        std::abort();
    }
    // Fields may hold lone CRs or LFs of their own only where the source did not end lines with
    // them, which it always does: every row is exactly one CR LF line.
    if (countLines(c.vask) != records + 4 || countLines(c.date) != records + 3) {
        std::abort();
    }
    return 0;
}
