// SPDX-License-Identifier: Apache-2.0
#pragma once
// A line-based source read in large blocks that end at a line feed, so that each holds whole
// lines: a thread reads the blocks, a few more parse them side by side, and the calling thread
// takes them in file order. A reader of one form supplies the parse and the taking; what a
// block's parse left, and the bytes no block holds, are read line by line on the calling
// thread, which tells the same as reading the whole source so would.

#include "runtime/batch_queue.h"
#include "runtime/line_reader.h"
#include "runtime/ordered_jobs.h"
#include "runtime/run_error.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace zur {

struct LineBlocks {
    // A block's size, as read; the first, read line by line while the threads wait for what
    // it tells, is at most 32 KiB.
    std::size_t bytes = std::size_t{1} << 20;
    /// Threads parsing blocks. 0: as many as the machine has to spare, and none (the lines read
    /// one after another) on a machine of few cores, where the blocks' own work costs more
    /// than the threads win.
    std::size_t threads = 0;
    bool byLines = false; // the lines read one after another, whatever the machine
};

/// The bytes of one block: whole lines, the last ended by a line feed unless the source ends.
struct LineBlock {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
    std::string_view text() const { return {bytes.get(), size}; }
};

/// The source from where the blocks stopped: the bytes read and in no block, then the failure
/// that stopped the reading, or else the rest of the source.
class RestOfSource final : public ByteSource {
public:
    RestOfSource(std::string_view held, const std::optional<RunError>& failure, LineReader& reader)
        : held_(held), failure_(failure), reader_(reader) {}
    Result<std::size_t> read(char* buffer, std::size_t size) override;

private:
    std::string_view held_;
    const std::optional<RunError>& failure_;
    LineReader& reader_;
};

/// The source cut into blocks that end at a line feed, read one after another. The first ones
/// are smaller, from a sixteenth of `bytes` (and at most 32 KiB), each twice the one before: the
/// first block's parse is waited for before anything is taken, and a taking that stops early (a
/// stream that finds its readings out of order) waits for the blocks being parsed.
class LineBlockSource {
public:
    LineBlockSource(LineReader& reader, std::size_t bytes)
        : reader_(reader), bytes_(bytes), next_(std::max<std::size_t>(1, bytes / 16)) {}

    /// The next block, read into `block`; false once the source is read to its end or where
    /// the rest is for the line-by-line way (rest()).
    bool next(LineBlock& block);
    bool atEnd() const { return atEnd_; }
    /// Where blocks stopped before the end: a line that no block holds, or a read that failed.
    bool stopped() const { return stopped_; }
    RestOfSource rest() { return RestOfSource(held_, failure_, reader_); }

private:
    void readUpTo(char* bytes, std::size_t& size, std::size_t wanted);

    LineReader& reader_;
    const std::size_t bytes_;
    std::size_t next_; // the next block's size
    std::string held_; // read after the last block's last line feed
    std::optional<RunError> failure_;
    bool first_ = true;
    bool atEnd_ = false;
    bool stopped_ = false;
};

/// The line that starts at `at`, before `end`, as a line reader would find it, `at` moved to the
/// next one; false for a line longer than a line reader takes. `ended`: the block shows the
/// line's end whole (not the source's last line without one, nor a CR its last byte).
bool nextBlockLine(const char*& at, const char* end, std::string_view& line, bool& ended);

/// How far a block's parse went: its first `bytes`, `lines` lines.
struct BlockLinesTaken {
    std::size_t bytes = 0;
    std::int64_t lines = 0;
};

/// The block's lines handed to `take(line, number, ended)` (numbered from 1, `ended` as
/// nextBlockLine() says) for as long as it takes them (says true).
template <class Take> BlockLinesTaken takeBlockLines(const LineBlock& block, Take take) {
    const char* const begin = block.bytes.get();
    const char* const end = begin + block.size;
    const char* at = begin;
    std::int64_t lines = 0;
    while (at < end) {
        const char* const start = at;
        std::string_view line;
        bool ended = false;
        if (!nextBlockLine(at, end, line, ended) || !take(line, lines + 1, ended)) {
            at = start;
            break;
        }
        ++lines;
    }
    return BlockLinesTaken{static_cast<std::size_t>(at - begin), lines};
}

/// Whether blocks are read side by side at all, and on how many threads.
bool blocksWorthThreads(const LineBlocks& blocks);
std::size_t blockThreads(const LineBlocks& blocks);
/// A small source, as most are, is read line by line where its lines already lie: one under
/// 16 MiB where its size is known (and the threads are the machine's choice), else one that
/// ends within its first 256 KiB. One whose read fails that soon is read in blocks, which hand
/// on every line before the failure, as reading it line by line from the start would.
bool isSmallSource(LineReader& reader, const LineBlocks& blocks);
std::size_t blockBytes(const LineBlocks& blocks);

/// The source's blocks after `first` read on a thread of their own, `assume(block)` called
/// there on each before it is parsed by `parse` on one of `threads` more, then `take(block)`
/// here in order, until one fails.
template <class Block, class Parse, class Assume, class Take>
Status takeBlocksInOrder(LineBlockSource& source, Block& first, std::size_t threads, Parse parse,
                         Assume assume, Take take) {
    // The first block is one of those that go round. The pool is ended first, since its
    // threads may still be parsing blocks where the taking stopped early.
    BatchQueue<Block> blocks(threads + 2);
    OrderedJobs<Block> jobs(threads, parse);
    Block* const spare = blocks.empty();
    std::swap(*spare, first);
    jobs.submit(spare);
    std::thread reading([&] {
        while (Block* block = blocks.empty()) {
            if (!source.next(block->lines)) {
                break;
            }
            assume(*block);
            jobs.submit(block);
        }
        jobs.close();
    });
    Status status;
    while (Block* block = jobs.next()) {
        status = take(*block);
        if (!status) {
            break;
        }
        blocks.giveBack(block);
    }
    blocks.stop();
    reading.join();
    return status;
}

/// Every line of `reader` (which has given none yet) to `taker`, in blocks where that is worth
/// it: the taker's byLines(LineReader&) and byLines(std::string_view) read lines one after
/// another, first(Block&) readies the first block's assumptions, assume(Block&) those of a
/// later one (on the reading thread), and take(Block&) hands on what a block's parse found
/// and reads the rest of it line by line. `Block` holds its bytes as `lines`.
template <class Block, class Taker, class Parse>
Status readLinesInBlocks(LineReader& reader, Taker& taker, const LineBlocks& blocks, Parse parse) {
    const std::size_t bytes = blockBytes(blocks);
    if (!blocksWorthThreads(blocks) || isSmallSource(reader, blocks)) {
        return taker.byLines(reader);
    }
    LineBlockSource source(reader, bytes);
    Block first;
    if (source.next(first.lines)) {
        if (source.atEnd()) {
            // One block: not worth a thread, nor keeping its readings for one.
            if (Status taken = taker.byLines(first.lines.text()); !taken) {
                return taken;
            }
        } else {
            if (Status taken = taker.first(first); !taken) {
                return taken;
            }
            if (Status taken = takeBlocksInOrder(
                    source, first, blockThreads(blocks), parse,
                    [&](Block& block) { taker.assume(block); },
                    [&](Block& block) { return taker.take(block); });
                !taken) {
                return taken;
            }
        }
    }
    if (source.stopped()) {
        RestOfSource rest = source.rest();
        LineReader restLines(rest, false);
        return taker.byLines(restLines);
    }
    return {};
}

} // namespace zur
