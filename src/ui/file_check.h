// SPDX-License-Identifier: Apache-2.0
#pragma once
// The existence test for file names.

#include "runtime/file_system.h"

#include <optional>
#include <string>

namespace zur {

/// True when that exact name is an existing file (or a link to one): no wildcard matching,
/// hidden files included, folders excluded.
bool isExistingFile(FileSystem& fs, const std::string& path);

/// Why `path` names something there that is no file to read: a folder, or a device or FIFO,
/// said as the console program says it ("Error 75: … is a folder, not a file"). Nothing for a
/// file, or for a name that is not there.
std::optional<std::string> notAFile(FileSystem& fs, const std::string& path);

} // namespace zur
