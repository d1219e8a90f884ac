#include "conversion/flow_statistics.h"

#include "runtime/number_text.h"

#include <cmath>

namespace zur {

void FlowStatistics::add(const FlowRecord& record) {
    const std::int64_t second = record.timestamp.seconds();
    const double flow = record.flowValue;
    if (!started_) {
        started_ = true;
        minimumFlow_ = flow;
        maximumFlow_ = flow;
    } else {
        const std::int64_t gap = second - previous_.seconds();
        if (gap > longestSkipSeconds_) {
            longestSkipSeconds_ = gap;
            skipStart_ = previous_;
            skipEnd_ = record.timestamp;
        }
        // Texts that are plain decimals differ by an exact decimal; only others need the
        // difference of their doubles, with its binary noise.
        const double change = (record.flowIsExact && previousIsExact_)
                                  ? exactDistance(previousExact_, record.flowExact)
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
        if (flow < minimumFlow_) {
            minimumFlow_ = flow;
        }
        if (flow > maximumFlow_) {
            maximumFlow_ = flow;
        }
    }
    previous_ = record.timestamp;
    previousFlow_ = flow;
    previousExact_ = record.flowExact;
    previousIsExact_ = record.flowIsExact;
}

FigureTexts FlowStatistics::texts() const {
    FigureTexts texts;
    texts[Figure::LongestSkip] = formatNumber(static_cast<double>(longestSkipSeconds_) / 86400.0);
    if (longestSkipSeconds_ > 0) {
        texts[Figure::SkipStart] = formatSkipTime(skipStart_);
        texts[Figure::SkipEnd] = formatSkipTime(skipEnd_);
    }
    if (anyPositiveChange_) {
        texts[Figure::SmallestChange] = formatNumber(smallestChange_);
    }
    texts[Figure::LargestChange] = formatNumber(largestChange_);
    texts[Figure::MinimumFlow] = formatNumber(minimumFlow_);
    texts[Figure::MaximumFlow] = formatNumber(maximumFlow_);
    return texts;
}

} // namespace zur
