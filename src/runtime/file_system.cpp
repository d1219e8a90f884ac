#include "runtime/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zur {

int FileSystem::createNew(const std::string& path, mode_t mode) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

ssize_t FileSystem::write(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}

int FileSystem::sync(int fd) {
    return ::fdatasync(fd);
}

int FileSystem::close(int fd) {
    return ::close(fd);
}

int FileSystem::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
}

int FileSystem::unlink(const std::string& path) {
    return ::unlink(path.c_str());
}

int FileSystem::syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    const int result = ::fsync(fd);
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return result;
}

FileSystem& systemFileSystem() {
    static FileSystem instance;
    return instance;
}

} // namespace zur
