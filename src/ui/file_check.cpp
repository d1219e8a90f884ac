#include "ui/file_check.h"

#include "runtime/file_system.h"

namespace zur {

bool isExistingFile(FileSystem& fs, const std::string& path) {
    FileInfo info;
    return !path.empty() && fs.info(path, info) == 0 && info.kind != FileKind::Folder;
}

} // namespace zur
