// SPDX-License-Identifier: Apache-2.0
#include "runtime/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zur {

Result<std::size_t> MemoryByteSource::read(char* buffer, std::size_t size) {
    // Copies at most what is left. Once bytes_ is empty, every read returns 0, which marks the
    // end.
    const std::size_t count = size < bytes_.size() ? size : bytes_.size();
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return count;
}

const char* const kNotRegularSource = "is not a regular file (a FIFO or a device)";
const char* const kFolderSource = "is a folder, not a file";

namespace {

// Reads errno as the failed call left it, so it must run straight after that call, before anything
// else can change errno.
RunError openFailure(const std::string& path) {
    // A missing file or path component is reported as not found. Any other failure is an access
    // error carrying the system's message.
    if (errno == ENOENT || errno == ENOTDIR) {
        return fileNotFound(path);
    }
    return fileAccessError(path, std::strerror(errno));
}

// Only devices and other kinds are refused before opening. A folder passes here and is refused
// after opening, with its own message.
bool isStream(FileKind kind) {
    return kind == FileKind::Device || kind == FileKind::Other;
}

} // namespace

Result<std::unique_ptr<FileByteSource>> FileByteSource::open(const std::string& path,
                                                             FileSystem& fs) {
    if (path.empty()) {
        return noFile("no source file was given");
    }
    // Asked before opening, since opening a device may do something of its own (a tape rewinds).
    FileInfo info;
    if (fs.info(path, info) != 0) {
        return openFailure(path);
    }
    if (isStream(info.kind)) {
        return fileAccessError(path, kNotRegularSource);
    }
    const FileHandle file = fs.openToRead(path);
    if (file == kNoFile) {
        return openFailure(path);
    }
    // Asked again of what was opened: the name may have been given to another file meanwhile.
    FileInfo opened;
    const bool described = fs.handleInfo(file, opened) == 0;
    // A failed handleInfo is reported with its errno text. A non-regular file opened in place of
    // the checked one is refused as a folder or a non-regular file.
    if (!described || opened.kind != FileKind::Regular) {
        const RunError failure =
            fileAccessError(path, !described                        ? std::strerror(errno)
                                  : opened.kind == FileKind::Folder ? kFolderSource
                                                                    : kNotRegularSource);
        // The handle is closed here because no FileByteSource was made to own it.
        fs.close(file);
        return failure;
    }
    return std::unique_ptr<FileByteSource>(new FileByteSource(
        fs, path, file, static_cast<std::uint64_t>(std::max<std::int64_t>(opened.size, 0))));
}

FileByteSource::FileByteSource(FileSystem& fs, std::string path, FileHandle file,
                               std::uint64_t size)
    : fs_(fs), path_(std::move(path)), file_(file), size_(size) {}

FileByteSource::~FileByteSource() {
    // The handle is closed only here; copying is deleted, so no two objects close the same handle.
    fs_.close(file_);
}

Result<std::size_t> FileByteSource::read(char* buffer, std::size_t size) {
    // A read interrupted by a signal (EINTR) is retried. Any other failure becomes an access error
    // naming the path.
    for (;;) {
        const std::int64_t count = fs_.read(file_, buffer, size);
        if (count >= 0) {
            // read_ counts the bytes read so far, which sizeHint subtracts from the size seen at
            // opening.
            read_ += static_cast<std::uint64_t>(count);
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return fileAccessError(path_, std::string("cannot be read: ") + std::strerror(errno));
        }
    }
}

} // namespace zur
