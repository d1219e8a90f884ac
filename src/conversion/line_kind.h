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

} // namespace zur
