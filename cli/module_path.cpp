// SPDX-License-Identifier: Apache-2.0
#include "module_path.h"

#include "runtime/platform.h"

#include <algorithm>

namespace zur {

namespace {

// A separator is added only when the folder does not already end in one. An empty folder gives the
// name alone.
std::string joined(std::string folder, std::string_view name) {
    if (!folder.empty() && !isPathSeparator(folder.back())) {
        folder += pathSeparator();
    }
    folder += name;
    return folder;
}

// Resolved by its text: the program's folder is where its file was found, so ".." is the folder
// above it.
std::string resolved(std::string folder, std::string_view relative) {
    // Segments are split on '/'. ".." steps up through folderOf, while empty segments and "." are
    // skipped. For example, "/opt/z/bin" with "../lib/m.so" gives "/opt/z", then "/opt/z/lib",
    // then "/opt/z/lib/m.so".
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string_view segment = relative.substr(0, slash);
        relative =
            slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        if (segment == "..") {
            folder = folderOf(folder);
        } else if (!segment.empty() && segment != ".") {
            folder = joined(std::move(folder), segment);
        }
    }
    return folder;
}

} // namespace

std::vector<std::string> pictureModulePaths(const std::string& programFolder, std::string_view name,
                                            std::string_view fromProgramFolder) {
    std::vector<std::string> paths{joined(programFolder, name)};
    std::string packaged = resolved(programFolder, fromProgramFolder);
    // When both routes reach the same place, the path is kept once.
    if (std::find(paths.begin(), paths.end(), packaged) == paths.end()) {
        paths.push_back(std::move(packaged));
    }
    return paths;
}

std::string foldersOf(const std::vector<std::string>& paths) {
    std::string text;
    // Three paths give "A, B and C", one gives "A", and none gives an empty string.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) {
            text += i + 1 == paths.size() ? " and " : ", ";
        }
        text += folderOf(paths[i]);
    }
    return text;
}

} // namespace zur
