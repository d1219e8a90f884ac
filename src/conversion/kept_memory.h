// SPDX-License-Identifier: Apache-2.0
#pragma once
// Memory for the readings a collector keeps until they can be put in order: large blocks handed
// out front to back and let go of together, on large pages where the system has them. Readings
// put in order are replayed in an order unrelated to where they lie, and over small pages nearly
// every such access would miss the processor's cache of addresses.

#include "runtime/block_memory.h"
#include "runtime/platform.h"

#include <cstddef>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace zur {

class KeptMemory {
public:
    static constexpr std::size_t kBlock = std::size_t{4} << 20;

    /// `size` bytes aligned to `alignment` (a power of two, at most kLargeBlockAlignment), valid
    /// as long as this memory is.
    char* take(std::size_t size, std::size_t alignment) {
        if (size > kBlock / 4) {
            // Rare and large (a container's index): a block of its own.
            const std::size_t whole =
                (size + kLargeBlockAlignment - 1) / kLargeBlockAlignment * kLargeBlockAlignment;
            large_.push_back(newLargeBlock(whole));
            return large_.back().get();
        }
        std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
        if (blocks_.empty() || at + size > kBlock) {
            blocks_.push_back(nextBlock());
            at = 0;
        }
        used_ = at + size;
        return blocks_.back().get() + at;
    }

    KeptMemory() = default;
    KeptMemory(const KeptMemory&) = delete;
    KeptMemory& operator=(const KeptMemory&) = delete;
    ~KeptMemory() {
        if (preparing_.joinable()) {
            preparing_.join();
        }
    }

private:
    LargeBlock nextBlock() {
        LargeBlock block;
        if (preparing_.joinable()) {
            preparing_.join();
            block = std::move(prepared_);
        } else {
            block = newLargeBlock(kBlock);
        }
        // Past its first block a record is a large one: the next block's pages are mapped on a
        // thread of their own meanwhile, so that the thread keeping the readings does not wait
        // for each page to be cleared as it first touches it.
        if (!blocks_.empty()) {
            preparing_ = std::thread([this] {
                prepared_ = newLargeBlock(kBlock);
                mapPagesNow(prepared_.get(), kBlock);
            });
        }
        return block;
    }

    std::vector<LargeBlock> blocks_; // the last is being filled
    std::vector<LargeBlock> large_;
    std::size_t used_ = 0;
    std::thread preparing_;
    LargeBlock prepared_; // once preparing_ is done
};

/// Allocates from a KeptMemory for a container of kept readings. What the container lets go of
/// stays taken until the memory as a whole goes.
template <class T> class KeptAllocator {
public:
    using value_type = T;

    explicit KeptAllocator(std::shared_ptr<KeptMemory> memory) : memory_(std::move(memory)) {}
    template <class U>
    KeptAllocator(const KeptAllocator<U>& other) // NOLINT: converting, as allocators are
        : memory_(other.memory()) {}

    T* allocate(std::size_t n) {
        return reinterpret_cast<T*>(memory_->take(n * sizeof(T), alignof(T)));
    }
    void deallocate(T*, std::size_t) {}

    const std::shared_ptr<KeptMemory>& memory() const { return memory_; }
    template <class U> bool operator==(const KeptAllocator<U>& other) const {
        return memory_ == other.memory();
    }

private:
    std::shared_ptr<KeptMemory> memory_;
};

} // namespace zur
