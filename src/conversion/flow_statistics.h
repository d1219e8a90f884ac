// SPDX-License-Identifier: Apache-2.0
#pragma once
// The seven figures of a record: the longest gap between consecutive readings and the two
// readings that bound it, the smallest and largest change in flow, the smallest and largest flow.

#include "conversion/figures.h"
#include "conversion/flow_record.h"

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

} // namespace zur
