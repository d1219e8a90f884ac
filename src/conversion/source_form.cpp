#include "conversion/source_form.h"

#include "conversion/csv_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zur {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A first line longer than a line may be is no CSV header: the decision reads no further.
constexpr std::size_t kLookedAt = (std::size_t{1} << 20) + 8;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view withoutMark(std::string_view start) {
    return start.starts_with(kByteOrderMark) ? start.substr(kByteOrderMark.size()) : start;
}

// Whether `start` holds enough to decide: its first line's end and a byte that is no blank.
bool decidable(std::string_view start) {
    const std::string_view text = withoutMark(start);
    const bool lineEnded = text.find_first_of("\r\n") != std::string_view::npos;
    const bool nonBlank = std::find_if_not(text.begin(), text.end(), isBlank) != text.end();
    return lineEnded && nonBlank;
}

} // namespace

SourceForm sourceFormOf(std::string_view start) {
    const std::string_view text = withoutMark(start);
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    if (first != text.end() && *first == '{') {
        return SourceForm::GeoJson;
    }
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    std::vector<std::string_view> fields;
    std::string scratch;
    if (splitCsvLine(line, 1, fields, scratch) && isCsvHeader(fields)) {
        return SourceForm::Csv;
    }
    return SourceForm::TabSeparated;
}

SourceForm FormDecidingSource::decide() {
    if (form_) {
        return *form_;
    }
    while (start_.size() < kLookedAt) {
        const std::size_t before = start_.size();
        start_.resize(std::min(kLookedAt, before + (std::size_t{1} << 16)));
        auto got = source_.read(start_.data() + before, start_.size() - before);
        if (!got) {
            failure_ = got.error();
            start_.resize(before);
            break;
        }
        start_.resize(before + got.value());
        if (got.value() == 0) {
            break;
        }
        if (decidable(start_)) {
            break;
        }
    }
    form_ = failure_ ? SourceForm::TabSeparated : sourceFormOf(start_);
    return *form_;
}

Result<std::size_t> FormDecidingSource::read(char* buffer, std::size_t size) {
    if (!form_) {
        decide();
    }
    if (handedOn_ < start_.size()) {
        const std::size_t count = std::min(size, start_.size() - handedOn_);
        std::memcpy(buffer, start_.data() + handedOn_, count);
        handedOn_ += count;
        return count;
    }
    if (failure_) {
        return *failure_;
    }
    return source_.read(buffer, size);
}

} // namespace zur
