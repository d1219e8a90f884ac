#pragma once
// The operating-system calls that writing an output file makes, behind one seam so that a test
// can make any one of them fail and see that nothing is lost.

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace zur {

/// Each call returns what the POSIX call of the same name returns and leaves errno set on
/// failure.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    /// Creates a new file for reading and writing; fails if the name exists.
    virtual int createNew(const std::string& path, mode_t mode);
    virtual ssize_t write(int fd, const char* data, std::size_t size);
    /// Flushes a file's data to the disk.
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    /// Flushes a folder's entries, so that a rename in it survives a power loss.
    virtual int syncFolder(const std::string& folder);
};

/// The real calls.
FileSystem& systemFileSystem();

} // namespace zur
