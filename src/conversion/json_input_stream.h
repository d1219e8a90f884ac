// SPDX-License-Identifier: Apache-2.0
#pragma once
// A RapidJSON input stream over a byte source, read in large blocks, that knows the line it is
// on. JSON holds a raw line end only between tokens (a string cannot, a number or a literal has
// none), so the lines are counted where blanks are passed over, a block at a time, and nowhere
// else: the line of every byte taken is known without a second look at it. A line end taken by
// Take() (which a JSON reader never does) would not be counted.
//
// Its bytes come a block at a time: read from a byte source, from blocks read by someone else,
// or from one span in memory (a block parsed on a thread of its own).

#include "runtime/byte_source.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace zur {

/// Where a stream's bytes come from: blocks in the source's order.
class JsonBlocks {
public:
    /// A block's bytes, and kPadding readable bytes after them; no bytes at the end.
    struct Block {
        const char* bytes = nullptr;
        std::size_t size = 0;
    };
    /// The next block, or the source's read failure where the bytes before it are all had.
    virtual Result<Block> next() = 0;

protected:
    ~JsonBlocks() = default;
};

class JsonInputStream {
public:
    using Ch = char;

    /// Read from `source` a block at a time, as `kReadBytes` at a time.
    explicit JsonInputStream(ByteSource& source);
    explicit JsonInputStream(JsonBlocks& blocks);
    /// Over bytes held elsewhere, followed by kPadding readable bytes; offsets count from them.
    explicit JsonInputStream(std::string_view bytes);
    JsonInputStream(const JsonInputStream&) = delete;
    JsonInputStream& operator=(const JsonInputStream&) = delete;
    ~JsonInputStream();

    // RapidJSON's stream concept: the byte in hand ('\0' at the end of the source), taking it,
    // and its offset from the source's start.
    Ch Peek() const { return *current_; }
    Ch Take() {
        const Ch c = *current_;
        if (current_ != last_) {
            ++current_;
        } else {
            nextBlock();
        }
        return c;
    }
    std::size_t Tell() const { return start_ + static_cast<std::size_t>(current_ - block_); }
    // Not used by a reader, but part of the concept.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

    /// Passes over blanks (space, TAB, CR, LF), counting the line ends among them. Most calls
    /// stand at a token already, and return at the first compare.
    void skipBlanks() {
        if (static_cast<unsigned char>(*current_) > ' ') {
            return;
        }
        skipBlankRun();
    }

    /// The bytes from the one in hand to the end of the block (none at the end of the source),
    /// and moving on by `count` of them (all of them: to the next block). A scan may load up to
    /// kPadding bytes beyond them, which hold no part of the source.
    const char* here() const { return current_; }
    std::size_t buffered() const {
        return atEnd_ ? 0 : static_cast<std::size_t>(last_ - current_) + 1;
    }
    void skip(std::size_t count) {
        if (count < buffered()) {
            current_ += count;
        } else {
            nextBlock();
        }
    }

    /// Moves on to `offset` (not before the byte in hand), over bytes that hold `lineEnds` line
    /// ends and that another parse has read already.
    void jumpTo(std::size_t offset, std::int64_t lineEnds);

    bool atEnd() const { return atEnd_; }
    const std::optional<RunError>& readFailure() const { return failure_; }

    /// The line of the byte in hand, or of one before it on its line (every byte taken since
    /// the last blanks passed over); at the end of the source, the source's last line.
    std::int64_t lineAt(std::size_t offset) const {
        return atEnd_ && offset >= start_ && endsWithBreak_ ? breaks_ : breaks_ + 1;
    }

    static constexpr std::size_t kPadding = 32;
    /// How much is asked of a byte source at a time: large enough that a refill is rare next to
    /// the tokens of a block, small enough to stay in the processor's cache.
    static constexpr std::size_t kReadBytes = std::size_t{1} << 16;

private:
    class SourceBlocks;
    class SpanBlocks;

    void nextBlock();
    void skipBlankRun();

    std::unique_ptr<SourceBlocks> source_;
    std::unique_ptr<SpanBlocks> span_;
    JsonBlocks& blocks_;
    const char* block_ = nullptr;
    const char* current_ = nullptr;
    const char* last_ = nullptr; // the block's last byte
    std::size_t start_ = 0;      // the source offset of the block's first byte
    std::size_t length_ = 0;     // the block's bytes
    bool atEnd_ = false;
    std::optional<RunError> failure_;
    std::int64_t breaks_ = 0;     // line ends before the byte in hand
    bool endsWithBreak_ = false;  // the source's last byte so far ends a line
    char end_[kPadding + 1] = {}; // what is in hand at the end of the source
};

} // namespace zur
