// SPDX-License-Identifier: Apache-2.0
#pragma once
// Where the console program looks for its picture module, as paths the system and a reader both
// take at their word.

#include <string>
#include <string_view>
#include <vector>

namespace zur {

/// The module's paths, first to last: `name` in `programFolder`, then `fromProgramFolder` (a
/// relative path written with '/', such as "../lib/zurconvert/modules/zurconvert-plot.so")
/// taken from there. Each is spelled with the system's separators and its ".." resolved, so
/// that a message names the folder itself; a place reached both ways is tried once.
std::vector<std::string> pictureModulePaths(const std::string& programFolder, std::string_view name,
                                            std::string_view fromProgramFolder);

/// The folders of `paths` as a message names them: "A", or "A and B".
std::string foldersOf(const std::vector<std::string>& paths);

} // namespace zur
