#pragma once
// "1. Specify Input File": the file-open dialog, asked again until an existing file is chosen
// or the user cancels; the choice lands in the window's variables.

#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <string>
#include <vector>

namespace zur {

inline constexpr const char* kInputFilter = "All Files (*.*)|*.*|Text Files"
                                            "(*.txt)|*.txt|Data Files (*.dat)|*.dat|RDB Data Files "
                                            "(*.rdb)|*.rdb";

/// The folder of a chosen file, ending in "/": the full path less the bare name's length, both
/// counted without blanks around them. A file at the root gives "/" alone.
std::string folderOfChoice(const std::string& fullPath, const std::string& fileTitle);

/// The Click of cmdSpecifyInput.
void SpecifyInputFile(WindowState& state, WindowView& view, UiServices& ui);

/// Files dropped on the window: one existing local file is chosen as the dialog would choose
/// it; anything else (several files, a folder, something not a local file) is refused with a
/// message and changes nothing.
void DropFiles(WindowState& state, WindowView& view, UiServices& ui,
               const std::vector<std::string>& localFiles, bool onlyLocalFiles);

/// Shows the dialog until a file that exists is chosen; every argument by reference, as the one
/// caller passes strFolder for both strInitDir and strPath. Catches every failure: intErrNumber
/// is 0 for a choice, 32755 for Cancel.
void CommonDialogOpen(UiServices& ui, const std::string& strDialogTitle,
                      const std::string& strDefaultName, std::string& strFileTitle,
                      int& intErrNumber, std::string& strInitDir, std::string& strPath);

} // namespace zur
