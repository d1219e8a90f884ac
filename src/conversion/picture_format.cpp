// SPDX-License-Identifier: Apache-2.0
#include "conversion/picture_format.h"

#include <algorithm>

namespace zur {

namespace {

// Either case: ASCII letters only, as the extensions are.
bool endsWith(std::string_view path, std::string_view extension) {
    // Compares only the path's last extension.size() bytes, folding A-Z to a-z on both sides, so
    // "Flow.PNG" matches ".png"; a path shorter than the extension never matches.
    return path.size() >= extension.size() &&
           std::equal(extension.begin(), extension.end(), path.end() - extension.size(),
                      [](char a, char b) {
                          const auto lower = [](char c) {
                              return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                          };
                          return lower(a) == lower(b);
                      });
}

} // namespace

std::optional<PictureFormat> pictureFormatOf(std::string_view path) {
    // A path ending in neither extension gives nullopt, for example "plot.jpg", or "png" with no
    // dot.
    if (endsWith(path, ".png")) {
        return PictureFormat::Png;
    }
    if (endsWith(path, ".svg")) {
        return PictureFormat::Svg;
    }
    return std::nullopt;
}

} // namespace zur
