/*
 * Wraps the POSIX file calls one for one. Each wrapper passes the path's C string on and mostly
 * returns the call's result, with errno as the call left it. readLink reports a link text that
 * fills its whole buffer as ENAMETOOLONG. createUnnamed and holdFile fail with an error code where
 * the system lacks O_TMPFILE or O_PATH. syncFolder opens, syncs and closes the folder itself.
 * systemFileSystem hands out one instance made on first use.
 */
#include "runtime/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace zur {

int FileSystem::stat(const std::string& path, struct stat& info) {
    return ::stat(path.c_str(), &info);
}

int FileSystem::lstat(const std::string& path, struct stat& info) {
    return ::lstat(path.c_str(), &info);
}

ssize_t FileSystem::readLink(const std::string& path, std::string& target) {
    char buffer[4096];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0) {
        return -1;
    }
    // readlink neither ends the text with a null nor reports truncation. A length equal to the
    // buffer may mean the text was cut.
    if (static_cast<std::size_t>(length) == sizeof buffer) {
        errno = ENAMETOOLONG;
        return -1;
    }
    target.assign(buffer, static_cast<std::size_t>(length));
    return length;
}

int FileSystem::access(const std::string& path, int mode) {
    return ::access(path.c_str(), mode);
}

int FileSystem::createUnnamed(const std::string& folder, mode_t mode) {
#if defined(O_TMPFILE)
    // O_TMPFILE makes a file with no name in `folder`.
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
#else
    (void)folder;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

int FileSystem::linkUnnamed(int fd, const std::string& path) {
    // The descriptor's entry in /proc names the file without needing the right to link any
    // open file (AT_EMPTY_PATH would).
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // AT_SYMLINK_FOLLOW makes linkat link the open file that the /proc entry points to, not the
    // entry itself. linkat fails with EEXIST when `path` is taken.
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
}

int FileSystem::createNew(const std::string& path, mode_t mode) {
    // O_EXCL with O_CREAT makes the open fail with EEXIST when the name exists.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

int FileSystem::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int FileSystem::fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}

ssize_t FileSystem::write(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}

ssize_t FileSystem::pread(int fd, char* data, std::size_t size, off_t offset) {
    return ::pread(fd, data, size, offset);
}

// sync_file_range exists only on Linux; its result is not used.
void FileSystem::startWriteback(int fd, off_t offset, off_t size) {
#if defined(__linux__)
    ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)size;
#endif
}

int FileSystem::sync(int fd) {
    // fdatasync writes the data, and only the metadata needed to read it back.
    return ::fdatasync(fd);
}

int FileSystem::close(int fd) {
    return ::close(fd);
}

int FileSystem::holdFile(const std::string& path) {
#if defined(O_PATH)
    // An O_PATH descriptor allows neither reading nor writing.
    return ::open(path.c_str(), O_PATH | O_CLOEXEC);
#else
    (void)path;
    errno = ENOTSUP;
    return -1;
#endif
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
    // close may change errno, so fsync's errno is restored for the caller.
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return result;
}

FileSystem& systemFileSystem() {
    // A function-local static is initialised once, on first call, and C++11 makes that
    // initialisation thread-safe.
    static FileSystem instance;
    return instance;
}

} // namespace zur
