// SPDX-License-Identifier: Apache-2.0
#include "ui/file_check.h"

#include "runtime/byte_source.h"
#include "runtime/file_system.h"
#include "runtime/run_error.h"

namespace zur {

// Any nonzero status from info, a missing name among them, counts as no file; devices pass, since
// only folders are excluded.
bool isExistingFile(FileSystem& fs, const std::string& path) {
    FileInfo info;
    return !path.empty() && fs.info(path, info) == 0 && info.kind != FileKind::Folder;
}

// Checks run in order: folder first, then device or other. A regular file, or a name info cannot
// read, yields nothing and is left to isExistingFile.
std::optional<std::string> notAFile(FileSystem& fs, const std::string& path) {
    FileInfo info;
    if (path.empty() || fs.info(path, info) != 0) {
        return std::nullopt;
    }
    if (info.kind == FileKind::Folder) {
        return fileAccessError(path, kFolderSource).message();
    }
    if (info.kind == FileKind::Device || info.kind == FileKind::Other) {
        return fileAccessError(path, kNotRegularSource).message();
    }
    return std::nullopt;
}

} // namespace zur
