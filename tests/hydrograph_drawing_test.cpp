// SPDX-License-Identifier: Apache-2.0
// The picture's drawing against a recording surface: its axes' ticks after zooms, every label
// inside the picture, the marked values on top, the grey stations, the skip's shading, the
// names in the title and legend; the lines' bytes across the module's boundary; and the SVG
// writer's file read back.

#include "plot/axis_ticks.h"
#include "plot/hydrograph_bytes.h"
#include "plot/hydrograph_drawing.h"
#include "plot/picture_text.h"
#include "plot/svg_surface.h"
#include "recording_surface.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>

namespace zur {
namespace {

using testing::DrawnCall;
using testing::RecordingSurface;
using Kind = DrawnCall::Kind;

constexpr std::int64_t k20May2011 = 40683LL * 86400;

DateTime at(std::int64_t t) {
    return DateTime{t / 86400, static_cast<std::int32_t>(t % 86400)};
}

// Three weeks of quarter hours at one or more stations, with a gap of four days, flows
// between 30 and 70, the largest at the end.
HydrographLines threeWeeks(int stations = 1) {
    HydrographSummary summary;
    for (int s = 0; s < stations; ++s) {
        const std::string station = "0101" + std::to_string(1000 + s);
        for (int i = 0; i < 21 * 96; ++i) {
            if (i > 40 && i < 40 + 4 * 96) {
                continue;
            }
            const double flow = 50 + 15 * std::sin(i / 60.0) + s + (i == 21 * 96 - 1 ? 6 : 0);
            summary.add(station, at(k20May2011 + i * 900), flow);
        }
    }
    return summary.lines("", true, at(k20May2011 + 40 * 900), at(k20May2011 + (40 + 384) * 900));
}

struct Drawn {
    RecordingSurface surface;
    PictureLayout layout;
    PictureView view;

