// SPDX-License-Identifier: Apache-2.0
#pragma once
// The pass over a record's readings, from whichever reader: the seven figures, a series per
// station, the count of readings out of time order, the picture's summary and both outputs'
// rows. It holds nothing that grows with the record but the names of its stations.

#include "conversion/conversion_result.h"
#include "conversion/flow_statistics.h"
#include "conversion/hydrograph.h"
#include "conversion/readings.h"
#include "conversion/record_outputs.h"
#include "runtime/byte_scan.h"
#include "runtime/run_error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zur {

/// What the run declares of the readings it wants.
struct PassSettings {
    /// Leave out readings without a flow instead of failing at the first one.
    bool skipMissing = false;
    /// Fed every reading kept, when a picture is wanted.
    HydrographSummary* hydrograph = nullptr;
};

/// A reading sink (readings.h). A reading of another station than the one before it begins a
/// series of that station.
class ReadingPass {
public:
    ReadingPass(RecordOutputs& outputs, const PassSettings& settings);

    void beginBlock(const BlockFacts& facts);

    Status take(const FlowRecord& record, std::int64_t line) {
        return takeOf(record, line, started_ && sameBytes(record.station, lastStation_));
    }
    /// As take(), for a reading known to be of the station of the reading taken before it.
    Status takeOfSameStation(const FlowRecord& record, std::int64_t line) {
        return takeOf(record, line, true);
    }

    Status takeWithoutFlow(const FlowRecord& record, std::int64_t line, RunError why);

    /// Rows written ahead (RecordOutputs::beginRowsAhead): every reading take() is given is
    /// written, as it is, in both outputs; takeWithoutFlow() writes none.
    void wantRows(RowsAhead& rows) const { outputs_.wantRows(rows); }
    void beginRowsAhead(const RowsAhead& rows) { outputs_.beginRowsAhead(rows); }
    Status endRowsAhead() { return outputs_.endRowsAhead(); }

    /// After the last reading; `endLine` is the line after the source's last. Error 9 when no
    /// reading was kept.
    Result<ConversionResult> finish(std::int64_t endLine);

private:
    Status takeOf(const FlowRecord& record, std::int64_t line, bool sameStation) {
        if (!sameStation) {
            newStation(record.station);
        }
        if (!statistics_.add(record, sameStation) && result_.outOfOrder++ == 0) {
            result_.firstOutOfOrderLine = line;
        }
        if (hydrograph_ != nullptr) {
            hydrograph_->add(record.station, record.timestamp, record.flowValue, sameStation);
        }
        ++result_.recordCount;
        return outputs_.add(record);
    }
    void newStation(std::string_view station);

    RecordOutputs& outputs_;
    bool skipMissing_;
    HydrographSummary* hydrograph_;
    FlowStatistics statistics_;
    ConversionResult result_;
    bool started_ = false;
    std::string lastStation_;
    // Looked up by the reading's own text, so that a station met again costs no allocation.
    struct StationHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_set<std::string, StationHash, std::equal_to<>> stations_;
};

} // namespace zur
