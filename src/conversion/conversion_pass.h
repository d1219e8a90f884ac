#pragma once
// One pass over a source: lines classified, records parsed, figures worked out and both output
// bodies streamed, all in one read of the source and in memory that does not grow with it.

#include "conversion/flow_statistics.h"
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

struct PassResult {
    std::int64_t recordCount = 0;
    FigureTexts figures;
    /// The Date header is written with the first record's station; when the last record names
    /// another, the caller must put dateHeader(lastStation) in its place.
    std::string firstStation;
    std::string lastStation;
};

/// Comment lines ("#" first) are never records; the first two other lines are the header lines;
/// every later line is a record, except blank lines at the very end. The first line that is no
/// record ends the pass with its error. An output that fails ends it too: its buffer then says
/// failed(), and the caller asks that output why.
Result<PassResult> convertLines(LineReader& reader, const PassOutputs& outputs);

} // namespace zur
