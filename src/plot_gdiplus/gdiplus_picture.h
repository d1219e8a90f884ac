// SPDX-License-Identifier: Apache-2.0
#pragma once
// The picture as a PNG file's bytes, drawn through GDI+ on a bitmap.

#include "plot/hydrograph_drawing.h"

#include <string>

namespace zur {

/// The PNG file's bytes; empty when GDI+ could not draw it.
std::string gdiplusPngPicture(const HydrographLines& lines, const PictureView& view,
                              double textScale = 1);

} // namespace zur
