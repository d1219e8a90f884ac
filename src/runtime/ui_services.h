#pragma once
// The window's dialogs and pointer as the handlers use them: a message box, an input box, a
// file-open dialog and the screen's mouse pointer. The window asks this interface, never Qt
// directly, so that a test can answer in place of a person.

#include <string>

namespace zur {

// Message box styles and the buttons they return.
inline constexpr int kStyleCritical = 16; // stop icon, OK
inline constexpr int kStyleWarning = 48;  // warning icon, OK
inline constexpr int kStyleYesNo = 4;     // Yes and No, no icon
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerHourglass = 11;

/// The settings of the file-open dialog; they stay as set from one showing to the next.
struct FileDialogSettings {
    std::string title;
    std::string filter;  // "description|pattern|description|pattern..."
    int filterIndex = 1; // from 1
    bool cancelError = false;
    std::string fileName; // the proposed name in; after a choice, the chosen full path
    std::string initDir;
};

/// One dialog object for the life of the window.
class FileOpenDialog {
public:
    virtual ~FileOpenDialog() = default;

    FileDialogSettings settings;
    /// The chosen name without its folder, after a choice.
    std::string fileTitle;

    /// Shows the dialog: 0 when a file was chosen (settings.fileName and fileTitle set),
    /// kDialogCancelled when the user cancelled and cancelError is on.
    virtual int showOpen() = 0;
};

class UiServices {
public:
    virtual ~UiServices() = default;
    /// The button pressed: kAnswerOk, kAnswerYes or kAnswerNo.
    virtual int messageBox(const std::string& prompt, int style, const std::string& title) = 0;
    /// The text entered, or an empty text on Cancel.
    virtual std::string inputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText) = 0;
    virtual FileOpenDialog& fileDialog() = 0;
    virtual void setMousePointer(int pointer) = 0;
};

} // namespace zur
