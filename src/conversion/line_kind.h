#pragma once
// What a source line is, judged by its bytes alone.

#include <string_view>

namespace zur {

/// A comment line starts with "#"; a "#" anywhere else is ordinary text.
inline bool isCommentLine(std::string_view line) {
    return !line.empty() && line.front() == '#';
}

/// Empty, or blanks and tabs only: at the very end of a file such lines are padding, not records.
inline bool isBlankLine(std::string_view line) {
    for (const char c : line) {
        if (c != ' ' && c != '\t') {
            return false;
        }
    }
    return true;
}

/// The first line of a file saved as UTF-16: a byte-order mark, or NUL as every other byte.
inline bool isUtf16Line(std::string_view line) {
    if (line.size() >= 2 &&
        ((line[0] == '\xFF' && line[1] == '\xFE') || (line[0] == '\xFE' && line[1] == '\xFF'))) {
        return true;
    }
    if (line.size() < 2) {
        return false;
    }
    bool evenNul = true;
    bool oddNul = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        (i % 2 == 0 ? evenNul : oddNul) = (i % 2 == 0 ? evenNul : oddNul) && line[i] == '\0';
    }
    return evenNul || oddNul;
}

} // namespace zur
