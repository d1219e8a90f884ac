#include "ui/file_check.h"

#include <sys/stat.h>

namespace zur {

bool bnCheckFile(const std::string& strStaFile) {
    struct stat info {};
    return !strStaFile.empty() && ::stat(strStaFile.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace zur
