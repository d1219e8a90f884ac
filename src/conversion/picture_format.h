// SPDX-License-Identifier: Apache-2.0
#pragma once
// The picture files this system writes, told by their names: one list for the console program
// and the window.

#include <optional>
#include <string_view>

namespace zur {

enum class PictureFormat { Png, Svg };

/// The format that `path`'s extension names (.png or .svg, either case), or none.
std::optional<PictureFormat> pictureFormatOf(std::string_view path);

} // namespace zur
