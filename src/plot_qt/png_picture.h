// SPDX-License-Identifier: Apache-2.0
#pragma once
// The picture as a PNG file's bytes, drawn through QPainter on a QImage. Needs a QGuiApplication
// (the offscreen platform will do) for its fonts.

#include "plot/hydrograph_drawing.h"

#include <string>

namespace zur {

/// The PNG file's bytes; empty when it could not be encoded.
std::string pngPicture(const HydrographLines& lines, const PictureView& view);

} // namespace zur