    Drawn(const HydrographLines& lines, PictureView v) : view(v) {
        layout = drawHydrograph(lines, view, surface);
    }
    Rect picture() const {
        return {0, 0, static_cast<double>(view.width), static_cast<double>(view.height)};
    }
    double xOf(double seconds) const {
        return layout.plot.left + (seconds - layout.shown.first) /
                                      (layout.shown.last - layout.shown.first) * layout.plot.width;
    }
};

std::vector<std::string> labelsOf(const std::vector<AxisTick>& ticks) {
    std::vector<std::string> labels;
    for (const AxisTick& tick : ticks) {
        labels.push_back(tick.label);
    }
    return labels;
}

// The time axis shows the ticks of its own span, or of the span left once ticks at its edges
// whose labels would not fit are left out: at most a dozen, labelled as the pure function
// labels them, each drawn under its tick, and every label whole in the picture.
void expectTimeTicksOfTheSpan(const Drawn& d) {
    const TimeSpan span = d.layout.shown;
    const std::vector<std::string> shown = labelsOf(d.layout.timeTicks);
    ASSERT_GE(shown.size(), 2u);
    std::set<double> froms{span.first};
    std::set<double> tos{span.last};
    for (int most = 2; most <= 12; ++most) {
        for (const AxisTick& tick : timeTicks(span.first, span.last, most)) {
            froms.insert(tick.value + 1);
            tos.insert(tick.value - 1);
        }
    }
    bool matched = false;
    for (auto from = froms.begin(); from != froms.end() && !matched; ++from) {
        for (auto to = tos.begin(); to != tos.end() && !matched; ++to) {
            for (int most = 2; most <= 12 && !matched && *from <= *to; ++most) {
                matched = labelsOf(timeTicks(*from, *to, most)) == shown;
            }
        }
    }
    EXPECT_TRUE(matched) << shown.front() << " ... " << shown.back();
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size());
    for (const AxisTick& tick : d.layout.timeTicks) {
        const DrawnCall* label = d.surface.text(tick.label);
        ASSERT_NE(label, nullptr) << tick.label;
        EXPECT_NEAR(label->box.left + label->box.width / 2, d.xOf(tick.value), 0.01) << tick.label;
        EXPECT_GE(label->box.top, d.layout.plot.bottom()) << tick.label;
        EXPECT_TRUE(d.picture().contains(label->box)) << tick.label << " runs out of the picture";
    }
}

TEST(HydrographDrawingTest, TheTimeAxisFallsOnRoundTimesAfterEveryZoom) {
    const HydrographLines lines = threeWeeks();
    const Drawn whole(lines, PictureView{1000, 420, false, {}});
    expectTimeTicksOfTheSpan(whole);
    EXPECT_EQ(labelsOf(whole.layout.timeTicks).front(), "May 21, 2011");

    // Zoom into a day and a half, then into two hours: hours with their dates, then minutes.
    TimeSpan span = whole.layout.shown;
    for (const double part : {1.5 / 21, 2.0 / 36}) {
        SCOPED_TRACE(part);
        const double first = span.first + (span.last - span.first) * 0.6;
        span = TimeSpan{first, first + (span.last - span.first) * part};
        const Drawn zoomed(lines, PictureView{1000, 420, false, span});
        EXPECT_EQ(zoomed.layout.shown.first, span.first);
        expectTimeTicksOfTheSpan(zoomed);
        if (part < 0.1) {
            EXPECT_NE(labelsOf(zoomed.layout.timeTicks).front().find(':'), std::string::npos);
        }
    }
    EXPECT_LT(span.last - span.first, 3 * 3600);
    const Drawn reset(lines, PictureView{1000, 420, false, {}});
    EXPECT_EQ(labelsOf(reset.layout.timeTicks), labelsOf(whole.layout.timeTicks));
}

TEST(HydrographDrawingTest, TheFirstTimeLabelShownCarriesTheDateAndYearInASmallPicture) {
    // Two hours from 23:00: the first round tick lies on the axis's left edge, where its long
    // label would begin outside the picture.
    constexpr std::int64_t k2Feb2012At23 = 40941LL * 86400 + 23 * 3600;
    HydrographSummary summary;
    for (int i = 0; i <= 8; ++i) {
        summary.add("01010000", at(k2Feb2012At23 + i * 900), 40.0 + i);
    }
    const Drawn d(summary.lines("", false, DateTime{}, DateTime{}),
                  PictureView{600, 300, false, {}});
    expectTimeTicksOfTheSpan(d);
    EXPECT_NE(d.layout.timeTicks.front().label.find("2012"), std::string::npos)
        << d.layout.timeTicks.front().label;
}

TEST(HydrographDrawingTest,
     TheFlowAxisStartsAtZeroOrAboveOnRoundTicksAndIsLabelledWhenLogarithmic) {
    const HydrographLines lines = threeWeeks();
    for (const bool logarithmic : {false, true}) {
        SCOPED_TRACE(logarithmic ? "logarithmic" : "linear");
        const Drawn d(lines, PictureView{1000, 420, logarithmic, {}});
        const DrawnCall* title = d.surface.text("Flow");
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->upright);
        EXPECT_LT(title->box.right(), d.layout.plot.left);
        const std::vector<std::string> labels = labelsOf(d.layout.flowScale.ticks);
        if (logarithmic) {
            EXPECT_EQ(labels, (std::vector<std::string>{"20", "50", "100"}));
            EXPECT_DOUBLE_EQ(d.layout.flowScale.low, 20);
        } else {
            // One tick more over the largest flow leaves room for its label.
            EXPECT_EQ(labels, (std::vector<std::string>{"35", "40", "45", "50", "55", "60", "65",
                                                        "70", "75"}));
            EXPECT_EQ(d.layout.flowScale.low, 35);
        }
        // Each label beside its tick, the highest at the plot's top, the lowest at its foot.
        for (const AxisTick& tick : d.layout.flowScale.ticks) {
            const DrawnCall* label = d.surface.text(tick.label);
            ASSERT_NE(label, nullptr) << tick.label;
            EXPECT_LE(label->box.right(), d.layout.plot.left);
            EXPECT_TRUE(d.picture().contains(label->box)) << tick.label;
        }
        EXPECT_NEAR(d.surface.text(labels.back())->points[0].y, d.layout.plot.top, 0.01);
        EXPECT_NEAR(d.surface.text(labels.front())->points[0].y, d.layout.plot.bottom(), 0.01);
    }
}

