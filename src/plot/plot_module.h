/* SPDX-License-Identifier: Apache-2.0 */
/* The picture module that the console program loads only when a PNG picture is asked for (an SVG
   picture needs no module), and the one header of its boundary.

   The boundary is plain C: the console program carries its own C++ runtime, the module Qt's,
   and nothing of either crosses. The picture's lines cross as bytes that both sides make and
   read with plot/hydrograph_bytes.h, from the summary's own types, so no field is copied by hand
   on either side. Every pointer stays the caller's. The module says its own version, so that a
   module of another build is refused rather than read wrongly. */
#ifndef ZUR_PLOT_MODULE_H
#define ZUR_PLOT_MODULE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever an entry point below or the form of the lines' bytes changes. */
#define ZUR_PLOT_VERSION 6u

/* How the module marks its entry points as seen from outside it: every other symbol of it stays
   hidden. */
#if defined(_WIN32)
#define ZUR_PLOT_ENTRY __declspec(dllexport)
#elif defined(__GNUC__)
#define ZUR_PLOT_ENTRY __attribute__((visibility("default")))
#else
#define ZUR_PLOT_ENTRY
#endif

/* The module's ZUR_PLOT_VERSION. */
typedef unsigned int (*zur_plot_version_fn)(void);

/* Draws the picture of `lines` (size bytes made by linesToBytes), width x height pixels, as a
   PNG file's bytes. Returns a buffer that the caller gives back to zur_plot_free, its size in
   *size; or NULL with a message in `error` (lines it cannot read are refused so). Needs no
   display and connects to none. */
typedef unsigned char* (*zur_plot_render_fn)(const unsigned char* lines, size_t lines_size,
                                             int width, int height, size_t* size, char* error,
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
#endif

#endif
