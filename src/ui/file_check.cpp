#include "ui/file_check.h"

#include "runtime/file_system.h"
#include "runtime/run_error.h"

namespace zur {

bool isExistingFile(const std::string& path) {
    FileInfo info;
    return !path.empty() && systemFileSystem().info(path, info) == 0 &&
           info.kind != FileKind::Folder;
}

std::optional<std::string> notAFile(const std::string& path) {
    FileInfo info;
    if (path.empty() || systemFileSystem().info(path, info) != 0) {
        return std::nullopt;
    }
    if (info.kind == FileKind::Folder) {
        return fileAccessError(path, "is a folder, not a file").message();
    }
    if (info.kind == FileKind::Device || info.kind == FileKind::Other) {
        return fileAccessError(path, "is not a regular file (a FIFO or a device)").message();
    }
    return std::nullopt;
}

} // namespace zur
