// SPDX-License-Identifier: Apache-2.0
// The parts of the path functions that are the same on every system.

#include "runtime/platform.h"

namespace zur {

std::string folderPrefix(const std::string& path) {
    return path.substr(0, fileNameStart(path));
}

std::string fileNameOf(const std::string& path) {
    return path.substr(fileNameStart(path));
}

std::string folderOf(const std::string& path) {
    std::string folder = folderPrefix(path);
    if (folder.empty()) {
        return ".";
    }
    // "dir/" is "dir", but "/" (and "C:\" or "C:") is the root itself.
    const bool windows = pathSeparator() != '/';
    const std::size_t kept = folder.find_last_not_of(windows ? "/\\" : "/");
    if (kept == std::string::npos || (windows && folder[kept] == ':')) {
        return folder.find_first_not_of("/\\") == std::string::npos ? folder.substr(0, 1) : folder;
    }
    folder.resize(kept + 1);
    return folder;
}

} // namespace zur
