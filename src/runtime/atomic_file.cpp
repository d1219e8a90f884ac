// SPDX-License-Identifier: Apache-2.0
#include "runtime/atomic_file.h"

#include "runtime/platform.h"
#include "runtime/temporary_cleanup.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace zur {

namespace {

// Relative link texts are relative to the link's own folder.
std::string joinLinkText(const std::string& link, const std::string& text) {
    return isAbsolutePath(text) ? text : folderPrefix(link) + text;
}

std::string tempNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return folderPrefix(target) + "." + fileNameOf(target) + "." + std::to_string(processId()) +
           "-" + std::to_string(counter++) + ".tmp";
}

} // namespace

std::optional<std::string> reachedPath(FileSystem& fs, const std::string& path) {
    std::string reached = path;
    for (int depth = 0; depth < 40; ++depth) {
        FileInfo info;
        if (fs.linkInfo(reached, info) != 0) {
            return errno == ENOENT ? std::optional(reached) : std::nullopt;
        }
        if (info.kind != FileKind::Link) {
            return reached;
        }
        std::string text;
        if (fs.readLink(reached, text) < 0) {
            return std::nullopt;
        }
        reached = joinLinkText(reached, text);
    }
    errno = ELOOP;
    return std::nullopt;
}

AtomicFile::AtomicFile(FileSystem& fs, std::string targetPath)
    : fs_(fs), displayPath_(std::move(targetPath)), writePath_(displayPath_) {}

AtomicFile::~AtomicFile() {
    discard();
    releaseReplaced();
}

void AtomicFile::releaseReplaced() {
    if (replaced_ != kNoFile) {
        fs_.close(replaced_);
        replaced_ = kNoFile;
    }
}

Status AtomicFile::fail(std::string_view what) {
    RunError failure =
        fileAccessError(displayPath_, std::string(what) + ": " + std::strerror(errno));
    discard();
    return failure;
}

Status AtomicFile::refuse(std::string_view why) {
    return fileRefused(displayPath_, why);
}

Status AtomicFile::resolveTarget() {
    std::optional<std::string> reached = reachedPath(fs_, writePath_);
    if (!reached) {
        return fail("cannot be examined");
    }
    writePath_ = std::move(*reached);
    return {};
}

Status AtomicFile::open() {
    if (Status done = resolveTarget(); !done) {
        return done;
    }
    // Asked through the path as given, which the system follows as it writes: a link it makes
    // itself, such as /dev/stdout to a pipe, names no file reachedPath() can follow.
    FileInfo existing;
    replacing_ = fs_.info(displayPath_, existing) == 0;
    if (!replacing_ && errno != ENOENT) {
        return fail("cannot be examined");
    }
    // A folder one may not write is the problem whatever the file in it allows: say so. (A
    // folder that is not there is said by the creation below.)
    const std::string folder = folderOf(writePath_);
    FileInfo folderInfo;
    if (fs_.info(folder, folderInfo) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            return fail("cannot be examined");
        }
    } else if (folderInfo.kind == FileKind::Folder && !folderInfo.writable) {
        return refuse("cannot be put in its folder '" + folder + "', which may not be written");
    }
    if (replacing_ && existing.kind == FileKind::Folder) {
        return refuse("is a folder");
    }
    if (replacing_ && existing.kind != FileKind::Regular) {
        return refuse("is not a regular file");
    }
    if (replacing_ && !existing.writable) {
        return refuse("is read-only");
    }
    // A replaced file keeps its permissions; a new one gets the usual ones for the umask.
    const std::uint32_t permissions = replacing_ ? existing.permissions : 0666;
    file_ = fs_.createUnnamed(folder, permissions);
    unnamed_ = file_ != kNoFile;
    for (int attempt = 0; file_ == kNoFile && attempt < 100; ++attempt) {
        // No unnamed files here: a hidden one beside the target, cleaned up on signals.
        tempPath_ = tempNameFor(writePath_);
        file_ = fs_.createNew(tempPath_, permissions);
        if (file_ == kNoFile && errno != EEXIST) {
            break;
        }
    }
    if (file_ == kNoFile) {
        tempPath_.clear();
        return fail("cannot be created");
    }
    if (!unnamed_) {
        listedTemp_ = listTemporary(tempPath_);
    }
    if (replacing_) {
        // The mode given at creation is cut by the umask; the replaced file's is restored whole.
        if (fs_.setPermissions(file_, existing.permissions) != 0) {
            return fail("cannot be given the permissions of the file it replaces");
        }
        // Where the process may not give it away, it simply stays the process's own.
        fs_.setOwner(file_, existing.owner, existing.group);
    }
    return {};
}

