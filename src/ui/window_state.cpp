// SPDX-License-Identifier: Apache-2.0
#include "ui/window_state.h"

#include "runtime/platform.h"

namespace zur {

std::string Selection::folder() const {
    return folderPrefix(source);
}

std::string Selection::fileName() const {
    return fileNameOf(source);
}

Selection withSource(const Selection& selection, const std::string& source) {
    if (source == selection.source) {
        return selection;
    }
    // The output belongs in the source's folder, and to the source: it may not stand for a
    // new one.
    return Selection{source, {}};
}

void showSelection(const Selection& before, const Selection& after, WindowView& view) {
    if (after.source != before.source) {
        view.clearFigures();
    }
    view.showInputFile(after.source);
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
