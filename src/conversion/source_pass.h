// SPDX-License-Identifier: Apache-2.0
#pragma once
// One pass over a source of any form: its form decided from its first bytes, its reader handing
// each reading to the pass, both outputs' rows written as they come, all in one read of the
// source and in memory that does not grow with it.

#include "conversion/reading_pass.h"
#include "conversion/record_outputs.h"
#include "conversion/time_zone.h"
#include "runtime/line_reader.h"
#include "runtime/run_error.h"

#include <string>

namespace zur {

struct PassOptions {
    /// Take the flow from the column of this name on the column-name line.
    std::string flowColumn;
    /// Leave out readings without a flow instead of failing at the first one.
    bool skipMissing = false;
    /// Fed every reading kept, when a picture is wanted.
    HydrographSummary* hydrograph = nullptr;
    /// How times are shown; other than as written, every reading needs its zone.
    ShownTimes times = ShownTimes::AsGiven;
    /// Convert this parameter (five digits): in a CSV or GeoJSON source its readings, in the
    /// named layout its flow column. Empty: discharge, as each form chooses it.
    std::string parameter{};
    /// The station of CSV and GeoJSON readings that name none (as monitoring_location_id).
    std::string station{};
    /// CSV and GeoJSON readings handed to the pass as they are read, while they come in the
    /// record's order (in_order_stream.h): where they turn out not to, the pass fails with
    /// ErrorCause::NotInOrder, and the caller converts the record again with this false and
    /// outputs made anew. False: every reading kept and put in order first.
    bool streamInOrder = false;
};

/// Reads the source of `lines` to its end into `outputs` (started here). The first fault of the
/// source ends the pass with its error, unless the source fails further on (a damaged
/// compressed stream): then that is the error. An output that fails ends it too. A stream that
/// gave up (NotInOrder) is that, the rest of the source unread.
Result<ConversionResult> passOverSource(LineReader& lines, RecordOutputs& outputs,
                                        const PassOptions& options = {});

} // namespace zur
