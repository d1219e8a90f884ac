// SPDX-License-Identifier: Apache-2.0
#pragma once
// A PNG file's bytes from rows of pixels, written here with zlib: the toolkits' encoders try
// every row filter at a general compression level, which for a picture of this kind (a white
// ground, thin lines, a few colours) costs several times the drawing for a file barely smaller.

#include <cstdint>
#include <span>
#include <string>

namespace zur {

/// The PNG file of a `width` x `height` picture whose pixels are 32-bit words 0xAARRGGBB in
/// rows `stride` words apart (the alpha left out: the file is opaque RGB).
std::string pngFile(int width, int height, std::span<const std::uint32_t> pixels,
                    std::size_t stride);

} // namespace zur
