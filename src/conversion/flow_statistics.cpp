// SPDX-License-Identifier: Apache-2.0
#include "conversion/flow_statistics.h"

#include "runtime/number_text.h"

#include <cmath>

namespace zur {

// Nothing is pending when no scale is kept (-1). Otherwise the unit counts are divided by the
// table's entry for the scale and merged into the double figures, then reset. If that entry is
// 100, for instance, 5 units become 0.05.
void FlowStatistics::foldUnits() {
    if (unitScale_ < 0) {
        return;
    }
    const double power = kExactPowersOfTen[unitScale_];
    // The maximum means no positive change was kept at this scale.
    if (smallestUnits_ != std::numeric_limits<std::uint64_t>::max()) {
        const double smallest = static_cast<double>(smallestUnits_) / power;
        smallestChange_ = smallest < smallestChange_ ? smallest : smallestChange_;
    }
    const double largest = static_cast<double>(largestUnits_) / power;
    largestChange_ = largest > largestChange_ ? largest : largestChange_;
    unitScale_ = -1;
    smallestUnits_ = std::numeric_limits<std::uint64_t>::max();
    largestUnits_ = 0;
}

// Works on a copy, so a const call can fold pending units. For example, 129600 seconds of longest
// skip shows as 1.5 days.
FigureTexts FlowStatistics::texts() const {
    FlowStatistics folded = *this;
    folded.foldUnits();
    FigureTexts texts;
    texts[Figure::LongestSkip] = formatNumber(static_cast<double>(longestSkipSeconds_) / 86400.0);
    if (longestSkipSeconds_ > 0) {
        texts[Figure::SkipStart] = formatSkipTime(skipStart_);
        texts[Figure::SkipEnd] = formatSkipTime(skipEnd_);
    }
    if (anyPositiveChange_) {
        texts[Figure::SmallestChange] = formatNumber(folded.smallestChange_);
    }
    texts[Figure::LargestChange] = formatNumber(folded.largestChange_);
    texts[Figure::MinimumFlow] = formatNumber(minimumFlow_);
    texts[Figure::MaximumFlow] = formatNumber(maximumFlow_);
    return texts;
}

} // namespace zur
