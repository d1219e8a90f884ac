// SPDX-License-Identifier: Apache-2.0
#pragma once
// The picture's lines as bytes and back: how they cross into the picture module, which may have
// a C++ runtime of its own, so no C++ object crosses. Both sides use this one file, whose single
// list of fields names each field of the summary's own types; a field added to those types and
// not to the list stops the build.

#include "conversion/hydrograph.h"

#include <optional>
#include <string>
#include <string_view>

namespace zur {

std::string linesToBytes(const HydrographLines& lines);

/// The lines back, or none when `bytes` are not whole lines of this build's kind.
std::optional<HydrographLines> linesFromBytes(std::string_view bytes);

} // namespace zur
