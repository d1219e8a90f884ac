// SPDX-License-Identifier: Apache-2.0
#pragma once
// A CSV or GeoJSON source of the archive's newer services, read whole into a collector
// (reading_collector.h) and then handed to the pass as one record: its series chosen, its
// readings in order and their duplicates dropped. Or, where the options ask, streamed to the
// pass as it is read while its readings come in order (in_order_stream.h).

#include "conversion/reading_pass.h"
#include "conversion/service_reading.h"
#include "conversion/source_form.h"
#include "conversion/source_pass.h"
#include "runtime/line_reader.h"
#include "runtime/run_error.h"

namespace zur {

/// `--flow-column` names a column of the tab-separated layouts only: given (`flowColumn` not
/// empty) for a CSV or GeoJSON source, error 9 at line 1, before anything of it is read.
Status refuseFlowColumn(std::string_view flowColumn);

/// Hands every reading of the CSV or GeoJSON source of `lines` (not yet read from) to `sink`,
/// in the source's order.
Status readServiceReadings(LineReader& lines, SourceForm form, ServiceReadingSink& sink);

/// Reads the source of `lines` (not yet read from) in `form` and passes its record. Faults of
/// reading the source come first; then those of the record. `--flow-column` names a column of
/// the tab-separated layouts only: with it this is error 9 at line 1.
Result<ConversionResult> passOverServiceSource(LineReader& lines, SourceForm form,
                                               ReadingPass& pass, const PassOptions& options);

} // namespace zur
