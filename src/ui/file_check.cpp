#include "ui/file_check.h"

#include "runtime/file_system.h"

namespace zur {

bool isExistingFile(const std::string& path) {
    FileInfo info;
    return !path.empty() && systemFileSystem().info(path, info) == 0 &&
           info.kind != FileKind::Folder;
}

} // namespace zur
