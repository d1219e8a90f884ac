// SPDX-License-Identifier: Apache-2.0
#pragma once
// Whether two paths name one file, asked of the file system rather than of their spelling: the
// one answer the run, the batch and the window give when an output must not take the place of
// the source or of another output.

#include "runtime/file_system.h"

#include <compare>
#include <cstdint>
#include <string>
#include <tuple>

namespace zur {

/// What two paths to one file share. An existing file is its identity, through any link, hard
/// link or spelling. A file not there yet is the place that writing to the path would create
/// it: the identity of its folder (links followed, also a link to a file not there yet) and its
/// name, which on Windows is compared without regard to the case of its ASCII letters. A path
/// whose folder is not there either is its own text.
struct FileKey {
    enum class Kind : std::uint8_t { File, InFolder, Spelling };
    Kind kind = Kind::Spelling;
    FileIdentity identity;
    std::string name;
    friend auto operator<=>(const FileKey& a, const FileKey& b) {
        return std::tie(a.kind, a.identity.volume, a.identity.index, a.name) <=>
               std::tie(b.kind, b.identity.volume, b.identity.index, b.name);
    }
    friend bool operator==(const FileKey&, const FileKey&) = default;
};

FileKey fileKey(FileSystem& fs, const std::string& path);

/// True when `a` and `b` are one file as fileKey() tells it (spelt alike, always).
bool sameFile(FileSystem& fs, const std::string& a, const std::string& b);

} // namespace zur
