// SPDX-License-Identifier: Apache-2.0
#include "conversion/reading_pass.h"

#include <utility>

namespace zur {

namespace {

// Blocks may take their flow from columns of other names (another series): the picture's
// title names each once, in the order the source gives them.
void nameFlowColumn(std::string& names, std::string_view column) {
    const std::string name(column);
    // Each name is wrapped in ", " before the search, so only a whole name matches. With names
    // "00060_a, 00060" and column "00060", the text ", 00060_a, 00060, " holds ", 00060, ", so
    // nothing is added. An empty column is never named.
    if (name.empty() || (", " + names + ", ").find(", " + name + ", ") != std::string::npos) {
        return;
    }
    // The first name goes in without a separator, so names reads "a" and then "a, b".
    names += (names.empty() ? "" : ", ") + name;
}

} // namespace

ReadingPass::ReadingPass(RecordOutputs& outputs, const PassSettings& settings)
    : outputs_(outputs), skipMissing_(settings.skipMissing), hydrograph_(settings.hydrograph) {}

// The flow column is named even when no picture is wanted. Only the station name and flow
// description need the hydrograph.
void ReadingPass::beginBlock(const BlockFacts& facts) {
    nameFlowColumn(result_.flowColumn, facts.flowColumn);
    if (hydrograph_ == nullptr) {
        return;
    }
    if (!facts.siteName.empty()) {
        hydrograph_->nameStation(facts.station, std::string(facts.siteName));
    }
    if (!facts.flowDescription.empty()) {
        hydrograph_->describeFlow(std::string(facts.flowDescription));
    }
}

// This is called on every change of station, so lastStation_ always follows the latest series. The
// set counts each distinct station once, even when a station comes back after another.
void ReadingPass::newStation(std::string_view station) {
    started_ = true;
    lastStation_.assign(station);
    if (stations_.find(station) == stations_.end()) {
        stations_.emplace(station);
    }
}

// Returning `why` makes the replay count this reading as a fault of the record. With skipMissing
// the reading is only counted.
Status ReadingPass::takeWithoutFlow(const FlowRecord&, std::int64_t, RunError why) {
    if (!skipMissing_) {
        return why;
    }
    ++result_.withoutFlow;
    return {};
}

Result<ConversionResult> ReadingPass::finish(std::int64_t endLine) {
    // When readings came but none had a flow, that case is told first. It is more precise than the
    // message for a source with no readings at all.
    if (result_.recordCount == 0 && result_.withoutFlow > 0) {
        return subscriptOutOfRange(endLine, "no data records: none of the " +
                                                std::to_string(result_.withoutFlow) +
                                                " readings has a flow value");
    }
    if (result_.recordCount == 0) {
        return subscriptOutOfRange(endLine,
                                   "no data records: the file ends before its first record");
    }
    // The outputs are finished only once at least one record was taken. On their failure, result_
    // is left unfilled.
    if (Status done = outputs_.finish(lastStation_); !done) {
        return done.error();
    }
    result_.lastStation = lastStation_;
    result_.stations = static_cast<std::int64_t>(stations_.size());
    result_.figures = statistics_.texts();
    result_.hasSkip = statistics_.hasSkip();
    result_.skipStart = statistics_.skipStart();
    result_.skipEnd = statistics_.skipEnd();
    return std::move(result_);
}

} // namespace zur
