// SPDX-License-Identifier: Apache-2.0
#include "ui/ui_texts.h"

namespace zur {

// Surplus "{}" marks are kept as written and surplus parts ignored. Example: "{} {} left" with
// {"2", "items"} gives "2 items left".
std::string fillText(std::string_view text, std::initializer_list<std::string_view> parts) {
    std::string filled;
    const std::string_view* part = parts.begin();
    for (std::size_t at = 0;;) {
        const std::size_t mark = text.find("{}", at);
        if (mark == std::string_view::npos || part == parts.end()) {
            return filled.append(text.substr(at));
        }
        filled.append(text.substr(at, mark - at)).append(*part++);
        at = mark + 2;
    }
}

} // namespace zur
