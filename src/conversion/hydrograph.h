// SPDX-License-Identifier: Apache-2.0
#pragma once
// The record as a picture, without holding the readings: a summary of fixed size fed in the
// conversion pass, and the lines to draw from it.
//
// Time is cut into buckets of one width; each keeps its first, last, smallest and largest flow
// and their times. When a reading falls outside the buckets' span, the width doubles and
// neighbouring buckets merge, so the summary covers any span in the same memory. Buckets lie on
// multiples of their width, so merging is exact: a merged bucket's extremes are the true
// extremes of its readings. Each of the first eight stations gets buckets of its own, drawn in
// a colour; each further one, up to a bound, gets a coarser set (one bucket for eight) for a
// thin grey line; stations beyond the bound share one more such set.

#include "runtime/byte_scan.h"
#include "runtime/date_text.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zur {

struct PlotPoint {
    std::int64_t seconds = 0; // since 30 Dec 1899, as DateTime::seconds()
    double flow = 0;
};

/// One line of the picture: a station's readings, broken where they are missing.
struct PlotLine {
    std::string station; // empty for the line that gathers the stations beyond the bound
    std::string name;    // the site's name, where the source's comments give it
    std::vector<std::vector<PlotPoint>> segments;
};

/// Everything the picture shows.
struct HydrographLines {
    std::vector<PlotLine> lines;
    std::string title;
    std::string flowTitle = "Flow"; // the flow axis: the parameter's description, where given
    std::int64_t firstSeconds = 0;  // the earliest and latest reading
    std::int64_t lastSeconds = 0;
    bool hasSkip = false; // the longest skip, shaded
    std::int64_t skipStart = 0;
    std::int64_t skipEnd = 0;
    std::string skipStartText;
    std::string skipEndText;
    PlotPoint minimum; // the smallest and largest flow, marked
    PlotPoint maximum;
    std::string minimumText;
    std::string maximumText;
    bool allFlowsPositive = true; // a logarithmic flow axis can show them
    int greyStations = 0;         // the stations after the eighth, drawn in grey
};

class HydrographSummary {
public:
    static constexpr int kBuckets = 2048;
    static constexpr int kStationLines = 8;   // in colours
    static constexpr int kGreyLines = 56;     // one each for the stations after those
    static constexpr int kGreyCoarsening = 3; // a grey line's bucket spans 1 << 3 of the others'
    static constexpr int kCountedStations = 10000; // grey stations counted one by one, no more
    static constexpr int kMaxBreaks = 128;         // per line: the longest gaps break it first

    struct Bucket {
        std::uint32_t count = 0;
        PlotPoint first, last, smallest, largest;
    };

    HydrographSummary();

    void add(std::string_view station, DateTime time, double flow) {
        add(station, time, flow, started_ && sameBytes(station, groups_[current_].station));
    }
    /// As add() above, where the caller knows whether `station` is that of the reading added
    /// before it.
    void add(std::string_view station, DateTime time, double flow, bool sameStation) {
        const std::int64_t seconds = time.seconds();
        if (sameStation && started_ && seconds >= origin_ && seconds < end_) {
            addToBucket(groups_[current_], seconds, flow);
            return;
        }
        addSlow(station, seconds, flow);
    }

    /// Names a station's line (and the title) by its site's name; the first name given stands.
    void nameStation(std::string_view station, std::string name);
    /// Titles the flow axis; the first description given stands.
    void describeFlow(std::string description);

    /// The lines of the record, titled with its station(s), the flow column (where named) and
    /// its first and last dates, the longest skip between `skipStart` and `skipEnd`.
    HydrographLines lines(const std::string& flowColumn, bool hasSkip, DateTime skipStart,
                          DateTime skipEnd) const;

    // For tests: the grid and each line's buckets.
    std::int64_t bucketSeconds(int line = 0) const { return width_ << groups_[line].coarsening; }
    std::int64_t originSeconds() const { return origin_; }
    int lineCount() const { return static_cast<int>(groups_.size()); }
    const std::vector<Bucket>& buckets(int line) const { return groups_[line].buckets; }

private:
    struct Group {
        // The gathering set holds the station it took last, so that its readings stay on the
        // fast path.
        std::string station;
        std::vector<Bucket> buckets;
        int coarsening = 0;
        int shift = 0; // its buckets' width is 60 << shift
    };

    void addSlow(std::string_view station, std::int64_t seconds, double flow);
    void addToBucket(Group& group, std::int64_t seconds, double flow) {
        // Widths are 60 seconds times a power of two: the division by a constant and a shift
        // are far cheaper than a division by a variable.
        Bucket& bucket =
            group.buckets[static_cast<std::size_t>(((seconds - origin_) / 60) >> group.shift)];
        const PlotPoint point{seconds, flow};
        if (bucket.count++ == 0) {
            bucket.first = bucket.last = bucket.smallest = bucket.largest = point;
        } else {
            if (seconds < bucket.first.seconds) {
                bucket.first = point;
            }
            if (seconds >= bucket.last.seconds) {
                bucket.last = point;
            }
            if (flow < bucket.smallest.flow) {
                bucket.smallest = point;
            }
            if (flow > bucket.largest.flow) {
                bucket.largest = point;
            }
        }
    }
    void widenToHold(std::int64_t seconds);
    int groupOf(std::string_view station);

    bool gathering(std::size_t group) const { return group == kStationLines + kGreyLines; }

    std::vector<Group> groups_;
    std::unordered_set<std::string> gathered_; // the names in the gathering set, counted
    int greyStations_ = 0;
    std::vector<std::pair<std::string, std::string>> siteNames_; // station, name
    std::string flowDescription_;
    int current_ = 0;
    bool started_ = false;
    std::int64_t width_ = 60;
    int shift_ = 0;           // width_ is 60 << shift_
    std::int64_t origin_ = 0; // on a multiple of a grey bucket's width, so that those nest too
    std::int64_t end_ = 0;
};

} // namespace zur
