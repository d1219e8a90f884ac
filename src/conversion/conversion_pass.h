#pragma once
// One pass over a source: lines classified, records parsed, figures worked out and both output
// bodies streamed, all in one read of the source and in memory that does not grow with it.

#include "conversion/flow_statistics.h"
#include "conversion/hydrograph.h"
#include "conversion/time_zone.h"
#include "runtime/byte_sink.h"
#include "runtime/line_reader.h"
#include "runtime/run_error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zur {

struct PassOutputs {
    OutputBuffer* vask = nullptr; // rows only: the caller writes the header before the pass
    OutputBuffer* date = nullptr; // header and rows; see PassResult::firstStation
};

struct PassOptions {
    /// Take the flow from the column of this name on the column-name line.
    std::string flowColumn;
    /// Leave out readings without a flow instead of failing at the first one.
    bool skipMissing = false;
    /// Fed every reading kept, when a picture is wanted.
    HydrographSummary* hydrograph = nullptr;
    /// How times are shown; other than as written, every block needs a zone column.
    ShownTimes times = ShownTimes::AsGiven;
};

struct PassResult {
    std::int64_t recordCount = 0; // the readings kept
    std::int64_t withoutFlow = 0; // the readings left out for want of a flow
    std::string flowColumn;       // the flow columns' names, each once, where the file names them
    bool hasSkip = false;         // the longest skip's readings, for the picture
    DateTime skipStart;
    DateTime skipEnd;
    FigureTexts figures;
    /// Readings not later than the one before them in their series, and the first one's line.
    std::int64_t outOfOrder = 0;
    std::int64_t firstOutOfOrderLine = 0;
    /// The Date header is written with the first record's station; when the last record names
    /// another, the caller must put dateHeader(lastStation) in its place.
    std::string firstStation;
    std::string lastStation;
};

/// Comment lines ("#" first) are never records; the first two other lines are the header lines;
/// every later line is a record, except blank lines at the very end. The layout is chosen at the
/// first record (see source_layout.h). In the named layout a file may hold several blocks, one
/// per site, as the archive writes them: a line whose first field is that of the block's
/// column-name line is the next block's column-name line, and each block chooses its columns
/// afresh; a block without readings is passed over. The first line that is no record ends the
/// pass with its error, unless the source fails further on (a damaged compressed stream): then
/// that is the error. An output that fails ends it too: its buffer then says
/// failed(), and the caller asks that output why.
Result<PassResult> convertLines(LineReader& reader, const PassOutputs& outputs,
                                const PassOptions& options = {});

} // namespace zur
