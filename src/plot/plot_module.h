/* The picture module that the console program loads only when a picture is asked for. Its
   boundary is plain C: the console program carries its own C++ runtime, the module Qt's, and
   nothing of either crosses. Every pointer stays the caller's; the module copies what it needs. */
#ifndef ZUR_PLOT_MODULE_H
#define ZUR_PLOT_MODULE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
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
    const char* station; /* "" for the line of the stations after the eighth */
    const struct zur_plot_segment* segments;
    size_t count;
};

struct zur_plot_picture {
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
};

enum { ZUR_PLOT_PNG = 0, ZUR_PLOT_SVG = 1 };

/* Draws the picture, width x height pixels, as a PNG or SVG file's bytes. Returns a buffer from
   malloc() that the caller frees, its size in *size; or NULL with a message in `error`. Needs no
   display and connects to none. */
typedef unsigned char* (*zur_plot_render_fn)(const struct zur_plot_picture* picture, int width,
                                             int height, int format, size_t* size, char* error,
                                             size_t error_size);

#define ZUR_PLOT_RENDER_SYMBOL "zur_plot_render"

#ifdef __cplusplus
}
#endif

#endif
