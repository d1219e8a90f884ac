// SPDX-License-Identifier: Apache-2.0
#pragma once
// Splits a byte source into lines. A line ends at CR LF, at a lone CR or at a lone LF; a last
// line without an ending still counts. A UTF-8 byte-order mark before the first line is not
// part of it. Lines are numbered from 1 as they are read.

#include "runtime/byte_scan.h"
#include "runtime/byte_source.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zur {

/// What LineReader::next() found: a line, the end, or (for good) a line too long or a read
/// that failed.
enum class LineStatus { Line, End, TooLong, ReadFailed };

class LineReader {
public:
    /// No line of a real source comes near this; anything longer is not a data file, and
    /// stopping here keeps memory bounded whatever the source holds.
    static constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

    /// `atTextStart`: the source's first byte is the text's, where a byte-order mark may stand;
    /// false for bytes from within a text.
    explicit LineReader(ByteSource& source, bool atTextStart = true);

    /// The next line, valid until the next call. TooLong and ReadFailed are final.
    LineStatus next(std::string_view& line) {
        // The usual case, decided here: the line and the byte after its end are in the buffer.
        if (steady_) {
            const char* const stop = findLineEnd(begin_, end_);
            const auto length = static_cast<std::size_t>(stop - begin_);
            if (end_ - stop >= 2 && length <= kMaxLineLength) {
                ++lineNumber_;
                line = std::string_view(begin_, length);
                begin_ += length + ((stop[0] == '\r' && stop[1] == '\n') ? 2 : 1);
                return LineStatus::Line;
            }
        }
        return nextSlow(line);
    }

    /// Before the first next(): up to the first `size` bytes of the text (a byte-order mark
    /// passed over), read ahead now and still to be read as lines. Fails as next() then will.
    Result<std::string_view> peek(std::size_t size);
    /// Instead of lines: the text's bytes from where reading stopped (before the first next(),
    /// its very first byte), as ByteSource::read gives them, for a form not read as lines.
    Result<std::size_t> readBytes(char* buffer, std::size_t size);

    /// The line last returned is the source's last, and no line end follows it.
    bool lineUnended() const { return unended_; }

    /// The number of the line last returned, or of the line that was too long.
    std::int64_t lineNumber() const { return lineNumber_; }

    ByteSource& source() { return source_; }
    /// What stopped the reading, once next() said ReadFailed.
    const RunError& readFailure() const { return readFailure_; }

private:
    LineStatus nextSlow(std::string_view& line);
    LineStatus readLine(std::string_view& line);
    bool fill();

    ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    char* begin_;
    char* end_;
    std::size_t scanned_ = 0; // bytes after begin_ already known to hold no line end
    std::int64_t lineNumber_ = 0;
    bool atEof_ = false;
    LineStatus final_ = LineStatus::Line; // once End, TooLong or ReadFailed, always that
    RunError readFailure_;
    bool skipLineFeed_ = false; // the last line ended in a CR at the end of the buffer
    bool atStart_ = true;
    bool filledOnce_ = false;
    bool steady_ = false; // none of the cases above: the next line needs no special care
    bool unended_ = false;
};

} // namespace zur
