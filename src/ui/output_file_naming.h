#pragma once
// "2. Specify Output File": asks for the output name, completes its ".txt", puts it in the
// source's folder, asks before an existing file would be overwritten, and enables Convert.

#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <string>

namespace zur {

/// The ".txt" completion of a name of at least 2 characters, case-sensitive on the last four:
/// ".TXT" becomes ".txt", ".txt" stays, anything else gets ".txt"; a name of 2 to 4
/// characters always gets ".txt".
std::string completeTxtSuffix(const std::string& name);

/// The Click of cmdSpecifyOutput.
void SpecifyOutputFile(WindowState& state, WindowView& view, UiServices& ui);

} // namespace zur
