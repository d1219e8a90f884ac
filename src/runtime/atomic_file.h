// SPDX-License-Identifier: Apache-2.0
#pragma once
// An output file that appears whole or not at all. Its bytes go to a file without a name in the
// target's folder, which gets a name only when it is put in place, after its data is synced:
// linked straight to the target's name when no file is there, else linked to a fresh hidden
// name and renamed over the target. A process that dies for any reason before that leaves
// nothing behind; one that dies in the instant between that link and the rename leaves one
// hidden file. Where the file system has no unnamed files, a hidden temporary beside the
// target is used from the start, and removed on any failure and on SIGINT, SIGTERM and SIGHUP.
//
// The target is refused before anything is written when it is a folder, a device or anything
// else but a regular file, or one its user may not write. A link at the target stays a link:
// the file it names is replaced, or created. A replaced file keeps its permissions and, where
// the process may give them, its owner and group; a new one gets the usual ones for the umask.

#include "runtime/byte_sink.h"
#include "runtime/file_system.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zur {

/// The path that writing to `path` creates or replaces: every link followed as a shell
/// redirect would, one to a file not there yet included (relative link texts from the link's
/// own folder). Nothing, with errno set, when a link cannot be read or there are too many.
std::optional<std::string> reachedPath(FileSystem& fs, const std::string& path);

class AtomicFile final : public ByteSink {
public:
    AtomicFile(FileSystem& fs, std::string targetPath);
    ~AtomicFile() override; // discards whatever was not put in place
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    Status open();
    /// Writes everything or fails with error 75.
    Status write(const char* data, std::size_t size) override;
    Status write(std::string_view text) { return write(text.data(), text.size()); }
    /// Copies bytes of another open file, from `offset` to its end, behind ours.
    Status appendFrom(const AtomicFile& other, std::size_t offset);
    /// Asks for the bytes written and not yet on their way to the disk to start on it (a hint,
    /// as write() gives every few megabytes), so that a sync waits for less.
    void startWriteback();
    /// Syncs the data to the disk, as putInPlace() would; it then skips that, as a second
    /// syncData() does until more is written.
    Status syncData();
    /// Whether the file to replace could be replaced now (on Windows, a file another program
    /// holds open cannot be): asked of every output before the first is put in place.
    Status checkReplaceable();
    /// Sync (unless done), then give the file the target's name. The name survives a power
    /// loss once syncFolder() has been called (once for several files in one folder). The file
    /// replaced is held until releaseReplaced() or destruction: only then are its blocks freed,
    /// which on a disk that discards freed blocks at once can take as long as writing them did.
    Status putInPlace();
    void syncFolder();
    /// The folder the target is in (a link's target's folder).
    std::string folder() const;
    void releaseReplaced();
    void discard();

    const std::string& targetPath() const { return displayPath_; }
    /// The bytes written so far.
    std::size_t size() const { return written_; }

private:
    /// Error 75 for the step `what` that failed with errno; the temporary is discarded.
    Status fail(std::string_view what);
    Status refuse(std::string_view why);
    Status resolveTarget();
    Status nameUnnamed();
    void forgetTempPath();

    FileSystem& fs_;
    std::string displayPath_; // as the user named it
    std::string writePath_;   // the file actually replaced or made: a link's target
    std::string tempPath_;    // a named temporary, while there is one
    int listedTemp_ = -1;     // its place in the list that signals clean up
    FileHandle file_ = kNoFile;
    bool unnamed_ = false;             // file_ is a file without a name
    bool replacing_ = false;           // a file stood at the target when opened
    FileHandle replaced_ = kNoFile;    // the file put in place replaced, until let go
    std::size_t written_ = 0;          // bytes in the temporary so far
    std::size_t writebackStarted_ = 0; // bytes before this are on their way to the disk
    bool synced_ = false;
};

} // namespace zur
