// SPDX-License-Identifier: Apache-2.0
#include "conversion/hydrograph.h"

#include "runtime/number_text.h"

#include <algorithm>
#include <cmath>

namespace zur {

namespace {

// Rounds down to a multiple of `step`, also for negative values, where division truncates toward
// zero. floorTo(125, 60) gives 120. floorTo(-5, 60) takes q = 0, finds 0 > -5 and gives -60.
// `step` must be positive.
std::int64_t floorTo(std::int64_t value, std::int64_t step) {
    const std::int64_t q = value / step;
    return (q * step > value ? q - 1 : q) * step;
}

// Folds one bucket's summary into another with addToBucket's tie rules: an equal last time takes
// `from`'s point, while an equal first time or an equal extreme flow keeps `into`'s. An empty
// `from` changes nothing, and an empty `into` becomes a copy of `from`.
void merge(HydrographSummary::Bucket& into, const HydrographSummary::Bucket& from) {
    if (from.count == 0) {
        return;
    }
    if (into.count == 0) {
        into = from;
        return;
    }
    into.count += from.count;
    if (from.first.seconds < into.first.seconds) {
        into.first = from.first;
    }
    if (from.last.seconds >= into.last.seconds) {
        into.last = from.last;
    }
    if (from.smallest.flow < into.smallest.flow) {
        into.smallest = from.smallest;
    }
    if (from.largest.flow > into.largest.flow) {
        into.largest = from.largest;
    }
}

// The usual interval between readings, from the buckets alone: the median of their mean
// intervals, which the odd gap inside a bucket does not move; where buckets hold a reading
// each, the median distance between neighbouring ones.
std::int64_t usualInterval(const std::vector<const HydrographSummary::Bucket*>& filled) {
    std::vector<std::int64_t> intervals;
    for (const auto* bucket : filled) {
        // A bucket of two or more readings over a nonzero span gives its mean step: first at 0 and
        // last at 600 with 11 readings gives 60.
        if (bucket->count >= 2 && bucket->last.seconds > bucket->first.seconds) {
            intervals.push_back((bucket->last.seconds - bucket->first.seconds) /
                                (bucket->count - 1));
        }
    }
    // Where fewer than half the filled buckets gave a mean (say 4 of 10), the distances between
    // neighbouring buckets are used instead.
    if (intervals.size() * 2 < filled.size()) {
        intervals.clear();
        for (std::size_t i = 1; i < filled.size(); ++i) {
            intervals.push_back(filled[i]->first.seconds - filled[i - 1]->last.seconds);
        }
    }
    // With one filled bucket or none there is no interval, and the 0 leaves breakAfter at the
    // bucket width.
    if (intervals.empty()) {
        return 0;
    }
    // For an even count this takes the upper of the two middle values: of four intervals, the
    // third smallest.
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    return intervals[intervals.size() / 2];
}

std::string dateText(std::int64_t seconds) {
    // Floor division into days, so a time just before the epoch falls on the day before: -1 gives
    // day -1, and -86400 gives -1 as well.
    const std::int64_t day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    char text[kShortDateMax + 1] = {};
    const std::size_t length = writeShortDate(text, civilDateOf(day));
    return std::string(text, length);
}

} // namespace

HydrographSummary::HydrographSummary() {
    // Room for every group groupOf can make (eight coloured, 56 grey and the gathering set);
    // groups_ never grows past that.
    groups_.reserve(kStationLines + kGreyLines + 1);
}

int HydrographSummary::groupOf(std::string_view station) {
    constexpr std::size_t kGathering = kStationLines + kGreyLines;
    // The gathering set at index 64 is not searched, since its station is only the one it took
    // last; a station matched here keeps its own line.
    for (std::size_t i = 0; i < groups_.size() && i < kGathering; ++i) {
        if (groups_[i].station == station) {
            return static_cast<int>(i);
        }
    }
    if (groups_.size() <= kGathering) { // a line of its own, or the gathering set's first
        Group& group = groups_.emplace_back();
        // Groups from the ninth on, the gathering set included, get 2048 >> 3 = 256 buckets, each
        // eight times as wide, so they span the same time.
        group.coarsening = groups_.size() > kStationLines ? kGreyCoarsening : 0;
        group.shift = shift_ + group.coarsening;
        group.buckets.resize(static_cast<std::size_t>(kBuckets >> group.coarsening));
    }
    // Either the group just made or, once all 65 exist, the gathering set.
    const std::size_t index = groups_.size() - 1;
    // A new grey line counts one station. The gathering set counts each distinct name only until
    // gathered_ holds kCountedStations, so greyStations_ stops at 56 + 10000.
    if (index >= kStationLines && (index < kGathering || (gathered_.size() < kCountedStations &&
                                                          gathered_.emplace(station).second))) {
        ++greyStations_;
    }
    groups_[index].station.assign(station);
    return static_cast<int>(index);
}

void HydrographSummary::widenToHold(std::int64_t seconds) {
    const std::int64_t low = std::min(origin_, seconds);
    const std::int64_t high = std::max(end_ - 1, seconds);
    std::int64_t width = width_;
    // The origin lies on a multiple of the grey bucket width, so grey buckets nest exactly when
    // merged, as coloured ones do.
    std::int64_t origin = floorTo(low, width << kGreyCoarsening);
    int shift = shift_;
    // Each doubling halves the number of buckets the span needs. From width 60, origin 0 and end
    // 122880, a reading at 130000 gives width 120, shift 1 and end 245760, and old buckets 2i and
    // 2i+1 merge into new bucket i.
    while (high >= origin + width * kBuckets) {
        width *= 2;
        ++shift;
        origin = floorTo(low, width << kGreyCoarsening);
    }
    if (width == width_ && origin == origin_) {
        return;
    }
    // Each old bucket lies inside one new one, since both lie on multiples of their widths.
    for (Group& group : groups_) {
        const std::int64_t oldWidth = width_ << group.coarsening;
        const std::int64_t newWidth = width << group.coarsening;
        std::vector<Bucket> rebinned(group.buckets.size());
        for (std::size_t i = 0; i < group.buckets.size(); ++i) {
            const std::int64_t start = origin_ + static_cast<std::int64_t>(i) * oldWidth;
            // The new origin is at or below the old one and the new span covers the old, so this
            // index is non-negative and within the vector.
            merge(rebinned[static_cast<std::size_t>((start - origin) / newWidth)],
                  group.buckets[i]);
        }
        group.buckets.swap(rebinned);
        group.shift = shift + group.coarsening;
    }
    width_ = width;
    shift_ = shift;
    origin_ = origin;
    end_ = origin + width * kBuckets;
}

void HydrographSummary::addSlow(std::string_view station, std::int64_t seconds, double flow) {
    if (!started_) {
        started_ = true;
        // The first reading fixes the grid: at 1000 seconds, origin is floorTo(1000, 480) = 960
        // and the span runs to 960 + 60 × 2048 = 123840.
        origin_ = floorTo(seconds, width_ << kGreyCoarsening);
        end_ = origin_ + width_ * kBuckets;
    } else if (seconds < origin_ || seconds >= end_) {
        widenToHold(seconds);
    }
    // The empty check guards the index on the first reading; groupOf is asked only when the
    // station differs from the last one.
    if (groups_.empty() || station != groups_[current_].station) {
        current_ = groupOf(station);
    }
    // Widening comes first, so the bucket index computed from origin_ is in range.
    addToBucket(groups_[current_], seconds, flow);
}

void HydrographSummary::nameStation(std::string_view station, std::string name) {
    // A linear search; a station named before keeps its first name.
    for (const auto& known : siteNames_) {
        if (known.first == station) {
            return;
        }
    }
    siteNames_.emplace_back(std::string(station), std::move(name));
}

void HydrographSummary::describeFlow(std::string description) {
    // An empty description leaves the axis open to a later one.
    if (flowDescription_.empty()) {
        flowDescription_ = std::move(description);
    }
}

HydrographLines HydrographSummary::lines(const std::string& flowColumn, bool hasSkip,
                                         DateTime skipStart, DateTime skipEnd) const {
    HydrographLines out;
    bool anyPoint = false;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const Group& group = groups_[g];
        std::vector<const Bucket*> filled;
        for (const Bucket& bucket : group.buckets) {
            if (bucket.count > 0) {
                filled.push_back(&bucket);
            }
        }
        // The line breaks where readings are missing for several usual intervals, but never
        // inside one bucket.
        const std::int64_t breakAfter =
            std::max<std::int64_t>(3 * usualInterval(filled), width_ << group.coarsening);
        // The longest gaps between filled buckets break the line, up to a bound.
        std::vector<std::pair<std::int64_t, std::size_t>> gaps; // length, bucket after it
        // With readings every 900 s, one per 60-s bucket, the neighbour distances give 900, so
        // breakAfter is 2700 and a three-hour gap of 10800 s breaks the line.
        for (std::size_t i = 1; i < filled.size(); ++i) {
            const std::int64_t gap = filled[i]->first.seconds - filled[i - 1]->last.seconds;
            if (gap > breakAfter) {
                gaps.emplace_back(gap, i);
            }
        }
        if (gaps.size() > static_cast<std::size_t>(kMaxBreaks)) {
            // With a descending comparator, the 128 longest gaps end up in front in no particular
            // order; breakBefore below needs no order.
            std::nth_element(gaps.begin(), gaps.begin() + kMaxBreaks, gaps.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            gaps.resize(kMaxBreaks);
        }
        std::vector<bool> breakBefore(filled.size(), false);
        for (const auto& gap : gaps) {
            breakBefore[gap.second] = true;
        }

        PlotLine line;
        // The gathering line has no station or name, since it holds many stations.
        if (!gathering(g)) {
            line.station = group.station;
            for (const auto& [station, name] : siteNames_) {
                if (station == group.station) {
                    line.name = name;
                }
            }
        }
        for (std::size_t i = 0; i < filled.size(); ++i) {
            if (i == 0 || breakBefore[i]) {
                line.segments.emplace_back();
            }
            const Bucket& b = *filled[i];
            // A bucket is drawn as its four kept points in time order, so both a peak and a trough
            // inside it appear.
            PlotPoint points[] = {b.first, b.smallest, b.largest, b.last};
            std::sort(std::begin(points), std::end(points),
                      [](const PlotPoint& x, const PlotPoint& y) { return x.seconds < y.seconds; });
            std::vector<PlotPoint>& segment = line.segments.back();
            for (const PlotPoint& p : points) {
                // Only a point equal to the one before it is dropped, so a bucket of one reading
                // adds a single point.
                if (segment.empty() || p.seconds != segment.back().seconds ||
                    p.flow != segment.back().flow) {
                    segment.push_back(p);
                }
            }
            // The first, last, smallest and largest are taken over every line: coloured, grey and
            // gathered alike.
            if (!anyPoint || b.first.seconds < out.firstSeconds) {
                out.firstSeconds = b.first.seconds;
            }
            if (!anyPoint || b.last.seconds > out.lastSeconds) {
                out.lastSeconds = b.last.seconds;
            }
            if (!anyPoint || b.smallest.flow < out.minimum.flow) {
                out.minimum = b.smallest;
            }
            if (!anyPoint || b.largest.flow > out.maximum.flow) {
                out.maximum = b.largest;
            }
            anyPoint = true;
        }
        out.lines.push_back(std::move(line));
    }
    // With no reading at all, the flow axis is not made logarithmic.
    out.allFlowsPositive = anyPoint && out.minimum.flow > 0;
    out.minimumText = formatNumber(out.minimum.flow);
    out.maximumText = formatNumber(out.maximum.flow);
    out.hasSkip = hasSkip;
    if (hasSkip) {
        out.skipStart = skipStart.seconds();
        out.skipEnd = skipEnd.seconds();
        out.skipStartText = formatSkipTime(skipStart);
        out.skipEndText = formatSkipTime(skipEnd);
    }
    out.greyStations = greyStations_;
    // The title names the coloured lines by site name where one is known, and otherwise by station
    // id.
    for (std::size_t i = 0; i < out.lines.size() && i < kStationLines; ++i) {
        const PlotLine& line = out.lines[i];
        out.title += (i > 0 ? ", " : "") + (line.name.empty() ? line.station : line.name);
    }
    if (greyStations_ > 0) {
        // Past the count the number is a floor, as the legend says.
        const bool floor = greyStations_ >= kGreyLines + kCountedStations;
        // Three grey stations add ", 3 others"; at the count's ceiling the title reads ", at least
        // 10056 others".
        out.title += std::string(floor ? ", at least " : ", ") + std::to_string(greyStations_) +
                     (greyStations_ > 1 ? " others" : " other");
    }
    if (!flowColumn.empty()) {
        out.title += " - " + flowColumn;
    }
    if (!flowDescription_.empty()) {
        out.flowTitle = flowDescription_;
    }
    if (anyPoint) {
        // The dates come last, after the flow column.
        out.title += ", " + dateText(out.firstSeconds) + " to " + dateText(out.lastSeconds);
    }
    return out;
}

} // namespace zur
