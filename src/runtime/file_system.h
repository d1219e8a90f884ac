// SPDX-License-Identifier: Apache-2.0
#pragma once
// Every file call the program makes, behind one seam: the system's own implementation is chosen
// when the program is built (one per operating system), and a test can make any one call fail
// and see that nothing is lost. Paths are UTF-8 text; each system's implementation turns them
// into what its calls want.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zur {

/// An open file: a descriptor or a handle, whichever the system gives.
using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

enum class FileKind : std::uint8_t { Regular, Folder, Link, Device, Other };

/// What tells one file from every other while both exist, however a path to it is spelled.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileInfo {
    FileKind kind = FileKind::Other;
    std::int64_t size = 0;
    /// Whether this process may write it.
    bool writable = false;
    FileIdentity identity;
    /// The permission bits, owner and group where the system has them; 0 where it has not.
    std::uint32_t permissions = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

/// Calls that can fail return -1 (or kNoFile) and leave errno set to say why, as the calls they
/// stand for do, so that a test can fail any one of them as the system would; the files above the
/// seam (AtomicFile, FileByteSource) turn that into a Result naming the path and the step.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    /// Follows links.
    virtual int info(const std::string& path, FileInfo& info);
    /// Does not follow a link at the path itself.
    virtual int linkInfo(const std::string& path, FileInfo& info);
    virtual int handleInfo(FileHandle file, FileInfo& info);
    /// The identity of the file at `path`, links followed: its device and file number, or its
    /// volume and file index. Fails (ENODEV) for a file the system numbers not, as Windows'
    /// devices.
    virtual int identity(const std::string& path, FileIdentity& identity);
    /// The text of the link at `path`; returns its length, or -1.
    virtual std::int64_t readLink(const std::string& path, std::string& target);

    /// An existing file, for reading from start to end. Opening never waits: a FIFO without a
    /// writer opens at once (and is for the caller to refuse).
    virtual FileHandle openToRead(const std::string& path);
    virtual std::int64_t read(FileHandle file, char* data, std::size_t size);
    virtual std::int64_t readAt(FileHandle file, char* data, std::size_t size, std::int64_t offset);

    /// A new file in `folder`, for reading and writing, that vanishes with the process unless
    /// linkUnnamed() gives it a name.
    virtual FileHandle createUnnamed(const std::string& folder, std::uint32_t permissions);
    /// Gives a file made by createUnnamed() the name `path`; fails if the name exists.
    virtual int linkUnnamed(FileHandle file, const std::string& path);
    /// Creates a new file for reading and writing; fails if the name exists.
    virtual FileHandle createNew(const std::string& path, std::uint32_t permissions);
    virtual int setPermissions(FileHandle file, std::uint32_t permissions);
    /// Gives the file that owner and group where they are not already this process's.
    virtual int setOwner(FileHandle file, std::uint32_t owner, std::uint32_t group);
    virtual std::int64_t write(FileHandle file, const char* data, std::size_t size);
    /// Asks for the range to start on its way to the disk now, without waiting for it, so that
    /// a later sync has less to wait for. Only a hint: a caller carries on when it fails, since
    /// the sync still writes, and reports, whatever did not get there. Where the system has no
    /// such call it does nothing and succeeds.
    virtual int startWriteback(FileHandle file, std::int64_t offset, std::int64_t size);
    /// Flushes a file's data to the disk.
    virtual int sync(FileHandle file);
    virtual int close(FileHandle file);

    /// A handle that keeps an existing file from being freed while it is held, or kNoFile.
    virtual FileHandle holdFile(const std::string& path);
    /// 0 when the file at `path` could be replaced now; -1 (EBUSY) when another program holds
    /// it in a way that forbids it.
    virtual int checkReplaceable(const std::string& path);
    /// Puts `from` in the place of `to`, replacing any file there.
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    /// Flushes a folder's entries, so that a rename in it survives a power loss.
    virtual int syncFolder(const std::string& folder);
};

/// The real calls.
FileSystem& systemFileSystem();

} // namespace zur
