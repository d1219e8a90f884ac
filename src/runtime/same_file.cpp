// SPDX-License-Identifier: Apache-2.0
#include "runtime/same_file.h"

#include "runtime/atomic_file.h"
#include "runtime/platform.h"

namespace zur {

namespace {

// Windows' file systems tell names apart without regard to case.
std::string comparedName(std::string name) {
    // Names are folded only where the separator is not '/', and only ASCII A to Z is lowered:
    // "Out.TXT" becomes "out.txt", while other bytes stay as they are.
    if (pathSeparator() != '/') {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
    }
    return name;
}

} // namespace

FileKey fileKey(FileSystem& fs, const std::string& path) {
    FileKey key;
    // An existing file answers at once with its own identity, whatever path reached it.
    if (fs.identity(path, key.identity) == 0) {
        key.kind = FileKey::Kind::File;
        return key;
    }
    // When no reached path is given, the path is kept as spelt.
    const std::string reached = reachedPath(fs, path).value_or(path);
    const std::string name = fileNameOf(reached);
    // An empty name, "." or ".." yields no folder-and-name key.
    if (!name.empty() && name != "." && name != ".." &&
        fs.identity(folderOf(reached), key.identity) == 0) {
        key.kind = FileKey::Kind::InFolder;
        key.name = comparedName(name);
        return key;
    }
    // Cleared so that two spelling keys compare by their text alone.
    key.identity = {};
    key.name = reached;
    return key;
}

bool sameFile(FileSystem& fs, const std::string& a, const std::string& b) {
    // Equal text is one file without asking the file system.
    return a == b || fileKey(fs, a) == fileKey(fs, b);
}

} // namespace zur
