/* The picture module that the console program loads only when a picture is asked for, and the
   one header of its boundary: both sides compile the plain C types below, and C++ callers the
   two conversions at its end, so nothing of the picture is copied by hand on either side.

   The boundary is plain C: the console program carries its own C++ runtime, the module Qt's,
   and nothing of either crosses. Every pointer stays the caller's; the module copies what it
   needs. A picture begins with its version and size, and the module says its own version, so
   that a module of another build is refused rather than read wrongly. */
#ifndef ZUR_PLOT_MODULE_H
#define ZUR_PLOT_MODULE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever any type or entry point below changes. */
#define ZUR_PLOT_VERSION 5u

/* How the module marks its entry points as seen from outside it: every other symbol of it stays
   hidden. */
#if defined(_WIN32)
#define ZUR_PLOT_ENTRY __declspec(dllexport)
#elif defined(__GNUC__)
#define ZUR_PLOT_ENTRY __attribute__((visibility("default")))
#else
#define ZUR_PLOT_ENTRY
#endif

struct zur_plot_point {
    long long seconds; /* since 30 Dec 1899 */
    double flow;
};

struct zur_plot_segment {
    const struct zur_plot_point* points;
    size_t count;
};

struct zur_plot_line {
    const char* station; /* "" for the line that gathers the stations beyond the bound */
    const struct zur_plot_segment* segments;
    size_t count;
    const char* name; /* the site's name, "" where unknown */
};

struct zur_plot_picture {
    unsigned int version; /* ZUR_PLOT_VERSION of the caller */
    size_t size;          /* sizeof(struct zur_plot_picture) of the caller */
    const struct zur_plot_line* lines;
    size_t line_count;
    const char* title;
    long long first_seconds;
    long long last_seconds;
    int has_skip;
    long long skip_start;
    long long skip_end;
    const char* skip_start_text;
    const char* skip_end_text;
    struct zur_plot_point minimum;
    struct zur_plot_point maximum;
    const char* minimum_text;
    const char* maximum_text;
    int all_flows_positive;
    int grey_stations;      /* the stations after the eighth, drawn in grey */
    const char* flow_title; /* the flow axis's title */
};

enum { ZUR_PLOT_PNG = 0, ZUR_PLOT_SVG = 1 };

/* The module's ZUR_PLOT_VERSION. */
typedef unsigned int (*zur_plot_version_fn)(void);

/* Draws the picture, width x height pixels, as a PNG or SVG file's bytes. Returns a buffer that
   the caller gives back to zur_plot_free, its size in *size; or NULL with a message in `error`
   (a picture of another version or size is refused so). Needs no display and connects to
   none. */
typedef unsigned char* (*zur_plot_render_fn)(const struct zur_plot_picture* picture, int width,
                                             int height, int format, size_t* size, char* error,
                                             size_t error_size);

/* Frees a buffer that render returned. The module frees what it allocates: on Windows the
   program and the module may each have a C runtime of their own, and neither may free from the
   other's heap. */
typedef void (*zur_plot_free_fn)(unsigned char* bytes);

/* Makes ready what every picture needs whatever its record (the application on the offscreen
   platform, the fonts), so that a caller may overlap it with its own work. Optional: render does
   it when it was not done. The thread that calls it must be the one that renders. */
typedef void (*zur_plot_prepare_fn)(void);
#define ZUR_PLOT_VERSION_SYMBOL "zur_plot_version"
#define ZUR_PLOT_PREPARE_SYMBOL "zur_plot_prepare"
#define ZUR_PLOT_RENDER_SYMBOL "zur_plot_render"
#define ZUR_PLOT_FREE_SYMBOL "zur_plot_free"

#ifdef __cplusplus
}

#include "conversion/hydrograph.h"

#include <vector>

namespace zur {

/// The lines as the boundary's plain C, pointing into `lines`, which must outlive it.
class PlotPicture {
public:
    explicit PlotPicture(const HydrographLines& lines) : segments_(lines.lines.size()) {
        for (std::size_t i = 0; i < lines.lines.size(); ++i) {
            for (const auto& segment : lines.lines[i].segments) {
                std::vector<zur_plot_point>& copy = points_.emplace_back();
                copy.reserve(segment.size());
                for (const PlotPoint& p : segment) {
                    copy.push_back({p.seconds, p.flow});
                }
                segments_[i].push_back({copy.data(), copy.size()});
            }
        }
        for (std::size_t i = 0; i < lines.lines.size(); ++i) {
            lines_.push_back({lines.lines[i].station.c_str(), segments_[i].data(),
                              segments_[i].size(), lines.lines[i].name.c_str()});
        }
        picture_ = {ZUR_PLOT_VERSION,
                    sizeof(zur_plot_picture),
                    lines_.data(),
                    lines_.size(),
                    lines.title.c_str(),
                    lines.firstSeconds,
                    lines.lastSeconds,
                    lines.hasSkip ? 1 : 0,
                    lines.skipStart,
                    lines.skipEnd,
                    lines.skipStartText.c_str(),
                    lines.skipEndText.c_str(),
                    {lines.minimum.seconds, lines.minimum.flow},
                    {lines.maximum.seconds, lines.maximum.flow},
                    lines.minimumText.c_str(),
                    lines.maximumText.c_str(),
                    lines.allFlowsPositive ? 1 : 0,
                    lines.greyStations,
                    lines.flowTitle.c_str()};
    }
    PlotPicture(const PlotPicture&) = delete;
    PlotPicture& operator=(const PlotPicture&) = delete;

    const zur_plot_picture& picture() const { return picture_; }

private:
    // A vector of vectors: the points of a segment stay where they are as more are added.
    std::vector<std::vector<zur_plot_point>> points_;
    std::vector<std::vector<zur_plot_segment>> segments_;
    std::vector<zur_plot_line> lines_;
    zur_plot_picture picture_{};
};

/// The lines back from the boundary, every text and point copied.
inline HydrographLines linesOf(const zur_plot_picture& picture) {
    HydrographLines lines;
    for (size_t i = 0; i < picture.line_count; ++i) {
        const zur_plot_line& in = picture.lines[i];
        PlotLine& line = lines.lines.emplace_back();
        line.station = in.station;
        line.name = in.name;
        for (size_t s = 0; s < in.count; ++s) {
            std::vector<PlotPoint>& segment = line.segments.emplace_back();
            for (size_t p = 0; p < in.segments[s].count; ++p) {
                segment.push_back(
                    {in.segments[s].points[p].seconds, in.segments[s].points[p].flow});
            }
        }
    }
    lines.title = picture.title;
    lines.firstSeconds = picture.first_seconds;
    lines.lastSeconds = picture.last_seconds;
    lines.hasSkip = picture.has_skip != 0;
    lines.skipStart = picture.skip_start;
    lines.skipEnd = picture.skip_end;
    lines.skipStartText = picture.skip_start_text;
    lines.skipEndText = picture.skip_end_text;
    lines.minimum = {picture.minimum.seconds, picture.minimum.flow};
    lines.maximum = {picture.maximum.seconds, picture.maximum.flow};
    lines.minimumText = picture.minimum_text;
    lines.maximumText = picture.maximum_text;
    lines.allFlowsPositive = picture.all_flows_positive != 0;
    lines.greyStations = picture.grey_stations;
    lines.flowTitle = picture.flow_title;
    return lines;
}

} // namespace zur
#endif

#endif
