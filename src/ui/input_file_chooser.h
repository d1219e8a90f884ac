// SPDX-License-Identifier: Apache-2.0
#pragma once
// "1. Specify Input File": the file-open dialog, asked again until existing files are chosen
// or the user cancels; the files chosen (one or several, read as one record) become the
// selection's sources.

#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <optional>
#include <string>
#include <vector>

namespace zur {

/// The dialog until files that all exist are chosen (several at once, with Ctrl or Shift),
/// opening in the first source's folder: their paths in the order the dialog gives them, or
/// nothing once the user cancelled (after saying so).
std::optional<std::vector<std::string>> chooseSources(const Selection& selection, UiServices& ui);

/// Existing local files dropped on the window, in the order given; anything else is refused
/// with a message: a folder or a device said to be one, as the console program says it;
/// something not a local file or no longer there with a plea for files.
std::optional<std::vector<std::string>> droppedSources(const std::vector<std::string>& localFiles,
                                                       bool onlyLocalFiles, UiServices& ui);

/// The files the window program was started with (a desktop's "Open With" gives them): every
/// argument that is no option, in order.
std::vector<std::string> givenFiles(const std::vector<std::string>& arguments);

/// The first argument the window program knows as no option of its own: one that starts with
/// '-' before any "--", other than -h, --help and --version. Empty when there is none. A file
/// whose name starts with '-' is given as ./-name or after "--".
std::string unknownOption(const std::vector<std::string>& arguments);

/// Files given when the program started, chosen as the dialog would choose them: one that does
/// not exist is said so, a folder or a device said to be one, and the selection stays.
Selection openGivenFiles(const Selection& selection, WindowView& view, UiServices& ui,
                         const std::vector<std::string>& paths);

/// The button: the selection after it, already shown.
Selection specifyInputFile(const Selection& selection, WindowView& view, UiServices& ui);

/// Files dropped on the window: the selection after them, already shown.
Selection dropFiles(const Selection& selection, WindowView& view, UiServices& ui,
                    const std::vector<std::string>& localFiles, bool onlyLocalFiles);

} // namespace zur
