#pragma once
// The conversion run: a source file in, the chosen output files out, the seven figures back.
// This is what the window's Convert button and the console program both call.

#include "conversion/flow_statistics.h"
#include "runtime/file_system.h"
#include "runtime/run_error.h"

#include <cstdint>
#include <string>

namespace zur {

struct ConversionRequest {
    std::string sourcePath;
    std::string outputPath; // the VASK input file; the Date file is datePathFor(outputPath)
    bool writeVask = false;
    bool writeDate = false;
    std::string flowColumn{}; // take the flow from the column of this name
    bool skipMissing = false; // leave out readings without a flow
};

struct ConversionResult {
    std::int64_t recordCount = 0; // the readings kept
    std::int64_t withoutFlow = 0; // the readings left out for want of a flow
    std::string flowColumn;       // the flow column's name, where the file names it
    FigureTexts figures;
};

/// Nothing reaches an output's path unless the whole source parsed: each file is written to a
/// temporary beside it and renamed over it at the end, the VASK input file first. On any error
/// no temporary stays and every file at an output path is as it was, except that a VASK input
/// file completed before the Date file failed stays in place.
Result<ConversionResult> runConversion(const ConversionRequest& request,
                                       FileSystem& fs = systemFileSystem());

} // namespace zur
