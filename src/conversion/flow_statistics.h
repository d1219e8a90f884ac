// SPDX-License-Identifier: Apache-2.0
#pragma once
// The seven figures of a record: the longest gap between consecutive readings and the two
// readings that bound it, the smallest and largest change in flow, the smallest and largest flow.

#include "conversion/figures.h"
#include "conversion/flow_record.h"
#include "runtime/number_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zur {

class FlowStatistics {
public:
    /// Records in the order of their series; `sameSeries` is false where a reading of another
    /// station than the one before it begins a series: the first of each is only the baseline of
    /// the series' first gap and change, but counts for the smallest and largest flow (except
    /// the very first, which is their start). Gaps are taken between instants; every comparison
    /// is strict, so of equal gaps or changes the earliest stands. Returns false for a reading
    /// not later than the one before it in its series.
    bool add(const FlowRecord& record, bool sameSeries);

    FigureTexts texts() const;

    /// The two readings that bound the longest gap, while one was longer than none.
    bool hasSkip() const { return longestSkipSeconds_ > 0; }
    DateTime skipStart() const { return skipStart_; }
    DateTime skipEnd() const { return skipEnd_; }

private:
    /// The changes kept as units of one scale, turned into doubles and taken into the two
    /// figures: before a change of another scale, and for the figures.
    void foldUnits();

    bool started_ = false;
    DateTime previous_;
    std::int64_t previousInstant_ = 0;
    double previousFlow_ = 0;
    ExactDecimal previousExact_;
    bool previousIsExact_ = false;

    std::int64_t longestSkipSeconds_ = 0; // exact, so equal gaps compare equal
    DateTime skipStart_;
    DateTime skipEnd_;
    bool anyPositiveChange_ = false;
    double smallestChange_ = 1e13;
    double largestChange_ = 0;
    // Consecutive plain decimals of one scale differ by a whole number of its units. Those are
    // compared as whole numbers and divided only when folded: the division rounds monotonically,
    // so the double of the smallest (largest) is the smallest (largest) of the doubles, and the
    // figures come out as if every change had been divided. No per-reading division.
    std::int64_t unitScale_ = -1; // none kept
    std::uint64_t smallestUnits_ = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t largestUnits_ = 0;
    double minimumFlow_ = 0;
    double maximumFlow_ = 0;
};

// In the reading's own code: the record's fields are then read where they were just made.
inline bool FlowStatistics::add(const FlowRecord& record, bool sameSeries) {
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

} // namespace zur
