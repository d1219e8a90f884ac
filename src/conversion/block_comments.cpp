// SPDX-License-Identifier: Apache-2.0
#include "conversion/block_comments.h"

#include "conversion/source_layout.h"

#include <optional>

namespace zur {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The next word of `text`, which loses it and the blanks before it.
std::string_view nextWord(std::string_view& text) {
    // Leading blanks are skipped. At the end of the text the word is empty. What remains keeps its
    // own leading blanks for the next call.
    std::size_t start = 0;
    while (start < text.size() && isBlank(text[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < text.size() && !isBlank(text[end])) {
        ++end;
    }
    const std::string_view word = text.substr(start, end - start);
    text.remove_prefix(end);
    return word;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    // Trailing CR and LF go too, so a line read with its ending keeps only its words.
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

} // namespace

BlockNames namesFromComments(const std::vector<std::string>& comments, std::string_view agency,
                             std::string_view station, std::string_view flowColumn) {
    BlockNames names;
    const std::optional<SeriesColumn> series = seriesColumnOf(flowColumn);
    for (const std::string& comment : comments) {
        std::string_view text = std::string_view(comment).substr(1); // after the "#"
        const std::string_view first = nextWord(text);
        const std::string_view second = nextWord(text);
        // Only the first matching comment names the site, and an empty agency never matches. For
        // "#  AGENCY 01010000 A RIVER NEAR A TOWN" with that agency and station, the name is "A
        // RIVER NEAR A TOWN".
        if (names.siteName.empty() && !agency.empty() && first == agency && second == station) {
            names.siteName = trimmed(text);
        }
        // The series and parameter must be the first two words. When the column has a statistic,
        // the third word must match it and is consumed. For "#  69928  00060  Discharge, cubic
        // feet per second" the description is "Discharge, cubic feet per second".
        if (names.flowDescription.empty() && series && first == series->series &&
            second == series->parameter &&
            (series->statistic.empty() || nextWord(text) == series->statistic)) {
            names.flowDescription = trimmed(text);
        }
    }
    return names;
}

} // namespace zur
