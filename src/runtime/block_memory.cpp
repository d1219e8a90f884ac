// SPDX-License-Identifier: Apache-2.0
#include "runtime/block_memory.h"

#include "runtime/platform.h"

#include <new>

namespace zur {

// The block is handed over with every page already mapped, so a caller filling it takes no page
// fault per page.
std::unique_ptr<char[]> newBlock(std::size_t size) {
    std::unique_ptr<char[]> block(new char[size]);
    mapPagesNow(block.get(), size);
    return block;
}

// Deletes with the same alignment that newLargeBlock allocated with, since aligned operator new
// and delete must be paired.
void LargeBlockRelease::operator()(char* block) const {
    ::operator delete (block, std::align_val_t{kLargeBlockAlignment});
}

LargeBlock newLargeBlock(std::size_t size) {
    LargeBlock block(
        static_cast<char*>(::operator new (size, std::align_val_t{kLargeBlockAlignment})));
    preferLargePages(block.get(), size);
    return block;
}

} // namespace zur
