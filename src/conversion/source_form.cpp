#include "conversion/source_form.h"

#include "conversion/csv_reader.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zur {

Result<SourceForm> sourceFormOf(std::string_view firstBytes) {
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

} // namespace zur
