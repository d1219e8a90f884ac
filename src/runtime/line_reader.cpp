// SPDX-License-Identifier: Apache-2.0
#include "runtime/line_reader.h"

#include "runtime/block_memory.h"

#include <algorithm>
#include <cstring>

namespace zur {

namespace {

// Small sources need no large buffer. Large ones get one that still fits the processor's cache,
// since every byte read is looked at straight away; only a long line makes it grow further, up
// to the longest line allowed with as much again to read behind it.
constexpr std::size_t kFirstCapacity = std::size_t{64} << 10;
constexpr std::size_t kUsualCapacity = std::size_t{256} << 10;
// With kMaxLineLength at 2^20 this is 2 MiB plus 2 bytes: room for a kept line of the longest
// allowed length and as much again to read behind it.
constexpr std::size_t kFullCapacity = 2 * LineReader::kMaxLineLength + 2;

} // namespace

LineReader::LineReader(ByteSource& source, bool atTextStart)
    : source_(source), buffer_(newBlock(kFirstCapacity)), capacity_(kFirstCapacity),
      begin_(buffer_.get()), end_(buffer_.get()), atStart_(atTextStart) {}

bool LineReader::fill() {
    // Keep the unfinished line, then read as much as fits behind it.
    const auto kept = static_cast<std::size_t>(end_ - begin_);
    const bool longLine = kept > capacity_ / 2;
    // The first fill never grows the buffer. Later fills grow it fourfold while it is below
    // kUsualCapacity, or when the kept partial line fills more than half of it, capped at
    // kFullCapacity. For example, 64 KiB grows to 256 KiB, then (only for a long line) to 1 MiB,
    // then to kFullCapacity.
    if (filledOnce_ && (capacity_ < kUsualCapacity || longLine) && capacity_ < kFullCapacity) {
        const std::size_t grown = capacity_ * 4 < kFullCapacity ? capacity_ * 4 : kFullCapacity;
        std::unique_ptr<char[]> bigger = newBlock(grown);
        std::memcpy(bigger.get(), begin_, kept);
        buffer_ = std::move(bigger);
        capacity_ = grown;
        begin_ = buffer_.get();
        end_ = begin_ + kept;
    } else if (begin_ != buffer_.get()) {
        // The kept bytes and their new place may overlap, so memmove is needed rather than memcpy.
        std::memmove(buffer_.get(), begin_, kept);
        begin_ = buffer_.get();
        end_ = begin_ + kept;
    }
    filledOnce_ = true;
    Result<std::size_t> count = source_.read(end_, capacity_ - kept);
    if (!count) {
        final_ = LineStatus::ReadFailed;
        readFailure_ = count.error();
        return false;
    }
    // A read of zero bytes is taken as the end of the source.
    if (count.value() == 0) {
        atEof_ = true;
    }
    end_ += count.value();
    return true;
}

Result<std::string_view> LineReader::peek(std::size_t size) {
    constexpr std::size_t kMark = 3;
    // Three more bytes than asked are read, so that `size` bytes still remain once a byte-order
    // mark is passed over. peek only views the mark; readLine still skips it later.
    while (!atEof_ && static_cast<std::size_t>(end_ - begin_) < size + kMark) {
        if (!fill()) {
            return readFailure_;
        }
    }
    std::string_view text(begin_, static_cast<std::size_t>(end_ - begin_));
    if (atStart_ && text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(kMark);
    }
    return text.substr(0, size);
}

Result<std::size_t> LineReader::readBytes(char* buffer, std::size_t size) {
    // Bytes already buffered are handed out first. Only when none are left are a stored failure,
    // the end, or a direct read from the source used.
    if (begin_ < end_) {
        const std::size_t count = std::min(size, static_cast<std::size_t>(end_ - begin_));
        std::memcpy(buffer, begin_, count);
        begin_ += count;
        return count;
    }
    if (final_ == LineStatus::ReadFailed) {
        return readFailure_;
    }
    if (atEof_) {
        return std::size_t{0};
    }
    return source_.read(buffer, size);
}

LineStatus LineReader::nextSlow(std::string_view& line) {
    const LineStatus status = readLine(line);
    // The inline fast path in next() is used only when no mark check is pending and no CR is
    // waiting for its LF.
    steady_ = status == LineStatus::Line && !atStart_ && !skipLineFeed_;
    return status;
}

LineStatus LineReader::readLine(std::string_view& line) {
    if (final_ != LineStatus::Line) {
        return final_;
    }
    for (;;) {
        // A CR at the buffer's end needs the following byte to tell CR LF from a lone CR. The
        // text's start needs three bytes to test for the mark.
        const bool needMore =
            !atEof_ && ((skipLineFeed_ && begin_ == end_) || (atStart_ && end_ - begin_ < 3));
        if (needMore) {
            if (!fill()) {
                return LineStatus::ReadFailed;
            }
            continue;
        }
        if (atStart_) {
            atStart_ = false;
            if (end_ - begin_ >= 3 && std::memcmp(begin_, "\xEF\xBB\xBF", 3) == 0) {
                begin_ += 3;
            }
        }
        if (skipLineFeed_ && begin_ < end_) {
            skipLineFeed_ = false;
            if (*begin_ == '\n') {
                ++begin_;
            }
        }
        // The search resumes past bytes that earlier passes already found free of line ends.
        const char* stop = findLineEnd(begin_ + scanned_, end_);
        if (stop != end_) {
            const auto length = static_cast<std::size_t>(stop - begin_);
            ++lineNumber_;
            if (length > kMaxLineLength) {
                return final_ = LineStatus::TooLong;
            }
            line = std::string_view(begin_, length);
            // For "ab\r\ncd", stop is at offset 2, so after is at 3, which holds '\n'. It is then
            // moved to 4, past the whole CR LF.
            char* after = begin_ + length + 1;
            if (*stop == '\r') {
                if (after < end_) {
                    after += (*after == '\n') ? 1 : 0;
                } else {
                    skipLineFeed_ = true;
                }
            }
            begin_ = after;
            scanned_ = 0;
            return LineStatus::Line;
        }
        const auto pending = static_cast<std::size_t>(end_ - begin_);
        // No line end within more than kMaxLineLength bytes: the line is too long and still gets
        // its number.
        if (pending > kMaxLineLength) {
            ++lineNumber_;
            return final_ = LineStatus::TooLong;
        }
        if (atEof_) {
            // The remaining bytes form an unended last line; the following call finds nothing
            // pending and returns End.
            if (pending == 0) {
                return final_ = LineStatus::End;
            }
            ++lineNumber_;
            line = std::string_view(begin_, pending);
            unended_ = true;
            begin_ = end_;
            scanned_ = 0;
            return LineStatus::Line;
        }
        // scanned_ counts from begin_, so it stays valid after fill moves or copies the kept
        // bytes.
        scanned_ = pending;
        if (!fill()) {
            return LineStatus::ReadFailed;
        }
    }
}

} // namespace zur
