// SPDX-License-Identifier: Apache-2.0
#include "conversion/source_form.h"

#include "conversion/csv_reader.h"
#include "conversion/line_kind.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zur {

namespace {

// Bytes no text holds: a NUL, or (where no line ends) mostly control bytes. A GeoJSON document
// may be one long line, and UTF-16 text and the packed formats are named by the reader of the
// tab-separated layouts, which knows them by their first line.
bool isBinary(std::string_view bytes) {
    const std::size_t lead = bytes.find_first_not_of(" \t\r\n");
    if (lead != std::string_view::npos && bytes[lead] == '{') {
        return false;
    }
    const std::string_view firstLine = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (isUtf16Line(firstLine) || !packedFormatOf(firstLine).empty()) {
        return false;
    }
    if (bytes.find('\0') != std::string_view::npos) {
        return true;
    }
    if (firstLine.size() != bytes.size()) {
        return false;
    }
    std::size_t controls = 0;
    for (const char c : bytes) {
        controls += static_cast<unsigned char>(c) < 32 && c != '\t' ? 1 : 0;
    }
    return controls * 2 > bytes.size();
}

} // namespace

Result<SourceForm> sourceFormOf(std::string_view firstBytes) {
    if (isBinary(firstBytes.substr(0, kFormBytes))) {
        return typeMismatch(1, "the file is a binary file, not a ZUR file");
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto first = std::find_if_not(firstBytes.begin(), firstBytes.end(), blank);
    if (first != firstBytes.end() && *first == '{') {
        return SourceForm::GeoJson;
    }
    const std::string_view line = firstBytes.substr(0, firstBytes.find_first_of("\r\n"));
    std::vector<std::string_view> fields;
    std::string scratch;
    if (splitCsvLine(line, 1, fields, scratch) && isCsvHeader(fields)) {
        return SourceForm::Csv;
    }
    return SourceForm::Tab;
}

Result<SourceForm> sourceFormOf(LineReader& lines) {
    const auto firstBytes = lines.peek(kFormBytes);
    return firstBytes ? sourceFormOf(firstBytes.value()) : Result<SourceForm>(SourceForm::Tab);
}

} // namespace zur
