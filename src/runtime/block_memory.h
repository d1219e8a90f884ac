// SPDX-License-Identifier: Apache-2.0
#pragma once
// Memory for the large blocks that text is read into and written from.

#include <cstddef>
#include <memory>

namespace zur {

/// A block of `size` bytes whose pages are mapped at once: filling a fresh block page by page
/// otherwise takes one page fault per 4 KiB, and faults are dear on virtual machines.
std::unique_ptr<char[]> newBlock(std::size_t size);

/// The alignment of a large block: that of the systems' large pages.
inline constexpr std::size_t kLargeBlockAlignment = std::size_t{2} << 20;
struct LargeBlockRelease {
    void operator()(char* block) const;
};
using LargeBlock = std::unique_ptr<char[], LargeBlockRelease>;
/// A block of `size` bytes (a whole number of kLargeBlockAlignment) for data kept for a whole
/// run and reached in any order, on large pages where the system gives them.
LargeBlock newLargeBlock(std::size_t size);

} // namespace zur
