// SPDX-License-Identifier: Apache-2.0
#include "plot/hydrograph_drawing.h"

#include "plot/picture_text.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace zur {

namespace {

constexpr Colour kStationColours[] = {{0x1f, 0x77, 0xb4}, {0xd6, 0x27, 0x28}, {0x2c, 0xa0, 0x2c},
                                      {0x94, 0x67, 0xbd}, {0xff, 0x7f, 0x0e}, {0x8c, 0x56, 0x4b},
                                      {0xe3, 0x77, 0xc2}, {0x17, 0xbe, 0xcf}};
constexpr Colour kGrey{0x7f, 0x7f, 0x7f, 170};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kInk{0x40, 0x40, 0x40};      // the axes' labels and titles
constexpr Colour kAxisLine{0x8c, 0x8c, 0x8c}; // the axes themselves
constexpr Colour kGridLine{0xe0, 0xe0, 0xe0};
constexpr Colour kSkipFill{255, 200, 0, 70};
constexpr Colour kSkipBorder{230, 160, 0, 160};
constexpr Colour kLargestColour{0xc0, 0x00, 0x00};
constexpr Colour kSmallestColour{0x00, 0x60, 0xc0};
constexpr Colour kNone{0, 0, 0, 0};

constexpr Font kTitleFont{13, false};
constexpr Font kLabelFont{12, false};
constexpr Font kAxisTitleFont{12, true};

constexpr double kMargin = 10;          // pixels round the picture's contents
constexpr double kGap = 10;             // between the title, the legend and the plot
constexpr double kTickLength = 4;       // pixels a tick reaches out of the plot
constexpr double kLabelGap = 14;        // pixels at least between neighbouring time labels
constexpr double kFlowTickSpacing = 32; // pixels at least between flow ticks
constexpr double kLabelFromMark = 7;    // pixels between a marked value and its label
constexpr double kSwatch = 10;          // a legend entry's colour square
constexpr double kLegendSpacing = 18;   // between legend entries
constexpr int kMostTimeTicks = 12;
// Bytes of a site's name in a legend entry, the longest first: shorter where the legend would
// take more than a fifth of the picture's height, down to the station's number alone.
constexpr std::size_t kLegendNames[] = {34, 20, 10, 0};
constexpr double kLegendShare = 0.2;

double flowPlace(double flow, bool logarithmic) {
    return logarithmic ? std::log10(flow) : flow;
}

// The most ticks that keep their labels apart, each label whole inside the room beside the plot:
// a tick so near an edge that its label would not fit is left out and the ticks are worked out
// again for the span without it, so that the first label shown still carries its date and year.
std::vector<AxisTick> ticksInsideEdges(double first, double last, int most, double perSecond,
                                       double leftRoom, double rightRoom, Surface& surface) {
    const auto halfWidth = [&surface](const AxisTick& tick) {
        return surface.textWidth(tick.label, kLabelFont) / 2;
    };
    std::vector<AxisTick> ticks = timeTicks(first, last, most);
    double from = first;
    double to = last;
    for (int round = 0; round < 8 && !ticks.empty(); ++round) {
        const bool frontOut =
            (ticks.front().value - first) * perSecond + leftRoom < halfWidth(ticks.front());
        const bool backOut =
            (last - ticks.back().value) * perSecond + rightRoom < halfWidth(ticks.back());
        if (!frontOut && !backOut) {
            break;
        }
        from = frontOut ? ticks.front().value + 1 : from;
        to = backOut ? ticks.back().value - 1 : to;
        std::vector<AxisTick> inside = timeTicks(from, to, most);
        if (inside.empty()) {
            break; // a label cut at the edge is better than an axis without a tick
        }
        ticks = std::move(inside);
    }
    return ticks;
}

std::vector<AxisTick> fittingTimeTicks(const TimeSpan& span, double pixels, double leftRoom,
                                       double rightRoom, Surface& surface) {
    const double perSecond = pixels / std::max(span.last - span.first, 1.0);
    std::vector<AxisTick> ticks;
    for (int most = kMostTimeTicks; most >= 2; --most) {
        ticks =
            ticksInsideEdges(span.first, span.last, most, perSecond, leftRoom, rightRoom, surface);
        bool apart = true;
        for (std::size_t i = 1; i < ticks.size() && apart; ++i) {
            const double needed = (surface.textWidth(ticks[i - 1].label, kLabelFont) +
                                   surface.textWidth(ticks[i].label, kLabelFont)) /
                                      2 +
                                  kLabelGap;
            apart = (ticks[i].value - ticks[i - 1].value) * perSecond >= needed;
        }
        if (apart) {
            break;
        }
    }
    return ticks;
}

// `text` whole where it fits in `width`, else shortened in its middle until it does.
std::string fitted(const std::string& text, const Font& font, double width, Surface& surface) {
    if (surface.textWidth(text, font) <= width) {
        return text;
    }
    std::size_t low = 0; // the most bytes known to fit, and the fewest known not to
    std::size_t high = text.size();
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (surface.textWidth(shortenedInTheMiddle(text, middle), font) <= width ? low : high) =
            middle;
    }
    return shortenedInTheMiddle(text, low);
}

