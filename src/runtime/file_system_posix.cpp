// SPDX-License-Identifier: Apache-2.0
// The file calls on POSIX systems.

#include "runtime/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zur {

namespace {

int fd(FileHandle file) {
    return static_cast<int>(file);
}

// Only linkInfo() can yield Link, since stat and fstat follow links; FIFOs and sockets fall
// through to Other.
FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Folder;
    }
    if (S_ISLNK(mode)) {
        return FileKind::Link;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileKind::Device;
    }
    return FileKind::Other;
}

FileInfo infoOf(const struct stat& status) {
    FileInfo info;
    info.kind = kindOf(status.st_mode);
    info.size = static_cast<std::int64_t>(status.st_size);
    info.identity = {static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino)};
    // The mask keeps the permission bits together with setuid, setgid and sticky, and drops the
    // type bits: a mode of 0100644 gives 0644.
    info.permissions = static_cast<std::uint32_t>(status.st_mode & 07777);
    info.owner = static_cast<std::uint32_t>(status.st_uid);
    info.group = static_cast<std::uint32_t>(status.st_gid);
    return info;
}

} // namespace

int FileSystem::info(const std::string& path, FileInfo& info) {
    struct stat status {};
    // stat follows links, so a link reports its target's kind, size and identity.
    if (::stat(path.c_str(), &status) != 0) {
        return -1;
    }
    info = infoOf(status);
    // access() checks the real user's rights and may overwrite errno on failure; restoring errno
    // keeps a "not writable" answer from leaving a stray error behind.
    const int savedErrno = errno;
    info.writable = ::access(path.c_str(), W_OK) == 0;
    errno = savedErrno;
    return 0;
}

int FileSystem::linkInfo(const std::string& path, FileInfo& info) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return -1;
    }
    info = infoOf(status);
    return 0;
}

int FileSystem::handleInfo(FileHandle file, FileInfo& info) {
    struct stat status {};
    if (::fstat(fd(file), &status) != 0) {
        return -1;
    }
    info = infoOf(status);
    return 0;
}

int FileSystem::identity(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return -1;
    }
    // The identity is the pair of device and inode, which is the same for every hard link to one
    // file.
    identity = infoOf(status).identity;
    return 0;
}

std::int64_t FileSystem::readLink(const std::string& path, std::string& target) {
    char buffer[4096];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0) {
        return -1;
    }
    // readlink appends no terminating null and does not report truncation: a result that fills all
    // 4096 bytes may be cut short, so it is refused with ENAMETOOLONG.
    if (static_cast<std::size_t>(length) == sizeof buffer) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // The explicit length is needed because the buffer holds no terminating null.
    target.assign(buffer, static_cast<std::size_t>(length));
    return length;
}

FileHandle FileSystem::openToRead(const std::string& path) {
    // Without O_NONBLOCK a FIFO's open waits for a writer; a regular file's reads ignore it.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The hint's result is ignored; a failed fadvise leaves the descriptor as usable as before.
    if (file >= 0) {
        ::posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return file;
}

std::int64_t FileSystem::read(FileHandle file, char* data, std::size_t size) {
    return ::read(fd(file), data, size);
}

std::int64_t FileSystem::readAt(FileHandle file, char* data, std::size_t size,
                                std::int64_t offset) {
    return ::pread(fd(file), data, size, static_cast<off_t>(offset));
}

FileHandle FileSystem::createUnnamed(const std::string& folder, std::uint32_t permissions) {
#if defined(O_TMPFILE)
    // O_TMPFILE makes a file with no name in `folder` and requires write access, hence O_RDWR;
    // builds without it report EOPNOTSUPP.
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(permissions));
#else
    (void)folder;
    (void)permissions;
    errno = EOPNOTSUPP;
    return kNoFile;
#endif
}

int FileSystem::linkUnnamed(FileHandle file, const std::string& path) {
    // The descriptor's entry in /proc names the file without needing the right to link any
    // open file (AT_EMPTY_PATH would).
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    // linkat never replaces an existing entry: a `path` that already exists makes it fail with
    // EEXIST.
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
}

FileHandle FileSystem::createNew(const std::string& path, std::uint32_t permissions) {
    // O_EXCL with O_CREAT fails with EEXIST for any existing entry, a symlink included; the umask
    // still trims `permissions`.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                  static_cast<mode_t>(permissions));
}

int FileSystem::setPermissions(FileHandle file, std::uint32_t permissions) {
    return ::fchmod(fd(file), static_cast<mode_t>(permissions));
}

int FileSystem::setOwner(FileHandle file, std::uint32_t owner, std::uint32_t group) {
    // Only a privileged process may give a file away; for others it is already theirs.
    if (owner == ::geteuid() && group == ::getegid()) {
        return 0;
    }
    return ::fchown(fd(file), static_cast<uid_t>(owner), static_cast<gid_t>(group));
}

std::int64_t FileSystem::write(FileHandle file, const char* data, std::size_t size) {
    return ::write(fd(file), data, size);
}

int FileSystem::startWriteback(FileHandle file, std::int64_t offset, std::int64_t size) {
#if defined(__linux__)
    // Without a wait flag this only queues the dirty pages for writing; it neither waits for
    // them nor takes the write-back error that the sync must still see.
    return ::sync_file_range(fd(file), offset, size, SYNC_FILE_RANGE_WRITE);
#else
    (void)file;
    (void)offset;
    (void)size;
    // Elsewhere nothing is queued early, and the later sync does all of the writing.
    return 0;
#endif
}

int FileSystem::sync(FileHandle file) {
    // fdatasync flushes the data and only the metadata needed to read it back, such as the size,
    // but not times.
    return ::fdatasync(fd(file));
}

int FileSystem::close(FileHandle file) {
    return ::close(fd(file));
}

FileHandle FileSystem::holdFile(const std::string& path) {
#if defined(O_PATH)
    // An O_PATH descriptor allows no reads or writes; it only keeps a reference to the file.
    return ::open(path.c_str(), O_PATH | O_CLOEXEC);
#else
    (void)path;
    errno = ENOTSUP;
    return kNoFile;
#endif
}

int FileSystem::checkReplaceable(const std::string&) {
    return 0; // an open file never stops a rename over it here
}

int FileSystem::rename(const std::string& from, const std::string& to) {
    // On POSIX the rename replaces an existing `to` in one step, so readers see either the old
    // file or the new one.
    return ::rename(from.c_str(), to.c_str());
}

int FileSystem::unlink(const std::string& path) {
    return ::unlink(path.c_str());
}

int FileSystem::syncFolder(const std::string& folder) {
    // Syncing the folder itself is what makes a rename or link inside it survive a crash.
    const int file = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file < 0) {
        return -1;
    }
    const int result = ::fsync(file);
    // errno is kept across close() so that the caller sees fsync's error and not close's.
    const int savedErrno = errno;
    ::close(file);
    errno = savedErrno;
    return result;
}

FileSystem& systemFileSystem() {
    // A function-local static is built once, on first use, even when several threads call at the
    // same time.
    static FileSystem instance;
    return instance;
}

} // namespace zur