// The skip's shading: over the plot's whole height, between the skip's times, clipped to the
// plot, behind every line; after a zoom that cuts it, it ends at the plot's edge.
TEST(HydrographDrawingTest, TheSkipIsShadedOverThePlotsHeightBehindTheLinesAndClipped) {
    const HydrographLines lines = threeWeeks();
    ASSERT_TRUE(lines.hasSkip);
    const TimeSpan whole = wholeSpan(lines);
    const double skipMiddle = (lines.skipStart + lines.skipEnd) / 2.0;
    for (const auto& [what, zoom] :
         {std::pair<const char*, std::optional<TimeSpan>>{"whole", std::nullopt},
          {"cut at the left", TimeSpan{skipMiddle, whole.last}}}) {
        SCOPED_TRACE(what);
        const Drawn d(lines, PictureView{1000, 420, false, zoom});
        const DrawnCall* shading = nullptr;
        for (const DrawnCall* r : d.surface.of(Kind::Rectangle)) {
            if (r->colour.red == 255 && r->colour.green == 200 && r->colour.alpha < 255 &&
                r->clip) {
                shading = r;
            }
        }
        ASSERT_NE(shading, nullptr);
        const Rect& plot = d.layout.plot;
        EXPECT_EQ(shading->clip->left, plot.left);
        EXPECT_EQ(shading->clip->width, plot.width);
        EXPECT_EQ(shading->box.top, plot.top);
        EXPECT_EQ(shading->box.bottom(), plot.bottom());
        EXPECT_NEAR(shading->box.right(), d.xOf(static_cast<double>(lines.skipEnd)), 0.01);
        if (zoom) {
            EXPECT_LE(shading->box.left, plot.left);
            EXPECT_GE(shading->box.left, plot.left - 1);
        } else {
            EXPECT_NEAR(shading->box.left, d.xOf(static_cast<double>(lines.skipStart)), 0.01);
        }
        for (const DrawnCall* line : d.surface.of(Kind::Polyline)) {
            EXPECT_LT(d.surface.indexOf(shading), d.surface.indexOf(line));
        }
    }
}

TEST(HydrographDrawingTest, TheMarkedValuesAreReadableOnTopAndGoWithTheirMarksOnAZoom) {
    const HydrographLines lines = threeWeeks();
    const Drawn d(lines, PictureView{1000, 420, false, {}});
    const Rect& plot = d.layout.plot;
    std::size_t lastLine = 0;
    for (const DrawnCall* line : d.surface.of(Kind::Polyline)) {
        lastLine = std::max(lastLine, d.surface.indexOf(line));
    }
    for (const std::string& value : {lines.maximumText, lines.minimumText}) {
        SCOPED_TRACE(value);
        const DrawnCall* label = d.surface.text(value);
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->clip.has_value());
        EXPECT_EQ(label->clip->left, plot.left);
        EXPECT_EQ(label->clip->height, plot.height);
        EXPECT_TRUE(plot.contains(label->box));
        // On a background of its own, drawn over every line.
        const DrawnCall& box = d.surface.calls[d.surface.indexOf(label) - 1];
        ASSERT_EQ(box.kind, Kind::Rectangle);
        EXPECT_GT(box.colour.alpha, 200);
        EXPECT_TRUE(box.box.contains(label->box));
        EXPECT_TRUE(plot.contains(box.box));
        EXPECT_GT(d.surface.indexOf(&box), lastLine);
    }
    EXPECT_EQ(d.surface.of(Kind::Dot).size(), 2u);
    // The largest flow is the last reading: zoomed into the first days, its mark and label go.
    const TimeSpan whole = d.layout.shown;
    const Drawn zoomed(
        lines, PictureView{1000, 420, false,
                           TimeSpan{whole.first, whole.first + (whole.last - whole.first) * 0.2}});
    EXPECT_EQ(zoomed.surface.text(lines.maximumText), nullptr);
    for (const DrawnCall* dot : zoomed.surface.of(Kind::Dot)) {
        EXPECT_NE(dot->colour.red, 0xc0) << "the largest flow's mark";
    }
}

