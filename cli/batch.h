// SPDX-License-Identifier: Apache-2.0
#pragma once
// Batch conversion: many sources, each converted on its own as a single run would, several at a
// time, reported as one tab-separated table in the order the sources were given.

#include "conversion/conversion_run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zur {

struct BatchRequest {
    std::vector<std::string> sources;
    std::string outputDir; // empty: each source's own folder
    int jobs = 1;
    /// What to make of each source (outputs, options); its paths are the batch's to set.
    ConversionRequest each;
};

/// The VASK input file's path for a source, as the window proposes it: its file name followed
/// by ".Out.txt", in its own folder or in `outputDir`.
std::string batchOutputPath(const std::string& source, const std::string& outputDir);

/// Takes out of `request.sources` each source that is an output of another source of the batch
/// (a run before left it beside its source or in the output folder): read as a source it would
/// fail, and its own source replaces it. Returns the sources taken out, in the order given.
std::vector<std::string> passOverOwnOutputs(FileSystem& fs, BatchRequest& request);

/// The one line that says which sources were passed over, ending in LF.
std::string passedOverNote(const std::vector<std::string>& passedOver);

/// Why the batch cannot run at all, checked before anything runs: a missing output folder, or
/// two sources whose outputs would be the same files (sameFile()).
std::optional<std::string> batchRefusal(FileSystem& fs, const BatchRequest& request);

/// The table's header and one source's row, each ending in LF.
std::string batchHeader(bool withoutFlow);
std::string batchRow(const std::string& source, const Result<ConversionResult>& result,
                     bool withoutFlow);

/// Runs the batch: rows to `out` in the given order as soon as each and those before it are
/// done, a source being done once its outputs are in place (a group of sources at a time, see
/// OutputCommit::commitGroup) or it failed; a progress line on `progress` (a terminal) when given;
/// a source's warning, after its name, on `warnings` when given. A source that is no regular file
/// (a FIFO, a device) fails without being opened, since opening it could wait forever. If the batch
/// is interrupted (SIGINT, SIGTERM, SIGHUP), stderr says how many sources were converted. When
/// `out` cannot be written, no further source starts, those in hand are finished and put in
/// place, and stderr says why and how many sources were converted. Returns 0 when every source
/// converted and the report was written, 1 otherwise.
int runBatch(const BatchRequest& request, FileSystem& fs, std::FILE* out, std::FILE* progress,
             std::FILE* warnings = nullptr);

} // namespace zur
