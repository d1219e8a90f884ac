#include "ui/file_check.h"

#include "runtime/file_system.h"

namespace zur {

bool bnCheckFile(const std::string& strStaFile) {
    FileInfo info;
    return !strStaFile.empty() && systemFileSystem().info(strStaFile, info) == 0 &&
           info.kind != FileKind::Folder;
}

} // namespace zur
