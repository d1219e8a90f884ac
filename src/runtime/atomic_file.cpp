#include "runtime/atomic_file.h"

#include "runtime/temporary_cleanup.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zur {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Relative link texts are relative to the link's own folder.
std::string joinLinkText(const std::string& link, const std::string& text) {
    if (!text.empty() && text.front() == '/') {
        return text;
    }
    const std::size_t slash = link.rfind('/');
    return slash == std::string::npos ? text : link.substr(0, slash + 1) + text;
}

std::string tempNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + ".tmp";
}

} // namespace

AtomicFile::AtomicFile(FileSystem& fs, std::string targetPath)
    : fs_(fs), displayPath_(std::move(targetPath)), writePath_(displayPath_) {}

AtomicFile::~AtomicFile() {
    discard();
    releaseReplaced();
}

void AtomicFile::releaseReplaced() {
    if (replacedFd_ >= 0) {
        fs_.close(replacedFd_);
        replacedFd_ = -1;
    }
}

std::optional<RunError> AtomicFile::fail(std::string_view what) {
    lastFailure_ = std::string(what) + ": " + std::strerror(errno);
    const RunError failure = error();
    discard();
    return failure;
}

std::optional<RunError> AtomicFile::refuse(std::string_view why) {
    refusal_ = fileRefused(displayPath_, why);
    return refusal_;
}

RunError AtomicFile::error() const {
    return refusal_ ? *refusal_ : fileAccessError(displayPath_, lastFailure_);
}

std::optional<RunError> AtomicFile::resolveTarget() {
    // Follow links as a shell redirect would, a dangling one included: the file it names is the
    // one written.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (fs_.lstat(writePath_, info) != 0) {
            return errno == ENOENT ? std::nullopt : fail("cannot be examined");
        }
        if (!S_ISLNK(info.st_mode)) {
            return std::nullopt;
        }
        std::string text;
        if (fs_.readLink(writePath_, text) < 0) {
            return fail("cannot be examined");
        }
        writePath_ = joinLinkText(writePath_, text);
    }
    errno = ELOOP;
    return fail("cannot be examined");
}

std::optional<RunError> AtomicFile::open() {
    if (auto failure = resolveTarget()) {
        return failure;
    }
    struct stat existing {};
    replacing_ = fs_.stat(writePath_, existing) == 0;
    if (!replacing_ && errno != ENOENT) {
        return fail("cannot be examined");
    }
    if (replacing_ && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return fail("cannot be written");
    }
    if (replacing_ && !S_ISREG(existing.st_mode)) {
        return refuse("is not a regular file");
    }
    if (replacing_ && fs_.access(writePath_, W_OK) != 0) {
        return refuse("is read-only");
    }
    // A replaced file keeps its permissions; a new one gets the usual ones for the umask.
    const mode_t mode = replacing_ ? (existing.st_mode & 07777) : 0666;
    fd_ = fs_.createUnnamed(folderOf(writePath_), mode);
    unnamed_ = fd_ >= 0;
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        // No unnamed files here: a hidden one beside the target, cleaned up on signals.
        tempPath_ = tempNameFor(writePath_);
        fd_ = fs_.createNew(tempPath_, mode);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        tempPath_.clear();
        return fail("cannot be created");
    }
    if (!unnamed_) {
        listedTemp_ = listTemporary(tempPath_);
    }
    if (replacing_) {
        // The mode given at creation is cut by the umask; the replaced file's is restored whole.
        if (fs_.fchmod(fd_, existing.st_mode & 07777) != 0) {
            return fail("cannot be given the permissions of the file it replaces");
        }
        // Only a privileged process may give a file away; for others it is already theirs.
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
            fs_.fchown(fd_, existing.st_uid, existing.st_gid);
        }
    }
    return std::nullopt;
}

bool AtomicFile::write(const char* data, std::size_t size) {
    const std::size_t total = size;
    while (size > 0) {
        const ssize_t count = fs_.write(fd_, data, size);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (count == 0) {
                errno = ENOSPC;
            }
            fail("cannot be written");
            return false;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    // Start writing to the disk now, a few blocks at a time, so that the sync before the rename
    // has little left to wait for. Only a hint: the sync is what makes the file durable.
    written_ += total;
    constexpr std::size_t kWritebackStep = std::size_t{2} << 20;
    if (written_ - writebackStarted_ >= kWritebackStep) {
        fs_.startWriteback(fd_, static_cast<off_t>(writebackStarted_),
                           static_cast<off_t>(written_ - writebackStarted_));
        writebackStarted_ = written_;
    }
    return true;
}

bool AtomicFile::appendFrom(const AtomicFile& other, std::size_t offset) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::unique_ptr<char[]> chunk(new char[kChunk]);
    auto position = static_cast<off_t>(offset);
    for (;;) {
        const ssize_t count = fs_.pread(other.fd_, chunk.get(), kChunk, position);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            fail("cannot be read back to be rewritten");
            return false;
        }
        if (count == 0) {
            return true;
        }
        if (!write(chunk.get(), static_cast<std::size_t>(count))) {
            return false;
        }
        position += count;
    }
}

bool AtomicFile::syncData() {
    if (fs_.sync(fd_) != 0) {
        fail("cannot be written to the disk");
        return false;
    }
    synced_ = true;
    return true;
}

std::string AtomicFile::folder() const {
    return folderOf(writePath_);
}

void AtomicFile::syncFolder() {
    // The new file is in place; a folder that cannot be synced only weakens power-loss safety.
    fs_.syncFolder(folder());
}

std::optional<RunError> AtomicFile::nameUnnamed() {
    if (!replacing_) {
        if (fs_.linkUnnamed(fd_, writePath_) == 0) {
            return std::nullopt;
        }
        if (errno != EEXIST) {
            return fail("cannot be created");
        }
        replacing_ = true; // a file appeared at the target meanwhile
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = tempNameFor(writePath_);
        if (fs_.linkUnnamed(fd_, tempPath_) == 0) {
            return std::nullopt;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    tempPath_.clear();
    return fail("cannot be created");
}

std::optional<RunError> AtomicFile::putInPlace() {
    if (!synced_ && !syncData()) {
        return error();
    }
    if (unnamed_) {
        if (auto failure = nameUnnamed()) {
            return failure;
        }
        unnamed_ = false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (fs_.close(fd) != 0) {
        return fail("cannot be written to the disk");
    }
    if (tempPath_.empty()) {
        return std::nullopt; // linked straight to the target's name
    }
    replacedFd_ = fs_.holdFile(writePath_);
    if (fs_.rename(tempPath_, writePath_) != 0) {
        releaseReplaced(); // still linked: letting it go frees nothing
        return fail("cannot be replaced");
    }
    forgetTempPath();
    return std::nullopt;
}

void AtomicFile::forgetTempPath() {
    unlistTemporary(listedTemp_);
    listedTemp_ = -1;
    tempPath_.clear();
}

void AtomicFile::discard() {
    const int savedErrno = errno;
    if (fd_ >= 0) {
        fs_.close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        fs_.unlink(tempPath_);
        forgetTempPath();
    }
    errno = savedErrno;
}

} // namespace zur
