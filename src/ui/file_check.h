#pragma once
// The existence test for file names.

#include "runtime/file_system.h"

#include <string>

namespace zur {

/// True when that exact name is an existing file (or a link to one): no wildcard matching,
/// hidden files included, folders excluded.
bool isExistingFile(FileSystem& fs, const std::string& path);

} // namespace zur
