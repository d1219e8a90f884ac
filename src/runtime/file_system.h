#pragma once
// The operating-system calls that writing an output file and putting it in place make, behind
// one seam, so that a test can make any one of them fail and see that nothing is lost.

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace zur {

/// Each call returns what the POSIX call of the same name returns and leaves errno set on
/// failure.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    /// Follows links.
    virtual int stat(const std::string& path, struct stat& info);
    /// Does not follow a link at the path itself.
    virtual int lstat(const std::string& path, struct stat& info);
    /// The text of the link at `path`; returns its length, or -1.
    virtual ssize_t readLink(const std::string& path, std::string& target);
    virtual int access(const std::string& path, int mode);
    /// A new file without a name in `folder`, for reading and writing; it vanishes with the
    /// process unless linkUnnamed() gives it one.
    virtual int createUnnamed(const std::string& folder, mode_t mode);
    /// Gives a file made by createUnnamed() the name `path`; fails if the name exists.
    virtual int linkUnnamed(int fd, const std::string& path);
    /// Creates a new file for reading and writing; fails if the name exists.
    virtual int createNew(const std::string& path, mode_t mode);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual ssize_t write(int fd, const char* data, std::size_t size);
    virtual ssize_t pread(int fd, char* data, std::size_t size, off_t offset);
    /// Asks for the range to start on its way to the disk; a hint, never a failure.
    virtual void startWriteback(int fd, off_t offset, off_t size);
    /// Flushes a file's data to the disk.
    virtual int sync(int fd);
    virtual int close(int fd);
    /// A handle that keeps an existing file from being freed while it is held, or -1.
    virtual int holdFile(const std::string& path);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    /// Flushes a folder's entries, so that a rename in it survives a power loss.
    virtual int syncFolder(const std::string& folder);
};

/// The real calls.
FileSystem& systemFileSystem();

} // namespace zur