struct LegendEntry {
    std::string label; // UTF-8
    Colour colour;
    bool area; // the skip's square, else a line's
};

// The legend's entries in rows no wider than `width`, centred; the height they take. An entry
// wider than a row on its own (the skip's times in a small picture) is shortened in its middle
// to fit, as the title is, rather than running out of the picture on both sides.
struct LegendRows {
    std::vector<std::string> labels; // each entry's, as drawn
    std::vector<std::vector<std::size_t>> rows;
    std::vector<double> widths;
    double height = 0;
};

double entryWidth(const std::string& label, Surface& surface) {
    return kSwatch + 4 + surface.textWidth(label, kLabelFont);
}

LegendRows legendRows(const std::vector<LegendEntry>& entries, double width, Surface& surface) {
    LegendRows out;
    double used = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out.labels.push_back(fitted(entries[i].label, kLabelFont, width - kSwatch - 4, surface));
        const double w = entryWidth(out.labels.back(), surface);
        if (out.rows.empty() || (used + kLegendSpacing + w > width && !out.rows.back().empty())) {
            out.rows.emplace_back();
            out.widths.push_back(0);
            used = -kLegendSpacing;
        }
        used += kLegendSpacing + w;
        out.rows.back().push_back(i);
        out.widths.back() = used;
    }
    out.height = static_cast<double>(out.rows.size()) *
                 std::max(surface.lineHeight(kLabelFont), kSwatch) * 1.25;
    return out;
}

bool isGrey(const HydrographLines& lines, std::size_t i) {
    return i >= std::size(kStationColours) || lines.lines[i].station.empty();
}

std::string greyName(int grey) {
    if (grey >= HydrographSummary::kGreyLines + HydrographSummary::kCountedStations) {
        return "at least " + std::to_string(grey) + " other stations in grey";
    }
    return std::to_string(grey) +
           (grey == 1 ? " other station in grey" : " other stations in grey");
}

// The skip first, then the grey stations' one entry, then each station in colour; station
// entries only where there are several.
std::vector<LegendEntry> legendOf(const HydrographLines& lines, std::size_t nameBytes) {
    std::vector<LegendEntry> entries;
    if (lines.hasSkip) {
        entries.push_back({"Longest skip: " + pictureText(lines.skipStartText) + " to " +
                               pictureText(lines.skipEndText),
                           kSkipFill, true});
    }
    if (lines.lines.size() > 1) {
        for (std::size_t i = 0; i < lines.lines.size(); ++i) {
            if (isGrey(lines, i)) {
                entries.push_back({greyName(lines.greyStations), kGrey, false});
                break;
            }
        }
        for (std::size_t i = 0; i < lines.lines.size(); ++i) {
            if (!isGrey(lines, i)) {
                entries.push_back({nameBytes == 0 ? pictureText(lines.lines[i].station)
                                                  : stationLabel(lines.lines[i], nameBytes),
                                   kStationColours[i], false});
            }
        }
    }
    return entries;
}

// The flow axis for a plot `height` pixels high, reaching a tick further where the largest
// flow's label would not fit over it.
FlowScale flowScaleFor(const HydrographLines& lines, bool logarithmic, double height,
                       double labelRoom) {
    const int most = std::clamp(static_cast<int>(height / kFlowTickSpacing) + 1, 3, 11);
    const double smallest = lines.minimum.flow;
    const auto scaleTo = [&](double largest) {
        return logarithmic ? logarithmicFlowScale(smallest, largest, most)
                           : linearFlowScale(smallest, largest, most);
    };
    FlowScale scale = scaleTo(lines.maximum.flow);
    const double top = flowPlace(lines.maximum.flow, logarithmic);
    const double perPixel =
        (flowPlace(scale.high, logarithmic) - flowPlace(scale.low, logarithmic)) / height;
    const double roomTop = top + labelRoom * perPixel;
    if (std::isfinite(roomTop) && flowPlace(scale.high, logarithmic) < roomTop) {
        scale = scaleTo(logarithmic ? std::pow(10.0, roomTop) : roomTop);
    }
    return scale;
}