Status AtomicFile::write(const char* data, std::size_t size) {
    const std::size_t total = size;
    while (size > 0) {
        const std::int64_t count = fs_.write(file_, data, size);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (count == 0) {
                errno = ENOSPC;
            }
            return fail("cannot be written");
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    // Start writing to the disk now, a few blocks at a time, so that the sync before the rename
    // has little left to wait for. Only a hint: the sync is what makes the file durable.
    written_ += total;
    synced_ = false;
    constexpr std::size_t kWritebackStep = std::size_t{2} << 20;
    if (written_ - writebackStarted_ >= kWritebackStep) {
        startWriteback();
    }
    return {};
}

void AtomicFile::startWriteback() {
    if (file_ != kNoFile && written_ > writebackStarted_) {
        // A failure here loses nothing: the sync writes what was not started and reports it.
        (void)fs_.startWriteback(file_, static_cast<std::int64_t>(writebackStarted_),
                                 static_cast<std::int64_t>(written_ - writebackStarted_));
        writebackStarted_ = written_;
    }
}

Status AtomicFile::appendFrom(const AtomicFile& other, std::size_t offset) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::unique_ptr<char[]> chunk(new char[kChunk]);
    auto position = static_cast<std::int64_t>(offset);
    for (;;) {
        const std::int64_t count = fs_.readAt(other.file_, chunk.get(), kChunk, position);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return fail("cannot be read back to be rewritten");
        }
        if (count == 0) {
            return {};
        }
        if (Status done = write(chunk.get(), static_cast<std::size_t>(count)); !done) {
            return done;
        }
        position += count;
    }
}

Status AtomicFile::syncData() {
    if (synced_) {
        return {};
    }
    if (fs_.sync(file_) != 0) {
        return fail("cannot be written to the disk");
    }
    synced_ = true;
    return {};
}

std::string AtomicFile::folder() const {
    return folderOf(writePath_);
}

void AtomicFile::syncFolder() {
    // The new file is in place; a folder that cannot be synced only weakens power-loss safety.
    fs_.syncFolder(folder());
}

Status AtomicFile::nameUnnamed() {
    if (!replacing_) {
        if (fs_.linkUnnamed(file_, writePath_) == 0) {
            return {};
        }
        if (errno != EEXIST) {
            return fail("cannot be created");
        }
        replacing_ = true; // a file appeared at the target meanwhile
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = tempNameFor(writePath_);
        if (fs_.linkUnnamed(file_, tempPath_) == 0) {
            return {};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    tempPath_.clear();
    return fail("cannot be created");
}

Status AtomicFile::checkReplaceable() {
    if (!replacing_ || fs_.checkReplaceable(writePath_) == 0) {
        return {};
    }
    if (errno == EBUSY) {
        return refuse("is open in another program");
    }
    return fail("cannot be replaced");
}

Status AtomicFile::putInPlace() {
    if (!synced_) {
        if (Status done = syncData(); !done) {
            return done;
        }
    }
    if (unnamed_) {
        if (Status done = nameUnnamed(); !done) {
            return done;
        }
        unnamed_ = false;
    }
    const FileHandle file = file_;
    file_ = kNoFile;
    if (fs_.close(file) != 0) {
        return fail("cannot be written to the disk");
    }
    if (tempPath_.empty()) {
        return {}; // linked straight to the target's name
    }
    replaced_ = fs_.holdFile(writePath_);
    if (fs_.rename(tempPath_, writePath_) != 0) {
        releaseReplaced(); // still linked: letting it go frees nothing
        return fail("cannot be replaced");
    }
    forgetTempPath();
    return {};
}

void AtomicFile::forgetTempPath() {
    unlistTemporary(listedTemp_);
    listedTemp_ = -1;
    tempPath_.clear();
}

void AtomicFile::discard() {
    const int savedErrno = errno;
    if (file_ != kNoFile) {
        fs_.close(file_);
        file_ = kNoFile;
    }
    if (!tempPath_.empty()) {
        fs_.unlink(tempPath_);
        forgetTempPath();
    }
    errno = savedErrno;
}

} // namespace zur
