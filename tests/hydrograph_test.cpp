// SPDX-License-Identifier: Apache-2.0
// The picture's summary against a plain reference: every bucket holds the true extremes of the
// readings in its span, whatever their order, and the lines break at the gaps that matter.

#include "conversion/hydrograph.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zur {
namespace {

struct Reading {
    std::string station;
    std::int64_t seconds;
    double flow;
};

DateTime at(std::int64_t seconds) {
    // Floor division so a negative count still lands on the earlier day with a non-negative second
    // of day: -1 becomes day -1 at second 86399, and 3'500'000'000 becomes day 40509 at second
    // 22400.
    const std::int64_t day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return DateTime{day, static_cast<std::int32_t>(seconds - day * 86400)};
}

// Readings are added in vector order, so a shuffled vector checks that the summary does not depend
// on arrival order.
HydrographSummary summarise(const std::vector<Reading>& readings) {
    HydrographSummary summary;
    for (const Reading& r : readings) {
        summary.add(r.station, at(r.seconds), r.flow);
    }
    return summary;
}

// Each bucket of each line against the readings that fall in its span.
void expectTrueExtremes(const HydrographSummary& summary, const std::vector<Reading>& readings,
                        const std::vector<std::string>& lineStations) {
    // Bucket spans are measured from this origin, and each line's bucket i covers the half-open
    // range from origin + i*width up to origin + (i+1)*width.
    const std::int64_t origin = summary.originSeconds();
    ASSERT_EQ(summary.lineCount(), static_cast<int>(lineStations.size()));
    std::uint64_t counted = 0;
    for (int line = 0; line < summary.lineCount(); ++line) {
        const std::int64_t width = summary.bucketSeconds(line);
        const auto& buckets = summary.buckets(line);
        // Every line spans the same time, the grey ones in coarser buckets.
        EXPECT_EQ(width * static_cast<std::int64_t>(buckets.size()),
                  summary.bucketSeconds() * HydrographSummary::kBuckets);
        // For every bucket the reference scans all readings again, which is quadratic but needs
        // nothing from the summary beyond origin and width.
        for (int i = 0; i < static_cast<int>(buckets.size()); ++i) {
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            std::uint32_t count = 0;
            std::int64_t first = std::numeric_limits<std::int64_t>::max();
            std::int64_t last = std::numeric_limits<std::int64_t>::min();
            for (const Reading& r : readings) {
                // An empty name in lineStations marks the shared line, which takes every reading
                // whose station is not listed by name; a named line takes only its own station.
                const bool mine = lineStations[line].empty()
                                      ? std::find(lineStations.begin(), lineStations.end(),
                                                  r.station) == lineStations.end()
                                      : r.station == lineStations[line];
                if (mine && r.seconds >= origin + i * width &&
                    r.seconds < origin + (i + 1) * width) {
                    ++count;
                    low = std::min(low, r.flow);
                    high = std::max(high, r.flow);
                    first = std::min(first, r.seconds);
                    last = std::max(last, r.seconds);
                }
            }
            const auto& b = buckets[static_cast<std::size_t>(i)];
            // ASSERT rather than EXPECT, so a wrong count stops before the extremes of a
            // mismatched bucket are compared.
            ASSERT_EQ(b.count, count) << "line " << line << " bucket " << i;
            counted += count;
            // Empty buckets carry no extremes, so only their count is checked.
            if (count > 0) {
                EXPECT_EQ(b.smallest.flow, low);
                EXPECT_EQ(b.largest.flow, high);
                EXPECT_EQ(b.first.seconds, first);
                EXPECT_EQ(b.last.seconds, last);
            }
        }
    }
    // The per-bucket counts must add up to the number of readings, so no reading is dropped or
    // counted in two buckets or lines.
    EXPECT_EQ(counted, readings.size());
}

std::vector<Reading> generated(unsigned seed, int count, bool shuffled) {
    std::mt19937 random(seed);
    std::vector<Reading> readings;
    std::int64_t t = 3'500'000'000; // in 2010
    double flow = 40;
    for (int i = 0; i < count; ++i) {
        // About one step in fifty jumps between 900 and 450000 seconds instead of the usual 900.
        t += (random() % 50 == 0) ? 900 * (1 + random() % 500) : 900; // the odd gap
        // A random walk in steps of -1.0 to +1.0 in tenths, floored at 0.1 so every flow stays
        // positive.
        flow = std::max(0.1, flow + static_cast<double>(static_cast<int>(random() % 21) - 10) / 10);
        readings.push_back({"01010000", t, flow});
    }
    if (shuffled) {
        // Shuffling with the same engine keeps each seed's order reproducible.
        std::shuffle(readings.begin(), readings.end(), random);
    }
    return readings;
}

TEST(HydrographSummaryTest, BucketsHoldTheTrueExtremesInOrderAndOutOfOrder) {
    for (const bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled ? "shuffled" : "in order");
        // 20000 readings at no less than 900 seconds apart span at least 18,000,000 seconds.
        const auto readings = generated(7, 20000, shuffled);
        const HydrographSummary summary = summarise(readings);
        expectTrueExtremes(summary, readings, {"01010000"});
        EXPECT_GT(summary.bucketSeconds(), 60); // the span outgrew the first width
    }
}

