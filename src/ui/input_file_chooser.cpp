// SPDX-License-Identifier: Apache-2.0
#include "ui/input_file_chooser.h"

#include "runtime/platform.h"
#include "ui/file_check.h"
#include "ui/ui_texts.h"

#include <algorithm>

namespace zur {

namespace {

// A cancelled choice leaves the selection untouched and unshown; otherwise the new selection is
// shown with both old and new passed to showSelection, then returned.
Selection choose(const Selection& selection, const std::optional<std::vector<std::string>>& sources,
                 WindowView& view) {
    if (!sources) {
        return selection;
    }
    Selection after = withSources(selection, *sources);
    showSelection(selection, after, view);
    return after;
}

// The first of `paths` that is no file to read, said so; or nothing when every one is.
bool refusedAny(const std::vector<std::string>& paths, UiServices& ui) {
    for (const std::string& path : paths) {
        // A folder is there: saying it does not exist would send the person looking for it.
        if (const auto why = notAFile(ui.files(), path)) {
            tell(ui, texts::kNotAFile, {*why});
            return true;
        }
        // Reached only when notAFile said nothing, so what is caught here is a name that is not
        // there.
        if (!isExistingFile(ui.files(), path)) {
            tell(ui, texts::kNoSuchSource, {fileNameOf(path)});
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::vector<std::string>> chooseSources(const Selection& selection, UiServices& ui) {
    const OpenFileRequest request{std::string(texts::kOpenTitle), std::string(texts::kInputFilter),
                                  std::string(texts::kOpenProposedName), selection.folder()};
    // The dialog is shown again after each choice that holds a missing file; only Cancel or an
    // all-existing choice ends the loop.
    for (;;) {
        const std::vector<std::string> chosen = ui.openFileNames(request);
        // An empty list stands for Cancel; openFileNames' default gives none when openFileName
        // gives nothing.
        if (chosen.empty()) {
            tell(ui, texts::kSourceCancelled);
            return std::nullopt;
        }
        // The chosen paths themselves are tested, rather than bare names in the current folder.
        const auto missing =
            std::find_if(chosen.begin(), chosen.end(), [&](const std::string& path) {
                return !isExistingFile(ui.files(), path);
            });
        if (missing == chosen.end()) {
            return chosen;
        }
        // Only the first missing path is named, by its file name alone.
        tell(ui, texts::kNoSuchSource, {fileNameOf(*missing)});
    }
}

std::optional<std::vector<std::string>> droppedSources(const std::vector<std::string>& localFiles,
                                                       bool onlyLocalFiles, UiServices& ui) {
    // A drop holding anything but local files, or holding none, gets the same plea as a file that
    // has vanished.
    if (!onlyLocalFiles || localFiles.empty()) {
        tell(ui, texts::kDropFiles);
        return std::nullopt;
    }
    // Every path is checked before any is accepted, so a refused drop leaves the selection as it
    // was.
    for (const std::string& path : localFiles) {
        if (const auto why = notAFile(ui.files(), path)) {
            tell(ui, texts::kNotAFile, {*why});
            return std::nullopt;
        }
        if (!isExistingFile(ui.files(), path)) {
            tell(ui, texts::kDropFiles);
            return std::nullopt;
        }
    }
    return localFiles;
}

// Before "--", an argument starting with '-' is an option and skipped, and the first "--" itself
// is dropped; after it every argument is a file. An empty argument is kept. Example: {"-h",
// "a.rdb", "--", "-b"} gives {"a.rdb", "-b"}.
std::vector<std::string> givenFiles(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (optionsEnded || argument.empty() || argument.front() != '-') {
            files.push_back(argument);
        }
    }
    return files;
}

// Scanning stops at the first "--", so {"--", "-x"} gives an empty text.
std::string unknownOption(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            break;
        }
        const bool known = argument == "-h" || argument == "--help" || argument == "--version";
        if (!known && !argument.empty() && argument.front() == '-') {
            return argument;
        }
    }
    return {};
}

Selection openGivenFiles(const Selection& selection, WindowView& view, UiServices& ui,
                         const std::vector<std::string>& paths) {
    // No paths, or any refused path, leaves the selection as it was; refusedAny has already said
    // which path and why.
    if (paths.empty() || refusedAny(paths, ui)) {
        return selection;
    }
    return choose(selection, paths, view);
}

Selection specifyInputFile(const Selection& selection, WindowView& view, UiServices& ui) {
    return choose(selection, chooseSources(selection, ui), view);
}

Selection dropFiles(const Selection& selection, WindowView& view, UiServices& ui,
                    const std::vector<std::string>& localFiles, bool onlyLocalFiles) {
    return choose(selection, droppedSources(localFiles, onlyLocalFiles, ui), view);
}

} // namespace zur
