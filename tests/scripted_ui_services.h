// SPDX-License-Identifier: Apache-2.0
#pragma once
// UI services that answer from a script and record everything they were shown: a test plays
// the person at the window.

#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zur {

struct ShownMessage {
    std::string prompt;
    MessageStyle style;
    std::string title;
    Answer defaultButton;
};

struct ShownInput {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

/// The answer to one showing of the file-open dialog: chosen full paths, or a cancel.
struct DialogAnswer {
    static DialogAnswer choose(std::string fullPath) { return {{std::move(fullPath)}}; }
    static DialogAnswer chooseSeveral(std::vector<std::string> fullPaths) {
        return {std::move(fullPaths)};
    }
    static DialogAnswer cancel() { return {{}}; }
    std::vector<std::string> fullPaths; // none: cancelled
};

/// The file-open dialog's script and what it was asked each time.
struct ScriptedFileDialog {
    std::deque<DialogAnswer> answers;
    std::vector<OpenFileRequest> shown;
};

/// Thrown when the code under test asks something the script did not foresee.
struct ScriptExhausted : std::logic_error {
    using std::logic_error::logic_error;
};

class ScriptedUiServices final : public UiServices {
public:
    Answer showMessage(const std::string& prompt, MessageStyle style, const std::string& title,
                       Answer defaultButton) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    std::optional<std::string> openFileName(const OpenFileRequest& request) override;
    std::vector<std::string> openFileNames(const OpenFileRequest& request) override;
    std::string saveFileName(const std::string& title, const std::string& filter,
                             const std::string& proposedName) override;
    void setBusy(bool busy) override { busyChanges.push_back(busy); }
    FileSystem& files() override { return *fileSystem; }

    std::deque<Answer> messageAnswers; // for boxes with a choice; OK boxes need none
    std::deque<std::string> inputAnswers;
    std::deque<std::string> saveAnswers; // "" for Cancel
    ScriptedFileDialog dialog;
    FileSystem* fileSystem = &systemFileSystem(); // a test may fail its calls

    std::vector<ShownMessage> messages;
    std::vector<ShownInput> inputs;
    std::vector<ShownInput> saves; // title, filter, proposed name
    std::vector<bool> busyChanges; // each setBusy() in turn
};

/// A window without Qt: the boxes and check boxes as plain values, so that the handlers run in
/// a test with no QApplication.
class ScriptedWindowView final : public WindowView {
public:
    void showInputFile(const std::string& path) override { inputFile = path; }
    void showOutputFile(const std::string& path) override { outputFile = path; }
    void enableConvert() override { convertEnabled = true; }
    void disableConvert() override { convertEnabled = false; }
    bool vaskFileChecked() const override { return vaskChecked; }
    bool dateFileChecked() const override { return dateChecked; }
    ShownTimes shownTimes() const override { return times; }
    void showFigure(Figure figure, const std::string& text) override { figures[figure] = text; }
    void showHydrograph(const HydrographLines& lines) override { hydrograph = lines; }
    void clearHydrograph() override { hydrograph.reset(); }
    const std::string& figure(Figure figure) const { return figures[figure]; }

    std::string inputFile;
    std::string outputFile;
    bool convertEnabled = false;
    bool vaskChecked = false;
    bool dateChecked = true;
    ShownTimes times = ShownTimes::AsGiven;
    FigureTexts figures;
    std::optional<HydrographLines> hydrograph;
};

} // namespace zur
