#include "runtime/byte_source.h"

#include <cerrno>
#include <cstring>

namespace zur {

Result<std::size_t> MemoryByteSource::read(char* buffer, std::size_t size) {
    const std::size_t count = size < bytes_.size() ? size : bytes_.size();
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return count;
}

Result<std::unique_ptr<FileByteSource>> FileByteSource::open(const std::string& path,
                                                             FileSystem& fs) {
    if (path.empty()) {
        return noFile("no source file was given");
    }
    const FileHandle file = fs.openToRead(path);
    if (file == kNoFile) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return fileNotFound(path);
        }
        return fileAccessError(path, std::strerror(errno));
    }
    FileInfo info;
    if (fs.handleInfo(file, info) != 0 || info.kind == FileKind::Folder) {
        fs.close(file);
        return fileAccessError(path, "is a folder, not a file");
    }
    return std::unique_ptr<FileByteSource>(new FileByteSource(fs, path, file, info.identity));
}

FileByteSource::FileByteSource(FileSystem& fs, std::string path, FileHandle file,
                               FileIdentity identity)
    : fs_(fs), path_(std::move(path)), file_(file), identity_(identity) {}

FileByteSource::~FileByteSource() {
    fs_.close(file_);
}

Result<std::size_t> FileByteSource::read(char* buffer, std::size_t size) {
    for (;;) {
        const std::int64_t count = fs_.read(file_, buffer, size);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return fileAccessError(path_, std::string("cannot be read: ") + std::strerror(errno));
        }
    }
}

bool FileByteSource::isSameFileAs(const std::string& path) const {
    FileInfo info;
    return fs_.info(path, info) == 0 && info.identity == identity_;
}

} // namespace zur
