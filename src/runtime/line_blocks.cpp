// SPDX-License-Identifier: Apache-2.0
#include "runtime/line_blocks.h"

#include "runtime/byte_scan.h"
#include "runtime/platform.h"

#include <algorithm>
#include <cstring>

namespace zur {

namespace {

constexpr std::size_t kSmallestBlock = 64;
// Read ahead to tell a small source, within what a line reader holds anyway.
constexpr std::size_t kSmallSource = (std::size_t{256} << 10) - 3;
constexpr std::uint64_t kWorthBlocks = std::uint64_t{16} << 20;
constexpr std::size_t kMostThreads = 4;
constexpr std::size_t kFirstBlock = std::size_t{32} << 10;

} // namespace

Result<std::size_t> RestOfSource::read(char* buffer, std::size_t size) {
    if (!held_.empty()) {
        const std::size_t count = std::min(size, held_.size());
        std::memcpy(buffer, held_.data(), count);
        held_.remove_prefix(count);
        return count;
    }
    if (failure_) {
        return *failure_;
    }
    return reader_.readBytes(buffer, size);
}

void LineBlockSource::readUpTo(char* bytes, std::size_t& size, std::size_t wanted) {
    while (size < wanted) {
        const Result<std::size_t> got = reader_.readBytes(bytes + size, wanted - size);
        if (!got) {
            failure_ = got.error();
            return;
        }
        if (got.value() == 0) {
            atEnd_ = true;
            return;
        }
        size += got.value();
    }
}

bool LineBlockSource::next(LineBlock& block) {
    if (atEnd_ || stopped_) {
        return false;
    }
    // The first block is read line by line while the other threads wait for its layout: only
    // as much as a source's header and first readings take.
    std::size_t wanted = first_ ? std::min(next_, kFirstBlock) : next_;
    next_ = std::min(bytes_, wanted * 2);
    if (block.capacity < bytes_) {
        // Each of the full size from the start: the blocks go round.
        block.bytes.reset(new char[bytes_]); // not zeroed: only what is read is touched
        block.capacity = bytes_;
    }
    char* const bytes = block.bytes.get();
    std::memcpy(bytes, held_.data(), held_.size());
    std::size_t size = held_.size();
    held_.clear();
    for (;;) {
        readUpTo(bytes, size, wanted);
        // A smaller block without a line feed is read on to the full size, as the first
        // blocks were before, rather than leave the rest of the source to the lines.
        if (wanted == bytes_ || failure_ || atEnd_ ||
            std::string_view(bytes, size).find('\n') != std::string_view::npos) {
            break;
        }
        wanted = bytes_;
    }
    if (first_) {
        first_ = false;
        if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
            std::memmove(bytes, bytes + 3, size - 3);
            size -= 3;
        }
    }
    if (failure_) {
        held_.assign(bytes, size);
        stopped_ = true;
        return false;
    }
    if (!atEnd_) {
        const std::size_t lineFeed = std::string_view(bytes, size).rfind('\n');
        if (lineFeed == std::string_view::npos) {
            held_.assign(bytes, size);
            stopped_ = true;
            return false;
        }
        held_.assign(bytes + lineFeed + 1, size - lineFeed - 1);
        size = lineFeed + 1;
    }
    block.size = size;
    return true;
}

bool nextBlockLine(const char*& at, const char* end, std::string_view& line, bool& ended) {
    const char* const stop = findLineEnd(at, end);
    const auto length = static_cast<std::size_t>(stop - at);
    if (length > LineReader::kMaxLineLength) {
        return false;
    }
    line = std::string_view(at, length);
    ended = stop != end && (stop[0] == '\n' || stop + 1 != end);
    at =
        stop == end ? end : stop + ((stop[0] == '\r' && stop + 1 < end && stop[1] == '\n') ? 2 : 1);
    return true;
}

bool blocksWorthThreads(const LineBlocks& blocks) {
    // Parsing blocks side by side costs more in all than reading the lines one after another:
    // worth it where the machine has cores besides those taking the readings and the pass.
    return !blocks.byLines && (blocks.threads != 0 || usableProcessors() >= 4);
}

std::size_t blockThreads(const LineBlocks& blocks) {
    if (blocks.threads != 0) {
        return blocks.threads;
    }
    // The taking of the readings and the pass have a thread each already.
    const std::size_t cores = std::max<std::size_t>(2, usableProcessors());
    return std::clamp<std::size_t>(cores - 2, 1, kMostThreads);
}

bool isSmallSource(LineReader& reader, const LineBlocks& blocks) {
    // Below some megabytes the threads' start and the blocks' own work cost what they win; a
    // source of unknown size (one being inflated) is told by its start alone.
    const std::optional<std::uint64_t> size = reader.source().sizeHint();
    if (blocks.threads == 0 && size && *size < kWorthBlocks) {
        return true;
    }
    const std::size_t small = std::min(blockBytes(blocks), kSmallSource);
    const Result<std::string_view> start = reader.peek(small);
    return start && start.value().size() < small;
}

std::size_t blockBytes(const LineBlocks& blocks) {
    return std::max(blocks.bytes, kSmallestBlock);
}

} // namespace zur
