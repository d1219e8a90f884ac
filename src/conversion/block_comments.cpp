#include "conversion/block_comments.h"

namespace zur {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The next word of `text`, which loses it and the blanks before it.
std::string_view nextWord(std::string_view& text) {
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
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// The words of a column name "N_PPPPP" or "N_PPPPP_SSSSS"; empty when it has another form.
std::vector<std::string_view> seriesWords(std::string_view column) {
    std::vector<std::string_view> words;
    for (;;) {
        const std::size_t underscore = column.find('_');
        words.push_back(column.substr(0, underscore));
        if (underscore == std::string_view::npos) {
            break;
        }
        column.remove_prefix(underscore + 1);
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (const char c : words[i]) {
            if (c < '0' || c > '9') {
                return {};
            }
        }
        if (words[i].empty() || (i > 0 && words[i].size() != 5)) {
            return {};
        }
    }
    return words.size() == 2 || words.size() == 3 ? words : std::vector<std::string_view>{};
}

} // namespace

BlockNames namesFromComments(const std::vector<std::string>& comments, std::string_view agency,
                             std::string_view station, std::string_view flowColumn) {
    BlockNames names;
    const std::vector<std::string_view> series = seriesWords(flowColumn);
    for (const std::string& comment : comments) {
        std::string_view text = std::string_view(comment).substr(1); // after the "#"
        const std::string_view first = nextWord(text);
        const std::string_view second = nextWord(text);
        if (names.siteName.empty() && !agency.empty() && first == agency && second == station) {
            names.siteName = trimmed(text);
        }
        if (names.flowDescription.empty() && !series.empty() && first == series[0] &&
            second == series[1] && (series.size() == 2 || nextWord(text) == series[2])) {
            names.flowDescription = trimmed(text);
        }
    }
    return names;
}

} // namespace zur
