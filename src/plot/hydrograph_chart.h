#pragma once
// The hydrograph drawn with Qt Charts: the one picture that the window shows and the console
// program writes. Times on the axis are the readings' own clock times: the process keeps its
// clock on UTC (see useReadingClock), so no daylight-saving shift moves them.

#include "conversion/hydrograph.h"

#include <QByteArray>
#include <QSize>
#include <QString>

class QChart;

namespace zur {

/// Makes local time UTC for this process, so that date-time axes show the readings' times as
/// written. Call before any Qt object reads the time zone.
void useReadingClock();

/// A chart of the lines: one colour per station up to eight (more in one grey) with a legend
/// when there are several, the longest skip shaded and labelled with its times, the smallest
/// and largest flow marked with their values, a date-time axis labelled to suit the span and a
/// flow axis titled "Flow", linear or logarithmic (only when every flow is above 0).
QChart* buildHydrographChart(const HydrographLines& lines, bool logarithmic);

enum class PictureFormat { Png, Svg };

/// The picture's format by its file's extension (either case), or false when it has none of
/// ours.
bool pictureFormatOf(const QString& path, PictureFormat& format);

/// The chart drawn at `size` pixels into a PNG or SVG file's bytes; empty when drawing failed.
QByteArray renderHydrograph(const HydrographLines& lines, QSize size, PictureFormat format,
                            bool logarithmic);

} // namespace zur
