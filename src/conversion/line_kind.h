// SPDX-License-Identifier: Apache-2.0
#pragma once
// What a source line is, judged by its bytes alone.

#include <string_view>
#include <utility>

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

/// What a file's first line shows it to be, when it is packed in a format that is not read (a
/// download saved zipped, say): "a zip archive" and the like; empty otherwise. Gzip is read.
inline std::string_view packedFormatOf(std::string_view firstLine) {
    using namespace std::string_view_literals;
    static constexpr std::pair<std::string_view, std::string_view> kFormats[] = {
        {"PK\x03\x04"sv, "a zip archive"},
        {"PK\x05\x06"sv, "a zip archive"},
        {"7z\xBC\xAF\x27\x1C"sv, "a 7z archive"},
        {"\xFD"
         "7zXZ\0"sv,
         "an xz file"},
        {"\x28\xB5\x2F\xFD"sv, "a zstd file"},
    };
    for (const auto& [magic, name] : kFormats) {
        if (firstLine.starts_with(magic)) {
            return name;
        }
    }
    // A text line may well begin "BZh": bzip2 follows it with a block size of 1 to 9 and the
    // six bytes that begin a block (or end an empty stream).
    if (firstLine.size() >= 10 && firstLine.starts_with("BZh"sv) && firstLine[3] >= '1' &&
        firstLine[3] <= '9' &&
        (firstLine.substr(4, 6) == "1AY&SY"sv ||
         firstLine.substr(4, 6) == "\x17\x72\x45\x38\x50\x90"sv)) {
        return "a bzip2 file";
    }
    return {};
}

/// A web page (a saved error page of the archive, say): markup from its first character on.
inline bool isMarkupLine(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    if (i + 1 >= line.size() || line[i] != '<') {
        return false;
    }
    const char next = line[i + 1];
    return next == '!' || next == '?' || (next >= 'a' && next <= 'z') ||
           (next >= 'A' && next <= 'Z');
}

/// A column-definition line: TAB-separated fields such as "5s", "15s", "20d", "14n" (a width,
/// then letters for the kind). A reading always has a field with other bytes than these.
inline bool isColumnDefinitionLine(std::string_view line) {
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
            ++i;
        }
        std::size_t letters = 0;
        while (i < line.size() &&
               ((line[i] >= 'a' && line[i] <= 'z') || (line[i] >= 'A' && line[i] <= 'Z'))) {
            ++i;
            ++letters;
        }
        if (letters == 0) {
            return false;
        }
        if (i == line.size()) {
            return true;
        }
        if (line[i++] != '\t') {
            return false;
        }
    }
}

/// The number of TAB-separated fields of a line.
inline std::size_t fieldCount(std::string_view line) {
    std::size_t count = 1;
    for (const char c : line) {
        count += c == '\t' ? 1 : 0;
    }
    return count;
}

} // namespace zur
