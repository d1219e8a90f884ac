// SPDX-License-Identifier: Apache-2.0
#pragma once
// "1. Specify Input File": the file-open dialog, asked again until an existing file is chosen
// or the user cancels; the choice becomes the selection's source.

#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <optional>
#include <string>
#include <vector>

namespace zur {

/// The dialog until a file that exists is chosen, opening in the source's folder: its path, or
/// nothing once the user cancelled (after saying so).
std::optional<std::string> chooseSource(const Selection& selection, UiServices& ui);

/// One existing local file dropped on the window; anything else is refused with a message: a
/// folder or a device said to be one, as the console program says it; several files or
/// something not a local file with a plea for one file.
std::optional<std::string> droppedSource(const std::vector<std::string>& localFiles,
                                         bool onlyLocalFiles, UiServices& ui);

/// The file the window program was started with (a desktop's "Open With" gives one): the first
/// argument that is no option, or nothing.
std::optional<std::string> givenFile(const std::vector<std::string>& arguments);

/// A file given when the program started, chosen as the dialog would choose it: one that does
/// not exist is said so, a folder or a device said to be one, and the selection stays.
Selection openGivenFile(const Selection& selection, WindowView& view, UiServices& ui,
                        const std::string& path);

/// The button: the selection after it, already shown.
Selection specifyInputFile(const Selection& selection, WindowView& view, UiServices& ui);

/// Files dropped on the window: the selection after them, already shown.
Selection dropFiles(const Selection& selection, WindowView& view, UiServices& ui,
                    const std::vector<std::string>& localFiles, bool onlyLocalFiles);

} // namespace zur
