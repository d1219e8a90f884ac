// SPDX-License-Identifier: Apache-2.0
#include "runtime/run_error.h"

namespace zur {

namespace {

// Builds each RunError from an error number and a description laid out as "<kind>: <where>:
// <what>". Quoted paths are kept printable by quoteForMessage. inSource depends on that layout: it
// can insert a source name only into descriptions whose first separator precedes "line N", as
// typeMismatch and subscriptOutOfRange produce.
std::string describe(std::string_view base, std::string_view where, std::string_view what) {
    std::string text(base);
    text += ": ";
    text += where;
    text += ": ";
    text += what;
    return text;
}

std::string quotePath(std::string_view path) {
    // A path is shown whole, since maxShown is its own length, but control bytes still become '?'.
    return quoteForMessage(path, path.size());
}

std::string lineLabel(std::int64_t line) {
    return "line " + std::to_string(line);
}

} // namespace

std::string RunError::message() const {
    return "Error " + std::to_string(number) + ": " + description;
}

std::string quoteForMessage(std::string_view text, std::size_t maxShown) {
    // A field may be a megabyte of binary junk; a message box needs a short, printable excerpt.
    std::string shown = "'";
    // Stops at the end of the text or at maxShown bytes, whichever comes first. Bytes of 128 and
    // above pass unchanged.
    for (std::size_t i = 0; i < text.size() && i < maxShown; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // "a\tb" is shown as 'a?b'.
        shown += (byte < 32 || byte == 127) ? '?' : static_cast<char>(byte);
    }
    // A 100-byte text with the default limit shows its first 60 bytes, then "...".
    if (text.size() > maxShown) {
        shown += "...";
    }
    shown += "'";
    return shown;
}

RunError fileNotFound(std::string_view path) {
    return {kFileNotFound, describe("File not found", quotePath(path), "no such file")};
}

RunError noFile(std::string_view what) {
    return {kFileNotFound, "File not found: " + std::string(what)};
}

RunError accessError(std::string_view what) {
    return {kPathFileAccess, "Path/File access error: " + std::string(what)};
}

RunError fileAccessError(std::string_view path, std::string_view what) {
    return {kPathFileAccess, describe("Path/File access error", quotePath(path), what)};
}

RunError fileRefused(std::string_view path, std::string_view why) {
    return {kPathFileAccess, "Path/File access error: " + quotePath(path) + " " + std::string(why) +
                                 "; nothing written"};
}

RunError typeMismatch(std::int64_t line, std::string_view what) {
    return {kTypeMismatch, describe("Type mismatch", lineLabel(line), what)};
}

RunError damagedFile(std::string_view path, std::string_view what) {
    return {kTypeMismatch,
            "Type mismatch: " + quotePath(path) + " is damaged: " + std::string(what)};
}

RunError subscriptOutOfRange(std::int64_t line, std::string_view what) {
    return {kSubscriptOutOfRange, describe("Subscript out of range", lineLabel(line), what)};
}

RunError inSource(RunError error, std::string_view name) {
    const std::size_t where = error.description.find(": line ");
    if (where != std::string::npos && error.description.find(": ") == where) {
        error.description.insert(where + 2, std::string(name) + ": ");
    }
    return error;
}

} // namespace zur
