// SPDX-License-Identifier: Apache-2.0
#include "ui/input_file_chooser.h"

#include "runtime/platform.h"
#include "ui/file_check.h"
#include "ui/ui_texts.h"

namespace zur {

namespace {

Selection choose(const Selection& selection, const std::optional<std::string>& source,
                 WindowView& view) {
    if (!source) {
        return selection;
    }
    Selection after = withSource(selection, *source);
    showSelection(selection, after, view);
    return after;
}

} // namespace

std::optional<std::string> chooseSource(const Selection& selection, UiServices& ui) {
    const OpenFileRequest request{std::string(texts::kOpenTitle), std::string(texts::kInputFilter),
                                  std::string(texts::kOpenProposedName), selection.folder()};
    for (;;) {
        const std::optional<std::string> chosen = ui.openFileName(request);
        if (!chosen) {
            tell(ui, texts::kSourceCancelled);
            return std::nullopt;
        }
        // The chosen path itself is tested, rather than the bare name in the current folder.
        if (isExistingFile(ui.files(), *chosen)) {
            return chosen;
        }
        tell(ui, texts::kNoSuchSource, {fileNameOf(*chosen)});
    }
}

std::optional<std::string> droppedSource(const std::vector<std::string>& localFiles,
                                         bool onlyLocalFiles, UiServices& ui) {
    if (onlyLocalFiles && localFiles.size() == 1) {
        if (const auto why = notAFile(ui.files(), localFiles.front())) {
            tell(ui, texts::kNotAFile, {*why});
            return std::nullopt;
        }
    }
    if (!onlyLocalFiles || localFiles.size() != 1 || !isExistingFile(ui.files(), localFiles.front())) {
        tell(ui, texts::kDropOneFile);
        return std::nullopt;
    }
    return localFiles.front();
}

std::optional<std::string> givenFile(const std::vector<std::string>& arguments) {
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (optionsEnded || argument.empty() || argument.front() != '-') {
            return argument;
        }
    }
    return std::nullopt;
}

Selection openGivenFile(const Selection& selection, WindowView& view, UiServices& ui,
                        const std::string& path) {
    // A folder is there: saying it does not exist would send the person looking for it.
    if (const auto why = notAFile(ui.files(), path)) {
        tell(ui, texts::kNotAFile, {*why});
        return selection;
    }
    if (!isExistingFile(ui.files(), path)) {
        tell(ui, texts::kNoSuchSource, {fileNameOf(path)});
        return selection;
    }
    return choose(selection, path, view);
}

Selection specifyInputFile(const Selection& selection, WindowView& view, UiServices& ui) {
    return choose(selection, chooseSource(selection, ui), view);
}

Selection dropFiles(const Selection& selection, WindowView& view, UiServices& ui,
                    const std::vector<std::string>& localFiles, bool onlyLocalFiles) {
    return choose(selection, droppedSource(localFiles, onlyLocalFiles, ui), view);
}

} // namespace zur