TEST(HydrographSummaryTest, OneReadingIsOnePointAndItsOwnExtremes) {
    const std::vector<Reading> one = {{"S", 3'500'000'000, 7.5}};
    const HydrographSummary summary = summarise(one);
    expectTrueExtremes(summary, one, {"S"});
    // A single reading yields one line holding one segment of exactly one point, and its text
    // extremes are both that flow.
    const HydrographLines lines = summary.lines("", false, {}, {});
    ASSERT_EQ(lines.lines.size(), 1u);
    ASSERT_EQ(lines.lines[0].segments.size(), 1u);
    EXPECT_EQ(lines.lines[0].segments[0].size(), 1u);
    EXPECT_EQ(lines.minimumText, "7.5");
    EXPECT_EQ(lines.maximumText, "7.5");
    EXPECT_TRUE(lines.allFlowsPositive);
}

TEST(HydrographSummaryTest, EachStationHasItsLineUpToTheBoundAndTheRestShareOne) {
    const int bound = HydrographSummary::kStationLines + HydrographSummary::kGreyLines;
    // One station count, then one that exceeds the named-line bound by six so the shared line is
    // needed.
    for (const int stations : {11, bound + 6}) {
        SCOPED_TRACE(stations);
        std::vector<Reading> readings;
        std::vector<std::string> lineStations;
        // Each station over its own stretch of time, the first ones coming back at the end,
        // as when a file lists several downloads one after the other.
        for (int pass = 0; pass < 2; ++pass) {
            for (int s = 0; s < (pass == 0 ? stations : 3); ++s) {
                const std::string station = std::string(1, 'S').append(std::to_string(s));
                if (pass == 0 && s < bound) {
                    lineStations.push_back(station);
                }
                for (int i = 0; i < 40; ++i) {
                    // In the first pass station s starts s days after the base; in the second the
                    // first three stations return 100 days later, each with 40 quarter-hour
                    // readings whose flow is s + i % 7.
                    readings.push_back({station, 3'500'000'000 + (pass * 100 + s) * 86400 + i * 900,
                                        static_cast<double>(s + i % 7)});
                }
            }
        }
        if (stations > bound) {
            // The shared line is expected last, after the named ones.
            lineStations.push_back(""); // the rest
        }
        const HydrographSummary summary = summarise(readings);
        expectTrueExtremes(summary, readings, lineStations);
        const HydrographLines lines = summary.lines("2_00060", false, {}, {});
        // Every station past kStationLines counts as grey, even those that still have a line of
        // their own.
        EXPECT_EQ(lines.greyStations, stations - HydrographSummary::kStationLines);
        ASSERT_EQ(lines.lines.size(), lineStations.size());
        EXPECT_EQ(lines.lines[9].station, "S9");
        EXPECT_EQ(lines.lines.back().station, stations > bound ? "" : lineStations.back());
        EXPECT_EQ(lines.title.substr(0, 8), "S0, S1, ");
        // The title names stations up to S7 and then gives the grey count followed by " others - "
        // and the parameter code.
        EXPECT_NE(
            lines.title.find(", S7, " + std::to_string(lines.greyStations) + " others - 2_00060, "),
            std::string::npos)
            << lines.title;
    }
}

TEST(HydrographSummaryTest, TheLineBreaksAtLongGapsOnlyAndAtMostSoOften) {
    // Two days of quarter hours, a hole of a day, two more days.
    std::vector<Reading> holed;
    for (int i = 0; i < 4 * 96; ++i) {
        // From reading 192 on, times shift by a day, so that one step is 87300 seconds instead of
        // 900.
        const std::int64_t t = 3'500'000'000 + i * 900 + (i >= 192 ? 86400 : 0);
        holed.push_back({"S", t, 1.0 + i % 5});
    }
    const HydrographLines lines = summarise(holed).lines("", false, {}, {});
    ASSERT_EQ(lines.lines[0].segments.size(), 2u);
    // The second segment begins exactly at the first reading after the hole.
    EXPECT_EQ(lines.lines[0].segments[1].front().seconds, holed[192].seconds);

    // An hour missing now and then over years: at most the bound, the longest first.
    std::vector<Reading> many;
    std::int64_t t = 3'500'000'000;
    for (int i = 0; i < 200000; ++i) {
        // Every 500th step skips between 30 and 429 quarter hours, giving 400 gaps of varying
        // length, more than the number of breaks allowed.
        t += (i % 500 == 499) ? 900 * (30 + (i / 500) % 400) : 900;
        many.push_back({"S", t, 1});
    }
    const HydrographLines bounded = summarise(many).lines("", false, {}, {});
    EXPECT_LE(bounded.lines[0].segments.size(),
              static_cast<std::size_t>(HydrographSummary::kMaxBreaks) + 1);
    // More than ten segments shows the longest gaps still break the line once the cap applies.
    EXPECT_GT(bounded.lines[0].segments.size(), 10u);
}

TEST(HydrographSummaryTest, TheLinesCarryTheSkipTheExtremesAndTheSpan) {
    const std::vector<Reading> readings = {
        {"S", 3'500'000'000, 5}, {"S", 3'500'000'900, -2}, {"S", 3'500'090'000, 9}};
    const HydrographLines lines =
        summarise(readings).lines("", true, at(3'500'000'900), at(3'500'090'000));
    EXPECT_TRUE(lines.hasSkip);
    // 3'500'090'000 minus 3'500'000'900 is 89'100 seconds.
    EXPECT_EQ(lines.skipEnd - lines.skipStart, 89'100);
    EXPECT_EQ(lines.minimum.flow, -2);
    EXPECT_EQ(lines.maximum.seconds, 3'500'090'000);
    // The single negative reading, -2, is enough to clear allFlowsPositive.
    EXPECT_FALSE(lines.allFlowsPositive);
    EXPECT_EQ(lines.firstSeconds, 3'500'000'000);
    EXPECT_EQ(lines.lastSeconds, 3'500'090'000);
    EXPECT_EQ(lines.skipStartText.size(), 16u);
}

} // namespace
} // namespace zur
