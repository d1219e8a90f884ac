// SPDX-License-Identifier: Apache-2.0
// A picture module of an older build: it says another version and draws nothing. The console
// program must refuse it rather than hand it a picture it would read wrongly.

#include "plot/plot_module.h"

#include <cstdlib>

extern "C" ZUR_PLOT_ENTRY unsigned int zur_plot_version() {
    return ZUR_PLOT_VERSION - 1;
}

extern "C" ZUR_PLOT_ENTRY unsigned char* zur_plot_render(const unsigned char*, size_t, int, int,
                                                         size_t*, char*, size_t) {
    std::abort(); // never to be called
}
