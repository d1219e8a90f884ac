// SPDX-License-Identifier: Apache-2.0
#pragma once
// The console program's report: the record count and the seven figures, one labelled line each;
// a ninth counts the readings left out for want of a flow, when they were to be left out.

#include "conversion/conversion_run.h"

#include <string>

namespace zur {

std::string figureReport(const ConversionResult& result, bool countWithoutFlow);

/// A failure as the console program reports it: the error's message, and for a reading without
/// a flow the option that would leave such readings out.
std::string failureReport(const RunError& error);

/// The line, ending in LF, that says the report could not be written, for the `errno` the write
/// gave (0 when it gave none).
std::string reportWriteFailure(int error);

} // namespace zur
