// SPDX-License-Identifier: Apache-2.0
#pragma once
// The conversion run: a source file in, the chosen output files out, the seven figures back.
// This is what the window's Convert button and the console program both call.

#include "conversion/conversion_result.h"
#include "conversion/flow_statistics.h"
#include "conversion/hydrograph.h"
#include "runtime/file_system.h"
#include "runtime/output_commit.h"
#include "runtime/run_error.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zur {

/// How the readings of CSV and GeoJSON sources reach the pass.
enum class ServiceReadings : std::uint8_t {
    /// Handed on as they are read while they come in the record's order (in_order_stream.h);
    /// where they turn out not to, the run is made again from the start with every reading
    /// kept and put in order, the sources read again.
    StreamWhileInOrder,
    /// Every reading kept and put in order before any is handed on.
    KeepAll,
    /// Handed on as they are read, or not at all: a record not in order fails with
    /// ErrorCause::NotInOrder. For tests.
    StreamOnly,
};

struct ConversionRequest {
    std::vector<std::string> sourcePaths; // one record, read in this order
    std::string outputPath; // the VASK input file; the Date file is datePathFor(outputPath)
    bool writeVask = false;
    bool writeDate = false;
    std::string flowColumn{};    // take the flow from the column of this name
    bool skipMissing = false;    // leave out readings without a flow
    bool wantHydrograph = false; // the lines of the picture, in the result
    ShownTimes times = ShownTimes::AsGiven;
    std::string parameter{}; // convert this parameter (five digits); empty: discharge
    std::string station{};   // the station of CSV and GeoJSON readings that name none
    /// A picture file written and put in place with the outputs: `renderPicture` makes its
    /// bytes from the lines, or says why it cannot.
    std::string picturePath{};
    std::function<Result<std::string>(const HydrographLines&)> renderPicture{};
    /// Every way gives the same outputs, figures, warnings and errors.
    ServiceReadings serviceReadings = ServiceReadings::StreamWhileInOrder;
};

/// What a front says, once, of a run that converted with readings out of time order:
/// "Warning: line L: reading time not later than the reading before it (N readings out of time
/// order)", worded so for one reading too, since scripts match the line; nothing when every
/// reading was in order.
std::optional<std::string> timeOrderWarning(const ConversionResult& result);

/// Every line a front says after the figures of a run that converted, in this order: the time
/// order's, then the others as the run met them. A Date file written for readings of several
/// stations says "Warning: the Date file holds the readings of N stations under the name of the
/// last (S); convert each site on its own for a Date file per site".
std::vector<std::string> runWarnings(const ConversionResult& result);

/// Fails with error 75 when the file at `path` (a picture, the Date file) would be the same file
/// as one of `others` (each a description such as "the VASK input file" and its path), as
/// sameFile() tells it: no file written takes the place of another output or of the source.
Status sameFileRefused(FileSystem& fs, const std::string& path,
                       std::initializer_list<std::pair<const char*, std::string>> others);

/// Nothing reaches an output's path unless the whole source parsed and the picture (if asked)
/// was made: each file is written unnamed and given its name at the end, the VASK input file
/// first, then the Date file, then the picture. On any error no temporary stays and every file
/// at an output path is as it was, except that a file put in place before a later one failed
/// to be stays in place. Neither output nor picture need be asked for: the figures alone are.
/// Every output is opened, and the threads that write it started, before the source's first
/// byte is read through `fs`; a run made again (ServiceReadings) opens them anew before reading
/// the sources again.
Result<ConversionResult> runConversion(const ConversionRequest& request, FileSystem& fs);

/// A run whose outputs are written whole and wait, unnamed, to be put in place.
struct PreparedConversion {
    std::unique_ptr<OutputCommit> outputs;
    ConversionResult result;
};

/// runConversion() up to putting the outputs in place, which commitConversions() does (the
/// outputs' buffers are let go meanwhile). Dropping what it gives leaves every target as it was.
Result<PreparedConversion> prepareConversion(const ConversionRequest& request, FileSystem& fs);

/// Puts the outputs of several prepared runs in place as one group (OutputCommit::commitGroup):
/// each run's result, or the failure of its own files, in the order given. A run that fails
/// leaves its files as runConversion() would have; the others are not held back by it. The
/// runs stay the caller's: destroying them lets the files replaced go, which can be slow.
std::vector<Result<ConversionResult>> commitConversions(std::vector<PreparedConversion>& group);

} // namespace zur