// Places on the plot for times and flows.
struct Mapping {
    Rect plot;
    TimeSpan span;
    double low = 0; // the flow axis's ends, as places
    double high = 1;
    bool logarithmic = false;

    double x(double seconds) const {
        return plot.left + (seconds - span.first) / (span.last - span.first) * plot.width;
    }
    double y(double flow) const {
        return plot.bottom() - (flowPlace(flow, logarithmic) - low) / (high - low) * plot.height;
    }
};

void drawLine(const PlotLine& line, const Mapping& map, const Stroke& stroke, Surface& surface,
              std::vector<Point>& points) {
    for (const std::vector<PlotPoint>& segment : line.segments) {
        // Only what is shown, with one point beyond each edge so the line runs to it.
        const auto begin = std::lower_bound(segment.begin(), segment.end(), map.span.first,
                                            [](const PlotPoint& p, double seconds) {
                                                return static_cast<double>(p.seconds) < seconds;
                                            });
        const auto end = std::upper_bound(segment.begin(), segment.end(), map.span.last,
                                          [](double seconds, const PlotPoint& p) {
                                              return seconds < static_cast<double>(p.seconds);
                                          });
        const auto from = begin == segment.begin() ? begin : std::prev(begin);
        const auto to = end == segment.end() ? end : std::next(end);
        points.clear();
        // Where several points fall in one column of pixels, only their smallest and largest
        // flow are drawn, in their order: what a column shows is the same, and a long record
        // is drawn in a few thousand strokes, not one per bucket's point.
        for (auto p = from; p < to;) {
            const double column = std::floor(map.x(static_cast<double>(p->seconds)));
            auto next = p + 1;
            auto low = p;
            auto high = p;
            while (next < to && std::floor(map.x(static_cast<double>(next->seconds))) == column) {
                low = next->flow < low->flow ? next : low;
                high = next->flow > high->flow ? next : high;
                ++next;
            }
            if (next - p <= 2) {
                for (auto q = p; q < next; ++q) {
                    points.push_back({map.x(static_cast<double>(q->seconds)), map.y(q->flow)});
                }
            } else {
                for (const auto q : {std::min(low, high), std::max(low, high)}) {
                    points.push_back({map.x(static_cast<double>(q->seconds)), map.y(q->flow)});
                }
            }
            p = next;
        }
        surface.polyline(points, stroke);
    }
}

// A marked flow's value in a box of its own over the lines, inside the plot: above its mark
// while there is room (below for the smallest), else on the other side.
void drawValueLabel(const std::string& value, Point at, Colour colour, bool above, const Rect& plot,
                    Surface& surface) {
    constexpr double kPadX = 3;
    constexpr double kPadY = 1;
    const double width = surface.textWidth(value, kLabelFont) + 2 * kPadX;
    const double height = surface.lineHeight(kLabelFont) + 2 * kPadY;
    const double x = std::clamp(at.x - width / 2, plot.left + 1,
                                std::max(plot.left + 1, plot.right() - width - 1));
    const double over = at.y - kLabelFromMark - height;
    const double under = at.y + kLabelFromMark;
    const bool roomOver = over >= plot.top + 1;
    const bool roomUnder = under + height <= plot.bottom() - 1;
    const bool useOver = above ? roomOver || !roomUnder : !roomUnder && roomOver;
    const Rect box{x, useOver ? over : under, width, height};
    surface.rectangle(box, Colour{255, 255, 255, 225}, Stroke{colour, 0.8});
    surface.text({box.left + kPadX, box.top + kPadY}, value, kLabelFont, colour, {});
}

} // namespace

double PictureLayout::timeAt(double x) const {
    const double part = plot.width > 0 ? std::clamp((x - plot.left) / plot.width, 0.0, 1.0) : 0;
    return shown.first + part * (shown.last - shown.first);
}

