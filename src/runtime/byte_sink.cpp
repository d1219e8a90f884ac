// SPDX-License-Identifier: Apache-2.0
#include "runtime/byte_sink.h"

#include "runtime/block_memory.h"

#include <cstring>

namespace zur {

namespace {

// A block's first size is 64 KiB, or the whole capacity where that is smaller.
constexpr std::size_t kFirstBlock = std::size_t{64} << 10;

std::size_t firstBlock(std::size_t capacity) {
    return kFirstBlock < capacity ? kFirstBlock : capacity;
}

} // namespace

OutputBuffer::OutputBuffer(ByteSink& sink, std::size_t capacity)
    : sink_(sink), capacity_(capacity), next_(nullptr), limit_(nullptr) {
    growCurrentBlock(firstBlock(capacity));
}

void OutputBuffer::growCurrentBlock(std::size_t atLeast) {
    // Only called while the current block holds nothing and no sink still reads it.
    std::size_t size = blockSizes_[current_] == 0 ? atLeast : blockSizes_[current_] * 4;
    size = size > capacity_ ? capacity_ : size;
    // A row longer than the capacity (a field of many bytes) is given a block of its own size.
    size = size < atLeast ? atLeast : size;
    blocks_[current_] = newBlock(size);
    blockSizes_[current_] = size;
    next_ = blocks_[current_].get();
    limit_ = next_ + size;
}

bool OutputBuffer::makeRoom(std::size_t size) {
    // Flushing empties the current block, which also makes the other block current.
    if (!flush().ok()) {
        return false;
    }
    // If that block still cannot take `size` bytes, it is replaced by one of at least `size`
    // bytes.
    if (static_cast<std::size_t>(limit_ - next_) < size) {
        growCurrentBlock(size);
    }
    return true;
}

Status OutputBuffer::flush() {
    if (failure_) {
        return *failure_;
    }
    char* const block = blocks_[current_].get();
    const auto size = static_cast<std::size_t>(next_ - block);
    if (size == 0) {
        return {};
    }
    // The error is kept in failure_, so every later flush returns it without writing.
    if (Status done = sink_.write(block, size); !done) {
        failure_ = done.error();
        return done;
    }
    // The block just written stays untouched, because the sink may go on reading it until its next
    // write.
    current_ = 1 - current_;
    if (blockSizes_[current_] < capacity_) {
        // A block below the capacity is grown before reuse; a never-used one gets the first size.
        // A block at the capacity is reused as it is.
        growCurrentBlock(blockSizes_[current_] == 0 ? firstBlock(capacity_) : 0);
    } else {
        next_ = blocks_[current_].get();
        limit_ = next_ + blockSizes_[current_];
    }
    return {};
}

void OutputBuffer::letGoOfBlocks() {
    for (int i = 0; i < 2; ++i) {
        blocks_[i].reset();
        blockSizes_[i] = 0;
    }
    // With both pointers null, the next reserve or append finds no room and goes through makeRoom
    // for a fresh block.
    next_ = nullptr;
    limit_ = nullptr;
}

Status OutputBuffer::append(std::string_view text) {
    while (!text.empty()) {
        // A full block is flushed first. Once the sink has failed, the rest of `text` is dropped
        // and the kept error is returned.
        if (next_ == limit_ && !makeRoom(1)) {
            return written();
        }
        const std::size_t room = static_cast<std::size_t>(limit_ - next_);
        const std::size_t step = text.size() < room ? text.size() : room;
        std::memcpy(next_, text.data(), step);
        next_ += step;
        text.remove_prefix(step);
    }
    return written();
}

} // namespace zur
