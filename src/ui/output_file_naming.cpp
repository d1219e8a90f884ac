#include "ui/output_file_naming.h"

#include "conversion/output_files.h"
#include "runtime/number_text.h"
#include "runtime/platform.h"
#include "ui/file_check.h"

namespace zur {

std::string completeTxtSuffix(const std::string& name) {
    if (name.size() <= 4) {
        return name + ".txt";
    }
    const std::string last4 = name.substr(name.size() - 4);
    if (last4 == ".TXT") {
        return name.substr(0, name.size() - 4) + ".txt";
    }
    return last4 == ".txt" ? name : name + ".txt";
}

void SpecifyOutputFile(WindowState& state, WindowView& view, UiServices& ui) {
    // Without a source there is no folder to put the output in: it would land at the root.
    if (trimBlanks(state.strInputTitle).empty() || trimBlanks(state.strFolder).empty()) {
        ui.messageBox("Please specify the input file first.", MessageStyle::Information,
                      "Specify Output Filename");
        return;
    }
    for (;;) {
        const std::string answer = ui.inputBox(
            "Please enter an output file name. The program will add a '.txt' suffix to your "
            "entry.",
            "Specify Output Filename", state.strInputTitle + ".Out.txt");
        state.strOutputName = std::string(trimBlanks(answer));
        if (state.strOutputName.size() < 2) {
            if (ui.messageBox("You have entered an invalid name do you want to try again?",
                              MessageStyle::YesNo, "Error:") == Answer::Yes) {
                continue;
            }
            return;
        }
        state.strOutputName = completeTxtSuffix(state.strOutputName);
        state.strFolder = std::string(trimBlanks(state.strFolder));
        std::string candidate = state.strFolder;
        if (candidate.empty() || !isPathSeparator(candidate.back())) {
            candidate += '/';
        }
        candidate += state.strOutputName;
        // Both files a run may write are protected, the Date file (written by default) too.
        const bool exists = bnCheckFile(candidate) || bnCheckFile(datePathFor(candidate));
        // A name becomes the output only once accepted: until then the previous one stands.
        if (!exists || ui.messageBox("The filename You have entered already exists do you want to "
                                     "overwrite this file?",
                                     MessageStyle::YesNo, "Error:") == Answer::Yes) {
            state.strOutputFile = candidate;
            view.showOutputFile(state.strOutputFile);
            view.enableConvert();
            return;
        }
    }
}

} // namespace zur