std::optional<TimeSpan> PictureLayout::dragSpan(double fromX, double toX) const {
    constexpr double kShortestDrag = 3;  // pixels
    constexpr double kShortestZoom = 60; // seconds
    const double from = std::min(fromX, toX);
    const double to = std::max(fromX, toX);
    const double first = timeAt(from);
    const double last = timeAt(to);
    if (to - from < kShortestDrag || last - first < kShortestZoom) {
        return std::nullopt;
    }
    return TimeSpan{first, last};
}

TimeSpan wholeSpan(const HydrographLines& lines) {
    double first = static_cast<double>(lines.firstSeconds);
    double last = static_cast<double>(lines.lastSeconds);
    if (last <= first) {
        first -= 3600;
        last += 3600;
    }
    return {first, last};
}

std::string stationLabel(const PlotLine& line, std::size_t most) {
    const std::string station = pictureText(line.station);
    if (line.name.empty()) {
        return station;
    }
    return station + " " + shortenedInTheMiddle(pictureText(line.name), most);
}

PictureLayout drawHydrograph(const HydrographLines& lines, const PictureView& view,
                             Surface& surface) {
    const double width = view.width;
    const double height = view.height;
    PictureLayout layout;
    layout.logarithmic = view.logarithmic && lines.allFlowsPositive;
    const bool useLog = layout.logarithmic;
    const TimeSpan whole = wholeSpan(lines);
    layout.shown = view.zoom && view.zoom->last > view.zoom->first ? *view.zoom : whole;

    surface.rectangle({0, 0, width, height}, kWhite, Stroke{kNone, 0});

    // From the top: the title, the legend, the plot; under the plot the time labels.
    const double labelHeight = surface.lineHeight(kLabelFont);
    double top = kMargin;
    const std::string title =
        fitted(pictureText(lines.title), kTitleFont, width - 2 * kMargin, surface);
    surface.text({width / 2, top}, title, kTitleFont, Colour{0, 0, 0},
                 {Align::Middle, Align::Start});
    top += surface.lineHeight(kTitleFont) + kGap;
    std::vector<LegendEntry> entries;
    LegendRows legend;
    for (const std::size_t nameBytes : kLegendNames) {
        entries = legendOf(lines, nameBytes);
        legend = legendRows(entries, width - 2 * kMargin, surface);
        if (legend.rows.size() <= 1 || legend.height <= height * kLegendShare) {
            break;
        }
    }
    const double legendTop = top;
    if (!entries.empty()) {
        top += legend.height + kGap;
    }
    top += labelHeight / 2; // room for the top flow label
    const double bottom = height - kMargin - labelHeight - kTickLength - 2;

    // The flow axis from the plot's height, then its labels' width sets the plot's left.
    const double valueBoxHeight = labelHeight + 2;
    const double plotHeight = std::max(bottom - top, 10.0);
    layout.flowScale = flowScaleFor(lines, useLog, plotHeight, valueBoxHeight + kLabelFromMark + 2);
    double flowLabels = 0;
    for (const AxisTick& tick : layout.flowScale.ticks) {
        flowLabels = std::max(flowLabels, surface.textWidth(tick.label, kLabelFont));
    }
    const std::string flowTitle = pictureText(lines.flowTitle);
    const double titleRoom = surface.lineHeight(kAxisTitleFont);
    const double left = kMargin + titleRoom + 4 + flowLabels + kTickLength + 3;
    const double right = width - kMargin - 2;
    layout.plot = {left, top, std::max(right - left, 10.0), plotHeight};
    const Rect& plot = layout.plot;

    // Beside the plot a time label may reach as far as the picture's margins.
    layout.timeTicks = fittingTimeTicks(layout.shown, plot.width, plot.left - kMargin,
                                        width - kMargin - plot.right(), surface);

    Mapping map{plot, layout.shown, flowPlace(layout.flowScale.low, useLog),
                flowPlace(layout.flowScale.high, useLog), useLog};

    // The grid, the skip's shading behind the lines, the lines, the marks and their values.
    const Stroke grid{kGridLine, 1};
    for (const AxisTick& tick : layout.timeTicks) {
        const double x = map.x(tick.value);
        surface.line({x, plot.top}, {x, plot.bottom()}, grid);
    }
    for (const AxisTick& tick : layout.flowScale.ticks) {
        const double y = map.y(tick.value);
        surface.line({plot.left, y}, {plot.right(), y}, grid);
    }
    surface.clip(plot);
    if (lines.hasSkip) {
        const double from = std::max(map.x(static_cast<double>(lines.skipStart)), plot.left - 1);
        const double to = std::min(map.x(static_cast<double>(lines.skipEnd)), plot.right() + 1);
        if (to > from) {
            surface.rectangle({from, plot.top, to - from, plot.height}, kSkipFill,
                              Stroke{kSkipBorder, 1});
        }
    }
    std::vector<Point> points;
    for (const bool inGrey : {true, false}) { // the stations in colour over the grey ones
        for (std::size_t i = 0; i < lines.lines.size(); ++i) {
            if (isGrey(lines, i) == inGrey) {
                drawLine(lines.lines[i], map,
                         inGrey ? Stroke{kGrey, 0.8} : Stroke{kStationColours[i], 1}, surface,
                         points);
            }
        }
    }
    const bool oneValue =
        lines.minimum.seconds == lines.maximum.seconds && lines.minimum.flow == lines.maximum.flow;
    struct Mark {
        PlotPoint point;
        const std::string& text;
        Colour colour;
        bool above;
    };
    const Mark marks[] = {{lines.maximum, lines.maximumText, kLargestColour, true},
                          {lines.minimum, lines.minimumText, kSmallestColour, false}};
    const auto shown = [&](const PlotPoint& p) {
        const double s = static_cast<double>(p.seconds);
        return !lines.lines.empty() && s >= layout.shown.first && s <= layout.shown.last;
    };
    for (const Mark& mark : marks) {
        if (shown(mark.point)) {
            surface.dot({map.x(static_cast<double>(mark.point.seconds)), map.y(mark.point.flow)}, 8,
                        mark.colour, Stroke{kWhite, 1});
        }
    }
    for (const Mark& mark : marks) {
        if (shown(mark.point) && (mark.above || !oneValue)) {
            drawValueLabel(pictureText(mark.text),
                           {map.x(static_cast<double>(mark.point.seconds)), map.y(mark.point.flow)},
                           mark.colour, mark.above, plot, surface);
        }
    }
    surface.unclip();

    // The axes: their lines, ticks and labels, and the flow axis's title.
    const Stroke axis{kAxisLine, 1};
    surface.line({plot.left, plot.top}, {plot.left, plot.bottom()}, axis);
    surface.line({plot.left, plot.bottom()}, {plot.right(), plot.bottom()}, axis);
    for (const AxisTick& tick : layout.timeTicks) {
        const double x = map.x(tick.value);
        surface.line({x, plot.bottom()}, {x, plot.bottom() + kTickLength}, axis);
        surface.text({x, plot.bottom() + kTickLength + 2}, tick.label, kLabelFont, kInk,
                     {Align::Middle, Align::Start});
    }
    for (const AxisTick& tick : layout.flowScale.ticks) {
        const double y = map.y(tick.value);
        surface.line({plot.left - kTickLength, y}, {plot.left, y}, axis);
        surface.text({plot.left - kTickLength - 3, y}, tick.label, kLabelFont, kInk,
                     {Align::End, Align::Middle});
    }
    surface.text({kMargin, plot.top + plot.height / 2},
                 fitted(flowTitle, kAxisTitleFont, plot.height, surface), kAxisTitleFont, kInk,
                 {Align::Middle, Align::Start}, true);

    // The legend, each row centred.
    double rowTop = legendTop;
    const double rowHeight =
        legend.rows.empty() ? 0 : legend.height / static_cast<double>(legend.rows.size());
    for (std::size_t r = 0; r < legend.rows.size(); ++r) {
        double x = (width - legend.widths[r]) / 2;
        const double middle = rowTop + rowHeight / 2;
        for (const std::size_t i : legend.rows[r]) {
            const LegendEntry& entry = entries[i];
            const Rect swatch{x, middle - kSwatch / 2, kSwatch, kSwatch};
            if (entry.area) {
                surface.rectangle(swatch, entry.colour, Stroke{kSkipBorder, 1});
            } else {
                surface.rectangle(swatch, entry.colour, Stroke{kNone, 0});
            }
            surface.text({x + kSwatch + 4, middle}, legend.labels[i], kLabelFont, Colour{0, 0, 0},
                         {Align::Start, Align::Middle});
            x += entryWidth(legend.labels[i], surface) + kLegendSpacing;
        }
        rowTop += rowHeight;
    }
    return layout;
}

} // namespace zur
