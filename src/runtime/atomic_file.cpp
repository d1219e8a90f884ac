#include "runtime/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

// A link at the target is kept: the file it points to is the one replaced.
std::string resolveLink(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        return path;
    }
    const auto resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : resolved.string();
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
    : fs_(fs), displayPath_(std::move(targetPath)), writePath_(resolveLink(displayPath_)) {}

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

RunError AtomicFile::error() const {
    return fileAccessError(displayPath_, lastFailure_);
}

std::optional<RunError> AtomicFile::open() {
    struct stat existing {};
    const bool replacing = fs_.stat(writePath_, existing) == 0;
    if (!replacing && errno != ENOENT) {
        return fail("cannot be examined");
    }
    if (replacing && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return fail("cannot be written");
    }
    // A replaced file keeps its permissions; a new one gets the usual ones for the umask.
    const mode_t mode = replacing ? (existing.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = tempNameFor(writePath_);
        fd_ = fs_.createNew(tempPath_, mode);
        if (fd_ >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        tempPath_.clear();
        return fail("cannot be created");
    }
    // The mode given at creation is cut by the umask; the replaced file's is restored whole.
    if (replacing && fs_.fchmod(fd_, existing.st_mode & 07777) != 0) {
        return fail("cannot be given the permissions of the file it replaces");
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

std::optional<RunError> AtomicFile::putInPlace() {
    if (!synced_ && !syncData()) {
        return error();
    }
    const int fd = fd_;
    fd_ = -1;
    if (fs_.close(fd) != 0) {
        return fail("cannot be written to the disk");
    }
    replacedFd_ = fs_.holdFile(writePath_);
    if (fs_.rename(tempPath_, writePath_) != 0) {
        releaseReplaced(); // still linked: letting it go frees nothing
        return fail("cannot be replaced");
    }
    tempPath_.clear();
    return std::nullopt;
}

void AtomicFile::discard() {
    const int savedErrno = errno;
    if (fd_ >= 0) {
        fs_.close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        fs_.unlink(tempPath_);
        tempPath_.clear();
    }
    errno = savedErrno;
}

} // namespace zur
