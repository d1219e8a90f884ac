// SPDX-License-Identifier: Apache-2.0
#pragma once
// The hydrograph laid out once, in plain C++, for every surface: the window's panel of either
// front, the console program's PNG and SVG. Times on the axis are the readings' own clock times,
// counted in seconds, so no time zone and no daylight-saving rule moves them.

#include "conversion/hydrograph.h"
#include "plot/axis_ticks.h"
#include "plot/surface.h"

#include <optional>
#include <vector>

namespace zur {

/// A span of time, in seconds since 30 Dec 1899.
struct TimeSpan {
    double first = 0;
    double last = 0;
};

/// What is asked of one picture.
struct PictureView {
    int width = 1200;
    int height = 500;
    bool logarithmic = false;     // honoured only when every flow is above 0
    std::optional<TimeSpan> zoom; // the span shown; the whole record when none
};

/// Where the picture put its plot and axes: what a front needs to turn the mouse into a span,
/// and what tests read.
struct PictureLayout {
    Rect plot;      // the lines' area, inside the axes
    TimeSpan shown; // the times at the plot's left and right edges
    std::vector<AxisTick> timeTicks;
    FlowScale flowScale;
    bool logarithmic = false;

    /// The time at a place across the picture (clamped to the plot's edges).
    double timeAt(double x) const;
    /// The span a drag across the picture from `fromX` to `toX` (either way round) zooms to;
    /// none for a drag of under 3 pixels (a click) or a span under a minute (finer than the
    /// time axis labels).
    std::optional<TimeSpan> dragSpan(double fromX, double toX) const;
};

/// The whole record's span as the picture shows it: an hour either side of a single reading.
TimeSpan wholeSpan(const HydrographLines& lines);

/// Draws the picture on `surface`, `view.width` x `view.height` pixels over a white ground: the
/// title; a legend when there are several stations or a skip (one colour per station up to
/// eight, each further one a thin grey line, one entry saying how many are grey); the longest
/// skip shaded over the plot's height and named with its times; the lines, broken where readings
/// are missing; the smallest and largest flow marked, their values labelled on top, inside the
/// plot; a time axis on round times that fit, worked out for the span shown; and a flow axis on
/// round ticks, linear (from 0 or above when no flow is below 0) or logarithmic (labelled at the
/// powers of ten and their 2 and 5 steps).
PictureLayout drawHydrograph(const HydrographLines& lines, const PictureView& view,
                             Surface& surface);

/// A legend entry's or a title's name for a station: its number, and its site's name shortened
/// in the middle to at most `most` bytes where it is longer (whole UTF-8 letters).
std::string stationLabel(const PlotLine& line, std::size_t most);

} // namespace zur
