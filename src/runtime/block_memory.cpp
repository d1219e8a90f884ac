// SPDX-License-Identifier: Apache-2.0
#include "runtime/block_memory.h"

#include "runtime/platform.h"

namespace zur {

std::unique_ptr<char[]> newBlock(std::size_t size) {
    std::unique_ptr<char[]> block(new char[size]);
    mapPagesNow(block.get(), size);
    return block;
}

} // namespace zur
