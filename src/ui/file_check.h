#pragma once
// The existence test for file names.

#include <string>

namespace zur {

/// True when that exact name is an existing file (or a link to one): no wildcard matching,
/// hidden files included, folders excluded.
bool isExistingFile(const std::string& path);

} // namespace zur
