// SPDX-License-Identifier: Apache-2.0
#pragma once
// The pass over a record of one or more sources. One source is read as it always was, its form
// deciding how (source_pass.h). Several are one record joined by the rules of the archive's newer
// services, whatever the form of each: every reading of every source gathered
// (reading_collector.h), the series chosen, the readings put in order by station and time and their
// duplicates dropped, the later source's reading kept of two alike. So a download's pages, and a
// site's older tab-separated years and its new CSV ones, make one record.

#include "conversion/conversion_result.h"
#include "conversion/record_outputs.h"
#include "conversion/source_pass.h"
#include "runtime/byte_source.h"
#include "runtime/run_error.h"

#include <memory>
#include <string>
#include <vector>

namespace zur {

/// Reads `sources` (opened, each named in messages by `names`, in the same order) into
/// `outputs`. In a join an
/// error that names a line names its source too, a source without readings is passed over with
/// "Warning: NAME holds no readings", and readings whose times carry a zone or offset do not mix
/// with readings whose times carry none.
Result<ConversionResult> passOverSources(std::vector<std::unique_ptr<FileByteSource>>& sources,
                                         const std::vector<std::string>& names,
                                         RecordOutputs& outputs, const PassOptions& options);

} // namespace zur