std::vector<std::string> legendOf(const Drawn& d) {
    // The legend's texts: those between the title and the plot.
    std::vector<std::string> legend;
    for (const DrawnCall* text : d.surface.of(Kind::Text)) {
        if (text->box.bottom() < d.layout.plot.top - 2 && text->font.pixels < 13) {
            legend.push_back(text->text);
        }
    }
    return legend;
}

TEST(HydrographDrawingTest, EachStationAfterTheEighthIsAThinGreyLineCountedInTheLegend) {
    const HydrographLines lines = threeWeeks(12);
    ASSERT_EQ(lines.lines.size(), 12u);
    const Drawn d(lines, PictureView{1200, 500, false, {}});
    const std::vector<std::string> legend = legendOf(d);
    ASSERT_EQ(legend.size(), 1u + 1u + 8u); // the skip, the grey ones, the eight in colour
    EXPECT_EQ(legend[0].rfind("Longest skip: ", 0), 0u);
    EXPECT_EQ(legend[1], "4 other stations in grey");
    EXPECT_EQ(legend[2], "01011000");
    int grey = 0;
    std::size_t lastGrey = 0;
    std::size_t firstColour = d.surface.calls.size();
    for (const DrawnCall* line : d.surface.of(Kind::Polyline)) {
        if (line->colour.red == 0x7f && line->colour.green == 0x7f) {
            ++grey;
            EXPECT_LT(line->width, 1);
            lastGrey = std::max(lastGrey, d.surface.indexOf(line));
        } else {
            firstColour = std::min(firstColour, d.surface.indexOf(line));
        }
    }
    EXPECT_EQ(grey, 4 * 2); // four stations, each broken once by the gap
    EXPECT_LT(lastGrey, firstColour) << "the stations in colour are drawn over the grey ones";
    // Every legend entry whole inside the picture, in rows that do not overlap.
    for (const std::string& entry : legend) {
        EXPECT_TRUE(d.picture().contains(d.surface.text(entry)->box)) << entry;
    }
}

// More stations than are counted one by one: the legend and the title say "at least".
TEST(HydrographDrawingTest, PastTheCountedStationsTheLegendAndTitleSayAtLeast) {
    HydrographSummary summary;
    const int stations = HydrographSummary::kStationLines + HydrographSummary::kGreyLines +
                         HydrographSummary::kCountedStations + 5;
    for (int s = 0; s < stations; ++s) {
        char station[16];
        std::snprintf(station, sizeof station, "S%d", s);
        summary.add(station, at(k20May2011 + s * 60), 1.0 + s % 7);
    }
    const HydrographLines lines = summary.lines("", false, {}, {});
    const int grey = lines.greyStations;
    const std::string count = std::to_string(grey);
    EXPECT_NE(lines.title.find(", at least " + count + " others, "), std::string::npos)
        << lines.title;
    const Drawn d(lines, PictureView{1200, 500, false, {}});
    const std::vector<std::string> legend = legendOf(d);
    ASSERT_GE(legend.size(), 1u);
    EXPECT_EQ(legend[0], "at least " + count + " other stations in grey");
}

