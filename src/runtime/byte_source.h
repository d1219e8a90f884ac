// SPDX-License-Identifier: Apache-2.0
#pragma once
// Where a conversion's bytes come from: a file read in large blocks, or bytes already in memory.

#include "runtime/file_system.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zur {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Up to `size` bytes into `buffer`, how many were read: 0 at the end.
    virtual Result<std::size_t> read(char* buffer, std::size_t size) = 0;
    /// After the reader stopped early on an error of its own: the source's failure further on,
    /// where one would be the better error to report (see SourceText); reads the rest to know.
    virtual Status failureInRest() { return {}; }
    /// About how many bytes are left to read, where that is known: only a hint.
    virtual std::optional<std::uint64_t> sizeHint() const { return std::nullopt; }
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
    Result<std::size_t> read(char* buffer, std::size_t size) override;
    std::optional<std::uint64_t> sizeHint() const override { return bytes_.size(); }

private:
    std::string_view bytes_;
};

/// An open source file, read through the file system given.
class FileByteSource final : public ByteSource {
public:
    /// Error 53 when the file does not exist (or no path was given), 75 when it cannot be read
    /// or is a folder, and 75 before it is opened when it is no regular file (a FIFO, a device, a
    /// socket): opening or reading such a file may wait for ever.
    static Result<std::unique_ptr<FileByteSource>> open(const std::string& path, FileSystem& fs);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    Result<std::size_t> read(char* buffer, std::size_t size) override;
    /// The file's size when it was opened, less what was read since.
    std::optional<std::uint64_t> sizeHint() const override {
        return size_ - std::min(size_, read_);
    }

private:
    FileByteSource(FileSystem& fs, std::string path, FileHandle file, std::uint64_t size);

    FileSystem& fs_;
    std::string path_;
    FileHandle file_;
    std::uint64_t size_;
    std::uint64_t read_ = 0;
};

/// What a source that is no regular file is refused with: "is not a regular file (a FIFO or a
/// device)".
extern const char* const kNotRegularSource;
/// What a folder given as a source is refused with: "is a folder, not a file".
extern const char* const kFolderSource;

} // namespace zur
