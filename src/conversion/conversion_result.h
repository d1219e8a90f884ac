// SPDX-License-Identifier: Apache-2.0
#pragma once
// What a conversion found: the figures and the counts a front shows, and what the picture and
// the warnings are made from. The pass fills it; the run adds the picture's lines.

#include "conversion/figures.h"
#include "conversion/hydrograph.h"
#include "runtime/date_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zur {

struct ConversionResult {
    std::int64_t recordCount = 0; // the readings kept
    std::int64_t withoutFlow = 0; // the readings left out for want of a flow
    std::string flowColumn;       // the flow columns' names, each once, where the source names them
    FigureTexts figures;
    std::optional<HydrographLines> hydrograph; // when wanted
    std::int64_t outOfOrder = 0; // readings not later than the one before them in their series
    std::int64_t firstOutOfOrderLine = 0;
    bool hasSkip = false; // the longest skip's readings, for the picture
    DateTime skipStart;
    DateTime skipEnd;
    std::string lastStation;   // the station of the last reading kept
    std::int64_t stations = 0; // how many stations the readings kept name
    /// What a front says after the figures besides the time order (timeOrderWarning), one line
    /// each, in the order met.
    std::vector<std::string> warnings;
};

} // namespace zur
