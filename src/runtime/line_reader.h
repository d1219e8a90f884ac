#pragma once
// Splits a byte source into lines. A line ends at CR LF, at a lone CR or at a lone LF; a last
// line without an ending still counts. A UTF-8 byte-order mark before the first line is not
// part of it. Lines are numbered from 1 as they are read.

#include "runtime/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zur {

class LineReader {
public:
    /// No line of a real source comes near this; anything longer is not a data file, and
    /// stopping here keeps memory bounded whatever the source holds.
    static constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

    enum class Status { Line, End, TooLong, ReadFailed };

    explicit LineReader(ByteSource& source);

    /// The next line, valid until the next call. TooLong and ReadFailed are final.
    Status next(std::string_view& line);

    /// The number of the line last returned, or of the line that was too long.
    std::int64_t lineNumber() const { return lineNumber_; }

    ByteSource& source() { return source_; }

private:
    bool fill();

    ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    char* begin_;
    char* end_;
    std::size_t scanned_ = 0; // bytes after begin_ already known to hold no line end
    std::int64_t lineNumber_ = 0;
    bool atEof_ = false;
    Status final_ = Status::Line; // once End, TooLong or ReadFailed, always that
    bool skipLineFeed_ = false;   // the last line ended in a CR at the end of the buffer
    bool atStart_ = true;
    bool filledOnce_ = false;
};

/// The first CR or LF in [begin, end), or end.
const char* findLineEnd(const char* begin, const char* end);

} // namespace zur
