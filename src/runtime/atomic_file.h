#pragma once
// An output file that appears whole or not at all: bytes go to a temporary file beside the
// target, which is synced and renamed over the target only when put in place. Until then, and
// whenever a step fails, the file at the target is left exactly as it was and no temporary file
// stays.

#include "runtime/byte_sink.h"
#include "runtime/file_system.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zur {

class AtomicFile final : public ByteSink {
public:
    AtomicFile(FileSystem& fs, std::string targetPath);
    ~AtomicFile() override; // discards whatever was not put in place
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    std::optional<RunError> open();
    /// Writes everything or fails; after a failure, error() says why.
    bool write(const char* data, std::size_t size) override;
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    /// Copies bytes of another open file's temporary, from `offset` to its end, behind ours.
    bool appendFrom(const AtomicFile& other, std::size_t offset);
    /// Syncs the temporary's data to the disk, as putInPlace() would; it then skips that.
    bool syncData();
    /// Sync (unless done), close, rename over the target. The rename survives a power loss
    /// once syncFolder() has been called (once for several files in one folder). The file
    /// replaced is held until releaseReplaced() or destruction: only then are its blocks freed,
    /// which on a disk that discards freed blocks at once can take as long as writing them did.
    std::optional<RunError> putInPlace();
    void syncFolder();
    /// The folder the target is in (a link's target's folder).
    std::string folder() const;
    void releaseReplaced();
    void discard();

    /// The error 75 of the step that failed last.
    RunError error() const;
    const std::string& targetPath() const { return displayPath_; }

private:
    std::optional<RunError> fail(std::string_view what);

    FileSystem& fs_;
    std::string displayPath_; // as the user named it
    std::string writePath_;   // the file actually replaced: a link's target
    std::string tempPath_;
    int fd_ = -1;
    int replacedFd_ = -1;              // the file put in place replaced, until let go
    std::size_t written_ = 0;          // bytes in the temporary so far
    std::size_t writebackStarted_ = 0; // bytes before this are on their way to the disk
    bool synced_ = false;
    std::string lastFailure_;
};

} // namespace zur
