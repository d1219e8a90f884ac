// SPDX-License-Identifier: Apache-2.0
#pragma once
// Memory for the large blocks that text is read into and written from.

#include <cstddef>
#include <memory>

namespace zur {

/// A block of `size` bytes whose pages are mapped at once: filling a fresh block page by page
/// otherwise takes one page fault per 4 KiB, and faults are dear on virtual machines.
std::unique_ptr<char[]> newBlock(std::size_t size);

} // namespace zur
