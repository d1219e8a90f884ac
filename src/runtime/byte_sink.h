// SPDX-License-Identifier: Apache-2.0
#pragma once
// Where output bytes go, and a buffer in front of it so that they go in large writes.

#include "runtime/run_error.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zur {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    /// Writes everything or fails. A sink may keep using `data` until the next call; the
    /// caller leaves it untouched until then.
    virtual Status write(const char* data, std::size_t size) = 0;
};

class StringSink final : public ByteSink {
public:
    Status write(const char* data, std::size_t size) override {
        bytes.append(data, size);
        return {};
    }
    std::string bytes;
};

/// Collects output in a block and hands it on when full, then fills a second block while the
/// sink may still be writing the first. Blocks start small and grow, up to the capacity, while
/// the output goes on. Once the sink fails, nothing more is written, reserve() answers nullptr
/// and every call gives the sink's error.
class OutputBuffer {
public:
    // Blocks that stay in the processor's cache while they are filled and copied out cost far
    // less than large ones (measured: 256 KiB blocks took a quarter off a 1M-record run).
    static constexpr std::size_t kDefaultCapacity = std::size_t{256} << 10;

    explicit OutputBuffer(ByteSink& sink, std::size_t capacity = kDefaultCapacity);

    /// Room for `size` bytes, in a block larger than the capacity where `size` is; write them,
    /// then commit() the end.
    char* reserve(std::size_t size) {
        if (static_cast<std::size_t>(limit_ - next_) < size && !makeRoom(size)) {
            return nullptr;
        }
        return next_;
    }
    void commit(char* end) { next_ = end; }
    /// What reserve() gives without handing the block on.
    std::size_t room() const { return static_cast<std::size_t>(limit_ - next_); }

    Status append(std::string_view text);
    Status flush();
    /// Frees the blocks once everything is flushed and the sink is done with them; a later
    /// write gets fresh ones.
    void letGoOfBlocks();
    /// Done while every write so far went through; else the error the sink gave.
    Status written() const { return failure_ ? Status(*failure_) : Status(); }

private:
    bool makeRoom(std::size_t size);
    void growCurrentBlock(std::size_t atLeast);

    ByteSink& sink_;
    std::size_t capacity_;
    std::unique_ptr<char[]> blocks_[2];
    std::size_t blockSizes_[2] = {}; // they start small and grow to the capacity
    int current_ = 0;
    char* next_;
    char* limit_;
    std::optional<RunError> failure_;
};

} // namespace zur
