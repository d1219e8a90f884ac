// SPDX-License-Identifier: Apache-2.0
#include "conversion/flow_statistics.h"

#include "runtime/number_text.h"

#include <cmath>

namespace zur {

bool FlowStatistics::add(const FlowRecord& record, bool sameSeries) {
    const double flow = record.flowValue;
    bool inOrder = true;
    if (!started_ || !sameSeries) {
        // Another river: nothing is taken across the two, but its flows count all the same.
        if (!started_) {
            minimumFlow_ = flow;
            maximumFlow_ = flow;
        }
        minimumFlow_ = flow < minimumFlow_ ? flow : minimumFlow_;
        maximumFlow_ = flow > maximumFlow_ ? flow : maximumFlow_;
        started_ = true;
    } else {
        const std::int64_t gap = record.instant - previousInstant_;
        inOrder = gap > 0;
        if (gap > longestSkipSeconds_) {
            longestSkipSeconds_ = gap;
            skipStart_ = previous_;
            skipEnd_ = record.timestamp;
        }
        // Texts that are plain decimals differ by an exact decimal; only others need the
        // difference of their doubles, with its binary noise.
        const bool exact = record.flowIsExact && previousIsExact_;
        const std::int64_t difference = record.flowExact.digits - previousExact_.digits;
        const auto units = static_cast<std::uint64_t>(difference < 0 ? -difference : difference);
        if (exact && record.flowExact.scale == previousExact_.scale &&
            units < (std::uint64_t{1} << 53)) {
            // What exactDistance would divide, kept undivided.
            if (record.flowExact.scale != unitScale_) {
                foldUnits();
                unitScale_ = record.flowExact.scale;
            }
            if (units > 0) {
                anyPositiveChange_ = true;
                smallestUnits_ = units < smallestUnits_ ? units : smallestUnits_;
                largestUnits_ = units > largestUnits_ ? units : largestUnits_;
            }
        } else {
            const double change = exact ? exactDistance(previousExact_, record.flowExact)
                                        : std::fabs(previousFlow_ - flow);
            if (change > 0) {
                anyPositiveChange_ = true;
                if (change < smallestChange_) {
                    smallestChange_ = change;
                }
                if (change > largestChange_) {
                    largestChange_ = change;
                }
            }
        }
        if (flow < minimumFlow_) {
            minimumFlow_ = flow;
        }
        if (flow > maximumFlow_) {
            maximumFlow_ = flow;
        }
    }
    previous_ = record.timestamp;
    previousInstant_ = record.instant;
    previousFlow_ = flow;
    previousExact_ = record.flowExact;
    previousIsExact_ = record.flowIsExact;
    return inOrder;
}

void FlowStatistics::foldUnits() {
    if (unitScale_ < 0) {
        return;
    }
    const double power = kExactPowersOfTen[unitScale_];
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
