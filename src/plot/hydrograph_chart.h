#pragma once
// The hydrograph drawn with Qt Charts: the one picture that the window shows and the console
// program writes. Times on the axis are the readings' own clock times, counted in seconds on a
// plain value axis whose ticks are worked out here (see axis_ticks.h), so no time zone and no
// daylight-saving rule moves them.

#include "conversion/hydrograph.h"

#include <QByteArray>
#include <QSize>
#include <QString>

class QChart;

namespace zur {

/// Makes local time UTC for this process, so that no Qt object that reads the time zone shifts
/// a reading's time. Call before any does.
void useReadingClock();

/// A chart of the lines: one colour per station up to eight, each further one a thin grey line,
/// with a legend when there are several (one entry saying how many are grey); the longest skip
/// shaded over the plot's height and labelled with its times; the smallest and largest flow
/// marked, their values labelled over the lines inside the plot area; a time axis on round
/// times, worked out again after every zoom and resize; and a flow axis titled "Flow" on round
/// ticks, linear (from 0 or above when no flow is below 0) or logarithmic (only when every flow
/// is above 0, labelled at the powers of ten and their 2 and 5 steps).
QChart* buildHydrographChart(const HydrographLines& lines, bool logarithmic);

enum class PictureFormat { Png, Svg };

/// The picture's format by its file's extension (either case), or false when it has none of
/// ours.
bool pictureFormatOf(const QString& path, PictureFormat& format);

/// The chart drawn at `size` pixels into a PNG or SVG file's bytes; empty when drawing failed.
QByteArray renderHydrograph(const HydrographLines& lines, QSize size, PictureFormat format,
                            bool logarithmic);

} // namespace zur
