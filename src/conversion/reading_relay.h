// SPDX-License-Identifier: Apache-2.0
#pragma once
// A large CSV or GeoJSON source parsed on one thread while its readings are taken on another:
// the parse and the taking (each reading's time read, its series chosen, the record's checks)
// cost about the same, so the two side by side take about half as long as one after the other.
//
// The readings cross in batches, their texts copied, since a reader's views last only until it
// reads on. A source of fewer readings than one batch is taken on the calling thread alone.

#include "conversion/service_reading.h"
#include "runtime/run_error.h"

#include <functional>

namespace zur {

/// Runs `read` on the calling thread, handing every reading it adds to `sink`, in the same
/// order. What `sink` is handed and what is returned are what `read(sink)` would hand and
/// return: where `sink` refuses a reading, its refusal, and `read` is stopped at its next
/// reading; else what `read` returns. `read` calls add() and sourceEnded() only.
Status relayReadings(const std::function<Status(ServiceReadingSink&)>& read,
                     ServiceReadingSink& sink);

} // namespace zur
