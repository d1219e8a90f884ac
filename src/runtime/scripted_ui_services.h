#pragma once
// UI services that answer from a script and record everything they were shown: a test plays
// the person at the window.

#include "runtime/ui_services.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace zur {

struct ShownMessage {
    std::string prompt;
    int style;
    std::string title;
};

struct ShownInput {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

/// The answer to one showing of the file dialog: a chosen full path, or a cancel.
struct DialogAnswer {
    static DialogAnswer choose(std::string fullPath) { return {0, std::move(fullPath)}; }
    static DialogAnswer cancel();
    int errorNumber;
    std::string fullPath;
};

class ScriptedFileDialog final : public FileOpenDialog {
public:
    int showOpen() override;
    std::deque<DialogAnswer> answers;
    std::vector<FileDialogSettings> shown; // the settings at each showing
};

/// Thrown when the code under test asks something the script did not foresee.
struct ScriptExhausted : std::logic_error {
    using std::logic_error::logic_error;
};

class ScriptedUiServices final : public UiServices {
public:
    int messageBox(const std::string& prompt, int style, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    FileOpenDialog& fileDialog() override { return dialog; }
    void setMousePointer(int pointer) override { pointers.push_back(pointer); }

    std::deque<int> messageAnswers; // for boxes with a choice; OK boxes need none
    std::deque<std::string> inputAnswers;
    ScriptedFileDialog dialog;

    std::vector<ShownMessage> messages;
    std::vector<ShownInput> inputs;
    std::vector<int> pointers;
};

} // namespace zur
