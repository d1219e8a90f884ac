// SPDX-License-Identifier: Apache-2.0
#include "ui/window_state.h"

#include "runtime/platform.h"

namespace zur {

// Only the first source is read; with no sources the result is empty, so front() is never reached
// on an empty list.
std::string Selection::folder() const {
    return sources.empty() ? std::string() : folderPrefix(sources.front());
}

std::string Selection::fileName() const {
    return sources.empty() ? std::string() : fileNameOf(sources.front());
}

std::string Selection::shownSources() const {
    std::string shown;
    for (const std::string& source : sources) {
        // The separator goes only between paths: sources a and b give "a; b", and a single source
        // is shown bare.
        shown += (shown.empty() ? "" : "; ") + source;
    }
    return shown;
}

Selection withSources(const Selection& selection, const std::vector<std::string>& sources) {
    // An unchanged list returns the selection whole, so its output is kept.
    if (sources == selection.sources) {
        return selection;
    }
    // The output belongs in the first source's folder, and to the sources: it may not stand
    // for new ones.
    return Selection{sources, {}};
}

void showSelection(const Selection& before, const Selection& after, WindowView& view) {
    if (after.sources != before.sources) {
        view.clearFigures();
    }
    view.showInputFile(after.shownSources());
    // The output box and Convert are touched only when the output changes, so re-choosing the same
    // sources leaves them alone.
    if (after.output != before.output) {
        view.showOutputFile(after.output);
        if (after.output.empty()) {
            view.disableConvert();
        } else {
            view.enableConvert();
        }
    }
}

void timesChosen(WindowView& view) {
    view.clearFigures();
}

} // namespace zur
