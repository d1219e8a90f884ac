// SPDX-License-Identifier: Apache-2.0
// A source converted with its readings streamed while they come in order, and with every reading
// kept: whatever the bytes, the two tell the same outputs, figures, warnings, picture and error.

#include "conversion/hydrograph.h"
#include "memory_conversion.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string told(const zur::Result<zur::MemoryConversion>& run,
                 const zur::HydrographSummary& summary) {
    std::ostringstream out;
    if (!run) {
        out << run.error().message() << " " << static_cast<int>(run.error().cause);
        return out.str();
    }
    const zur::MemoryConversion& c = run.value();
    out << c.pass.recordCount << " " << c.pass.withoutFlow << " " << c.pass.stations << " "
        << c.pass.lastStation << " " << c.pass.outOfOrder << " " << c.pass.firstOutOfOrderLine
        << "\n";
    for (const std::string& figure : c.pass.figures.texts) {
        out << figure << "\n";
    }
    for (const std::string& warning : c.pass.warnings) {
        out << warning << "\n";
    }
    const zur::HydrographLines lines =
        summary.lines(c.pass.flowColumn, c.pass.hasSkip, c.pass.skipStart, c.pass.skipEnd);
    out << lines.title << "\n" << lines.flowTitle << "\n";
    for (const zur::PlotLine& line : lines.lines) {
        out << line.station << " " << line.name << ":";
        for (const auto& segment : line.segments) {
            for (const zur::PlotPoint& point : segment) {
                out << " " << point.seconds << "=" << point.flow;
            }
            out << " |";
        }
        out << "\n";
    }
    out << c.vask << c.date;
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the options: readings without a flow left out, the times shown, a
    // parameter asked for, a station named.
    if (size == 0) {
        return 0;
    }
    zur::PassOptions options;
    options.skipMissing = (data[0] & 1) != 0;
    constexpr zur::ShownTimes kTimes[] = {zur::ShownTimes::AsGiven, zur::ShownTimes::Standard,
                                          zur::ShownTimes::Utc, zur::ShownTimes::fixed(-5 * 3600)};
    options.times = kTimes[(data[0] >> 1) & 3];
    if ((data[0] & 8) != 0) {
        options.parameter = (data[0] & 32) != 0 ? "00065" : "00060";
    }
    if ((data[0] & 16) != 0) {
        options.station = "USGS-01646500";
    }
    const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
    zur::HydrographSummary kept;
    options.hydrograph = &kept;
    const auto keeping = zur::convertBytes(source, options);
    zur::HydrographSummary streamed;
    options.hydrograph = &streamed;
    options.streamInOrder = true;
    const auto streaming = zur::convertBytes(source, options);
    if (told(keeping, kept) != told(streaming, streamed)) {
        std::abort();
    }
    return 0;
}
