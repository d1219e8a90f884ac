#include "ui/input_file_chooser.h"

#include "runtime/number_text.h"
#include "runtime/platform.h"
#include "runtime/run_error.h"
#include "ui/file_check.h"

namespace zur {

namespace {

// The titles of these two boxes are the program's own odd texts, kept exactly as they have
// always read.
const char* const kCancelTitle = "Exit Sub:";
const char* const kDialogFailureTitle = " Sub CommonDialogOpen ";

// A folder worth giving the dialog: a real path, "/" included, but not empty text.
bool isInitialFolder(const std::string& folder) {
    const std::string_view trimmed = trimBlanks(folder);
    return trimmed.size() > 1 || trimmed == "/";
}

} // namespace

std::string folderOfChoice(const std::string& fullPath, const std::string& fileTitle) {
    const std::size_t l1 = trimBlanks(fullPath).size();
    const std::size_t l2 = trimBlanks(fileTitle).size();
    std::string folder = fullPath.substr(0, l1 >= l2 ? l1 - l2 : 0);
    if (folder.empty() || !isPathSeparator(folder.back())) {
        folder += '/';
    }
    return folder;
}

void CommonDialogOpen(UiServices& ui, const std::string& strDialogTitle,
                      const std::string& strDefaultName, std::string& strFileTitle,
                      int& intErrNumber, std::string& strInitDir, std::string& strPath) {
    intErrNumber = 0;
    FileOpenDialog& dialog = ui.fileDialog();
    for (;;) {
        dialog.settings.title = strDialogTitle;
        dialog.settings.filter = kInputFilter;
        dialog.settings.filterIndex = 1;
        dialog.settings.cancelError = true;
        dialog.settings.fileName = strDefaultName;
        if (isInitialFolder(strInitDir)) {
            dialog.settings.initDir = strInitDir;
        }
        const int shown = dialog.showOpen();
        if (shown != 0) {
            intErrNumber = shown;
            if (shown != kDialogCancelled) {
                ui.messageBox("Error: " + std::to_string(shown) + " " +
                                  "the file dialog could not be shown",
                              MessageStyle::Critical, kDialogFailureTitle);
            }
            return;
        }
        const std::string fullPath = dialog.settings.fileName;
        strFileTitle = dialog.fileTitle;
        strPath = folderOfChoice(fullPath, strFileTitle);
        // The chosen path itself is tested, rather than the bare name in the current folder.
        if (bnCheckFile(fullPath)) {
            return;
        }
        ui.messageBox("Error: Station-List File: \r\n" + strFileTitle + "\r\nDoes Not Exist.",
                      MessageStyle::Warning, "Error!");
        strFileTitle.clear();
        strPath.clear();
    }
}

namespace {

// The source is chosen: its path shown, and what belonged to another one gone.
void takeSource(WindowState& state, WindowView& view) {
    const std::string chosen = state.strFolder + state.strInputTitle;
    if (chosen != state.strInputFile) {
        // The output belongs in the source's folder, and the figures to the source: neither
        // may stand for a new one.
        state.strOutputName.clear();
        state.strOutputFile.clear();
        view.showOutputFile("");
        view.clearFigures();
        view.disableConvert();
    }
    state.strInputFile = chosen;
    view.showInputFile(state.strInputFile);
}

} // namespace

void SpecifyInputFile(WindowState& state, WindowView& view, UiServices& ui) {
    int errorNumber = 0;
    CommonDialogOpen(ui, "Get ZUR File", "StationNumberDate.rdb", state.strInputTitle, errorNumber,
                     state.strFolder, state.strFolder);
    if (errorNumber != 0) {
        ui.messageBox("Error specifying file. Try Again", MessageStyle::Critical, kCancelTitle);
        return;
    }
    takeSource(state, view);
}

void DropFiles(WindowState& state, WindowView& view, UiServices& ui,
               const std::vector<std::string>& localFiles, bool onlyLocalFiles) {
    if (!onlyLocalFiles || localFiles.size() != 1 || !bnCheckFile(localFiles.front())) {
        ui.messageBox("Please drop one file.", MessageStyle::Information, "Get ZUR File");
        return;
    }
    const std::string& path = localFiles.front();
    state.strInputTitle = fileNameOf(path);
    state.strFolder = folderOfChoice(path, state.strInputTitle);
    takeSource(state, view);
}

} // namespace zur
