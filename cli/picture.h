#pragma once
// The console program's picture: drawn by the picture module, loaded only when asked for, so
// that a run without one starts as fast as ever.

#include "conversion/hydrograph.h"
#include "runtime/run_error.h"

#include <string>

namespace zur {

/// The bytes of `path`'s picture (PNG or SVG by its extension), `width` x `height` pixels.
Result<std::string> drawPicture(const HydrographLines& lines, const std::string& path, int width,
                                int height);

/// Whether `path` ends in a picture extension of ours (.png or .svg, either case).
bool isPicturePath(const std::string& path);

} // namespace zur
