#pragma once
// The console program's report: the record count and the seven figures, one labelled line each.

#include "conversion/conversion_run.h"

#include <string>

namespace zur {

std::string figureReport(const ConversionResult& result);

} // namespace zur
