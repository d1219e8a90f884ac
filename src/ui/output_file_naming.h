// SPDX-License-Identifier: Apache-2.0
#pragma once
// "2. Specify Output File": asks for the output name, completes its ".txt", puts it in the
// source's folder, asks before an existing file would be overwritten, and enables Convert.

#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <optional>
#include <string>

namespace zur {

/// The ".txt" completion of a name of at least 2 characters, case-sensitive on the last four:
/// ".TXT" becomes ".txt", ".txt" stays, anything else gets ".txt"; a name of 2 to 4
/// characters always gets ".txt".
std::string completeTxtSuffix(const std::string& name);

/// The output's path as the person names and confirms it for the selection's source, or
/// nothing when they gave up (or there is no source yet, after saying so).
std::optional<std::string> nameOutput(const Selection& selection, UiServices& ui);

/// The button: the selection after it, already shown.
Selection specifyOutputFile(const Selection& selection, WindowView& view, UiServices& ui);

} // namespace zur
