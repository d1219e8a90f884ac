// SPDX-License-Identifier: Apache-2.0
#pragma once
// The output files of one run, written on threads of their own and put in place together.
//
// Putting in place goes in this order: every buffer flushed; every temporary synced to the disk
// at once; every target asked whether it can be replaced now (on Windows one held open by
// another program cannot be); each file renamed over its target in the order it was opened;
// each folder that got a rename synced once; only then the files replaced let go (freeing
// their blocks can take as long as writing them did, on a disk that discards freed blocks at
// once).
//
// What a failure leaves: until commit() every target is as it was, and a failure before the
// first rename (or destroying the commit unfinished) leaves every target as it was and no
// temporary. A rename that fails leaves the files renamed before it in place, new and whole,
// and the rest as they were. Nothing else that fails can leave a target half written.
//
// A group of commits (commitGroup) takes the same steps side by side, so that the disk is
// waited for once per group rather than once per file: write-back started on every file of
// the group, then every file synced at once; every target of the group asked; the files
// renamed commit after commit, each commit's in its own order; each folder synced once for
// the whole group; then the replaced files let go. A step that fails for a file fails only
// the commit it belongs to, leaving that commit's files as a failure at that step of a lone
// commit() would; every other commit of the group goes on. A process that dies during a group
// leaves each target old or new and whole, and no temporary but the one hidden file a lone
// commit may leave (see atomic_file.h).

#include "runtime/atomic_file.h"
#include "runtime/background_writer.h"
#include "runtime/byte_sink.h"
#include "runtime/file_system.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zur {

class OutputCommit {
public:
    explicit OutputCommit(FileSystem& fs);
    ~OutputCommit();
    OutputCommit(const OutputCommit&) = delete;
    OutputCommit& operator=(const OutputCommit&) = delete;

    /// Opens the temporary of one more output; its buffer lives as long as the commit.
    Result<OutputBuffer*> open(std::string targetPath);

    /// Makes the output that `buffer` (from open()) writes begin with `head` in place of its
    /// first `oldHeadSize` bytes: it is rewritten into a fresh temporary, and `buffer` is not
    /// to be used again. Call before commit().
    Status replaceHead(const OutputBuffer* buffer, std::string_view head, std::size_t oldHeadSize);

    /// Hands every output but `except` its last bytes and starts syncing it now, so that the disk
    /// takes them while `except` is still being made (a picture, drawn once the pass is done).
    /// Those outputs are not to be written again; what fails shows at commit().
    void startSyncing(const OutputBuffer* except);

    /// Flushes every buffer and waits until each file holds all its bytes, then lets the
    /// buffers' memory go: the first step of commit(), done ahead by a run that waits for a
    /// group. No buffer is to be written after it.
    Status finishWriting();

    /// The files' bytes written so far, and how many files there are: what bounds a group.
    std::size_t size() const;
    std::size_t fileCount() const { return outputs_.size(); }

    /// Puts every output in place, in the order above.
    Status commit();

    /// Puts the outputs of every commit of `group` in place as one group, in the order above;
    /// gives each commit's own outcome (done where all its files are in place), in order.
    static std::vector<Status> commitGroup(const std::vector<OutputCommit*>& group);

private:
    struct Output;
    FileSystem& fs_;
    std::vector<std::unique_ptr<Output>> outputs_;
};

/// One file of `bytes` put in place as a run's outputs are: the old file stays whole until the
/// new one is.
Status writeWholeFile(const std::string& path, std::string_view bytes, FileSystem& fs);

} // namespace zur
