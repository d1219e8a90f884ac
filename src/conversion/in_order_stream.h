// SPDX-License-Identifier: Apache-2.0
#pragma once
// The record of CSV and GeoJSON sources whose readings already come in the record's order, as
// most downloads do (one series; one station, or stations one after another; each in time
// order): handed to the pass as the sources are read, nothing kept, the reading on a thread of
// its own and the pass on the caller's, so that the run takes about as long as the slower of
// the two rather than both.
//
// Whether a record is such is known only once all of it is read. What the stream cannot be
// sure of, it gives up on at once, with ErrorCause::NotInOrder; the caller then converts the
// record afresh the keeping way (reading_collector.h), with outputs made anew and its sources
// read again from their start. Where it does not give up, what it tells is what the keeping way
// tells of the same record: the outputs, the figures, the picture, the warnings, and the fault
// met while reading a source (which is told before any fault of the record). It gives up on:
// - a first reading not of the series the keeping way is sure to choose from it: of the
//   parameter asked for (else discharge, 00060), with the statistic 00011 or none; a later
//   reading of that parameter with another statistic before any with 00011;
// - a reading taken earlier than the one taken before it: of the same station at an earlier
//   instant, or of a station met before that one (each station's place is where it was first
//   met, by a reading of any series);
// - every fault of the record as a whole (a flow, times with and without an offset mixed,
//   times that cannot be shown as asked, a record of no readings) and every failure of the
//   pass or an output: which of those the keeping way tells depends on readings not yet read.
// Readings of one station at one instant are adjacent in such a record: the one the keeping
// way keeps (the latest last_modified where each has one, else the one read last) is handed
// on and the others dropped, their flows never read.

#include "conversion/conversion_result.h"
#include "conversion/reading_collector.h"
#include "conversion/reading_pass.h"
#include "conversion/service_reading.h"
#include "conversion/service_tables.h"
#include "conversion/shown_times.h"
#include "runtime/run_error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zur {

/// What the record's readings said besides the readings handed on, once every one was read.
struct StreamedRecord {
    std::vector<std::string> warnings; // as ReadingCollector::warnings() would hold them
    bool severalOffsets = false;       // the readings kept are written at several UTC offsets
    std::string parameter;             // as ReadingCollector::parameter()
    std::string unit;                  // as ReadingCollector::unit()
    /// Every station met (by a reading of any series), in the order first met, with its agency.
    std::vector<ServiceStation> stations;
    std::int64_t endLine = 1; // the line after the last source's last
};

/// Runs `read` on a thread of its own: it hands every reading of the record's sources, in file
/// order, to the sink it is given, and returns the first fault of reading them, or NotInOrder
/// as soon as the sink refuses to go on. Meanwhile the readings it takes go to `pass` here, in
/// the record's order. Error NotInOrder where the stream gave up (see above); else the fault of
/// reading, or what the record said.
Result<StreamedRecord> streamInOrder(const std::function<Status(ServiceReadingSink&)>& read,
                                     ReadingPass& pass, const CollectorOptions& options,
                                     ShownTimes times);

/// After streamInOrder(): the picture's names given to the pass, the pass finished and the
/// warnings put before its own as the keeping way puts them (`sourceWarnings` first, then the
/// record's, then the several-offsets one where times are shown as written). NotInOrder where the
/// pass fails to finish.
Result<ConversionResult> finishStreamed(const StreamedRecord& record, ReadingPass& pass,
                                        ShownTimes times, std::vector<std::string> sourceWarnings);

/// The error of a stream that gave up.
RunError notInOrder();

} // namespace zur