// A download's comment lines may be UTF-8 or Latin-1, as a source may: either way a site's
// name reads as its letters, never as replacement marks.
TEST(HydrographDrawingTest, SiteNamesInUtf8OrLatin1ReadAsTheirLetters) {
    const char* const accented = "R\xc3\x8dO SE\xc3\x91OR AT PE\xc3\x91"
                                 "A"; // as UTF-8
    const struct {
        const char* what;
        std::string name;
        const char* shown; // UTF-8
    } cases[] = {
        {"UTF-8", accented, accented},
        {"Latin-1",
         "R\xcdO SE\xd1OR AT PE\xd1"
         "A",
         accented},
        {"ASCII", "RIO SENOR AT PENA", "RIO SENOR AT PENA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HydrographSummary summary;
        summary.nameStation("08000100", c.name);
        for (const char* station : {"08000100", "08000200"}) { // two, so the legend names them
            for (int i = 0; i < 8; ++i) {
                summary.add(station, at(k20May2011 + i * 900), 10.0 + i);
            }
        }
        const Drawn d(summary.lines("", false, DateTime{}, DateTime{}),
                      PictureView{1200, 500, false, {}});
        const std::string expected = c.shown;
        bool titled = false;
        for (const DrawnCall* text : d.surface.of(Kind::Text)) {
            titled = titled || text->text.rfind(expected + ",", 0) == 0;
        }
        EXPECT_TRUE(titled);
        const std::vector<std::string> legend = legendOf(d);
        EXPECT_NE(std::find(legend.begin(), legend.end(), "08000100 " + expected), legend.end());
    }
}

// Sites whose names share a long beginning: each entry begins with the station's number and
// keeps the end of its name, so the entries stay told apart.
TEST(HydrographDrawingTest, LegendEntriesBeginWithTheStationAndShortenTheNameInItsMiddle) {
    HydrographSummary summary;
    const std::string shared = "LONG RIVER AT THE OLD MILL BRIDGE NEAR THE TOWN OF ";
    for (const char* end : {"EAST", "WEST"}) {
        const std::string station = std::string("0101") + (end[0] == 'E' ? "1000" : "2000");
        summary.nameStation(station, shared + end);
        for (int i = 0; i < 8; ++i) {
            summary.add(station, at(k20May2011 + i * 900), 10.0 + i);
        }
    }
    const Drawn d(summary.lines("", false, DateTime{}, DateTime{}),
                  PictureView{1200, 500, false, {}});
    const std::vector<std::string> legend = legendOf(d);
    ASSERT_EQ(legend.size(), 2u);
    for (const auto& [entry, station, end] :
         {std::tuple{legend[0], "01011000 ", "EAST"}, std::tuple{legend[1], "01012000 ", "WEST"}}) {
        EXPECT_EQ(entry.rfind(station, 0), 0u) << entry;
        EXPECT_NE(entry.find("LONG RIVER"), std::string::npos) << entry;
        EXPECT_NE(entry.find("\u2026"), std::string::npos) << entry;
        EXPECT_EQ(entry.substr(entry.size() - 4), end) << entry;
    }
}

// In a small picture the legend of many named stations keeps to a fifth of its height, its
// entries still beginning with each station's number; a large picture keeps the names.
TEST(HydrographDrawingTest, ALegendOfManyNamedStationsKeepsToAFifthOfASmallPicture) {
    HydrographLines lines = threeWeeks(8);
    for (PlotLine& line : lines.lines) {
        line.name = "LONG RIVER AT THE OLD MILL BRIDGE NEAR THE TOWN OF " + line.station;
    }
    for (const auto& [width, height, named] : {std::tuple{1200, 500, true}, {600, 220, false}}) {
        SCOPED_TRACE(height);
        const Drawn d(lines, PictureView{width, height, false, {}});
        const std::vector<std::string> legend = legendOf(d);
        ASSERT_EQ(legend.size(), 1u + 8u);
        double top = height;
        double bottom = 0;
        for (std::size_t i = 1; i < legend.size(); ++i) {
            const DrawnCall* entry = d.surface.text(legend[i]);
            top = std::min(top, entry->box.top);
            bottom = std::max(bottom, entry->box.bottom());
            EXPECT_EQ(entry->text.rfind(lines.lines[i - 1].station, 0), 0u) << entry->text;
            EXPECT_EQ(entry->text.find("LONG RIVER") != std::string::npos, named) << entry->text;
        }
        EXPECT_LE(bottom - top, height * 0.2 + 1);
        EXPECT_LT(bottom, d.layout.plot.top);
        EXPECT_GT(d.layout.plot.height, height * 0.4);
    }
}

TEST(HydrographDrawingTest, ANameIsShortenedInItsMiddleBetweenLetters) {
    const struct {
        const char* text;
        std::size_t most;
        const char* shortened;
    } cases[] = {
        {"SHORT NAME", 10, "SHORT NAME"},    // fits exactly
        {"ABCDEFGHIJKL", 9, "ABC\u2026JKL"}, // the mark's three bytes counted
        {"AB CD EF GH IJ", 9, "AB\u2026IJ"}, // no blank kept beside the mark
        {"\xc3\x91\xc3\x91\xc3\x91\xc3\x91XYZ", 8, "\xc3\x91\u2026YZ"}, // never inside a letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortenedInTheMiddle(c.text, c.most), c.shortened) << c.text;
    }
}

TEST(HydrographDrawingTest, ATitleTooWideForThePictureIsShortenedInItsMiddleToFit) {
    HydrographLines lines = threeWeeks();
    lines.title = std::string(300, 'N') + ", 5/20/2011 to 6/10/2011";
    const Drawn d(lines, PictureView{640, 300, false, {}});
    const DrawnCall* title = nullptr;
    for (const DrawnCall* text : d.surface.of(Kind::Text)) {
        if (text->text.find("NNN") != std::string::npos) {
            title = text;
        }
    }
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(d.picture().contains(title->box));
    EXPECT_NE(title->text.find("\u2026"), std::string::npos);
    EXPECT_EQ(title->text.substr(title->text.size() - 9), "6/10/2011");
}

// In the smallest picture the skip's entry, wider than the picture on its own, is shortened in
// its middle to fit, keeping its start and its end; a large picture shows it whole.
TEST(HydrographDrawingTest, ALegendEntryTooWideForThePictureIsShortenedInItsMiddleToFit) {
    HydrographLines lines = threeWeeks(2);
    lines.lines[0].name = "A RIVER";
    for (const auto& [width, whole] : {std::pair{1200, true}, {320, false}}) {
        SCOPED_TRACE(width);
        const Drawn d(lines, PictureView{width, 200, false, {}});
        const std::vector<std::string> legend = legendOf(d);
        ASSERT_EQ(legend.size(), 3u);
        EXPECT_EQ(legend[0].rfind("Longest skip: ", 0), 0u) << legend[0];
        EXPECT_EQ(legend[0].find("\u2026") == std::string::npos, whole) << legend[0];
        EXPECT_EQ(legend[0].substr(legend[0].size() - 5), lines.skipEndText.substr(11, 5));
        EXPECT_EQ(legend[2], "01011001");
        for (const std::string& entry : legend) {
            EXPECT_TRUE(d.picture().contains(d.surface.text(entry)->box)) << entry;
        }
        for (const DrawnCall* rectangle : d.surface.of(Kind::Rectangle)) {
            if (rectangle->box.width == 10) { // a legend entry's colour square
                EXPECT_TRUE(d.picture().contains(rectangle->box));
            }
        }
    }
}

// Across the module's boundary: every field of the summary's own types there and back, and
// bytes of no such lines refused.
TEST(HydrographBytesTest, EveryFieldCrossesAndBytesOfAnotherKindAreRefused) {
    HydrographSummary summary;
    summary.nameStation("01011000", "FIRST");
    summary.describeFlow("Discharge");
    HydrographLines lines = threeWeeks(10);
    lines.flowTitle = "Discharge";
    lines.lines[0].name = "FIRST";
    lines.allFlowsPositive = false;
    const std::string bytes = linesToBytes(lines);
    const std::optional<HydrographLines> back = linesFromBytes(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(linesToBytes(*back), bytes);
    EXPECT_EQ(back->title, lines.title);
    EXPECT_EQ(back->lines[0].name, "FIRST");
    EXPECT_EQ(back->lines[9].segments.size(), lines.lines[9].segments.size());
    EXPECT_EQ(back->maximum.seconds, lines.maximum.seconds);
    EXPECT_EQ(back->skipEndText, lines.skipEndText);
    EXPECT_EQ(back->greyStations, 2);
    EXPECT_FALSE(back->allFlowsPositive);
    for (const std::string& other : {bytes.substr(0, bytes.size() - 1), bytes + "x",
                                     std::string("ZURPLOT\x02") + bytes.substr(8), std::string()}) {
        EXPECT_FALSE(linesFromBytes(other).has_value()) << other.size();
    }
}

// The SVG writer's file, read back: its size, its texts escaped, and the skip's shading inside
// the plot under a clip of the plot.
TEST(SvgSurfaceTest, TheFileHoldsTheTextsTheShadingAndTheClip) {
    HydrographLines lines = threeWeeks(2);
    lines.lines[0].name = "A & B <RIVER>";
    SvgSurface svg(720, 330);
    const PictureLayout layout = drawHydrograph(lines, PictureView{720, 330, false, {}}, svg);
    const std::string file = svg.finish();
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_NE(file.find("width=\"720\" height=\"330\""), std::string::npos);
    EXPECT_EQ(file.substr(file.size() - 7), "</svg>\n");
    EXPECT_NE(file.find(">01011000 A &amp; B &lt;RIVER&gt;</text>"), std::string::npos);
    EXPECT_NE(file.find(">Flow</text>"), std::string::npos);
    EXPECT_NE(file.find(">" + layout.timeTicks.front().label + "</text>"), std::string::npos);
    EXPECT_NE(file.find(" font-weight=\"bold\""), std::string::npos);

    std::smatch clip;
    ASSERT_TRUE(std::regex_search(
        file, clip,
        std::regex(
            R"re(<defs><clipPath id="(\w+)"><rect x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)" height="([-0-9.]+)"/></clipPath>)re")));
    EXPECT_NEAR(std::stod(clip[2]), layout.plot.left, 0.01);
    EXPECT_NEAR(std::stod(clip[5]), layout.plot.height, 0.01);
    std::smatch shading;
    ASSERT_TRUE(std::regex_search(
        file, shading,
        std::regex(
            R"re(<rect x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)" height="([-0-9.]+)" fill="#ffc800")re")));
    const double left = std::stod(shading[1]);
    const double top = std::stod(shading[2]);
    EXPECT_GE(left, layout.plot.left - 1);
    EXPECT_NEAR(top, layout.plot.top, 0.01);
    EXPECT_NEAR(top + std::stod(shading[4]), layout.plot.bottom(), 0.02);
    EXPECT_LE(left + std::stod(shading[3]), layout.plot.right() + 1);
    // Inside the clip's group.
    EXPECT_GT(static_cast<std::size_t>(shading.position(0)),
              file.find("<g clip-path=\"url(#" + clip[1].str() + ")\">"));
}

TEST(SvgSurfaceTest, TextWidthsAreTheFontsAndBoldIsWider) {
    SvgSurface svg(100, 100);
    const Font regular{12, false};
    EXPECT_NEAR(svg.textWidth("0", regular), 0.636 * 12, 1e-9);
    EXPECT_NEAR(svg.textWidth("Flow", regular), (0.575 + 0.278 + 0.612 + 0.818) * 12, 1e-9);
    EXPECT_GT(svg.textWidth("Flow", Font{12, true}), svg.textWidth("Flow", regular));
    // A letter past ASCII counts once, whatever its bytes.
    EXPECT_NEAR(svg.textWidth("\xc3\x91", regular), svg.textWidth("\xe2\x80\xa6", regular), 1e-9);
}

} // namespace
} // namespace zur
