#include "runtime/byte_source.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zur {

long MemoryByteSource::read(char* buffer, std::size_t size) {
    const std::size_t count = size < bytes_.size() ? size : bytes_.size();
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return static_cast<long>(count);
}

Result<std::unique_ptr<FileByteSource>> FileByteSource::open(const std::string& path) {
    if (path.empty()) {
        return RunError{kFileNotFound, "File not found: no source file was given"};
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return fileNotFound(path);
        }
        return fileAccessError(path, std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fileAccessError(path, "is a folder, not a file");
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::unique_ptr<FileByteSource>(new FileByteSource(path, fd, info.st_dev, info.st_ino));
}

FileByteSource::FileByteSource(std::string path, int fd, dev_t device, ino_t inode)
    : path_(std::move(path)), fd_(fd), device_(device), inode_(inode) {}

FileByteSource::~FileByteSource() {
    ::close(fd_);
}

long FileByteSource::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(fd_, buffer, size);
        if (count >= 0) {
            return static_cast<long>(count);
        }
        if (errno != EINTR) {
            lastErrno_ = errno;
            return -1;
        }
    }
}

RunError FileByteSource::failure() const {
    return fileAccessError(path_, std::string("cannot be read: ") + std::strerror(lastErrno_));
}

bool FileByteSource::isSameFileAs(const std::string& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

} // namespace zur
