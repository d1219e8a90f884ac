#pragma once
// The window's dialogs and pointer as the handlers use them: a message box, an input box, a
// file-open dialog and the busy pointer. The window asks this interface, never Qt directly, so
// that a test can answer in place of a person.

#include <string>

namespace zur {

/// How a message box looks and which buttons it offers. The first three are the message-box
/// styles 16, 48 and 4 that the program has always used, kept as they were on purpose.
enum class MessageStyle {
    Critical,    // stop icon, OK
    Warning,     // warning icon, OK
    YesNo,       // Yes and No, no icon
    Information, // information icon, OK
};

enum class Answer { Ok, Yes, No };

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

    /// The button pressed. A box with Yes and No has `defaultButton` as the button that Enter
    /// presses, and No as the one that Esc presses.
    virtual Answer showMessage(const std::string& prompt, MessageStyle style,
                               const std::string& title, Answer defaultButton) = 0;
    Answer messageBox(const std::string& prompt, MessageStyle style, const std::string& title) {
        return showMessage(prompt, style, title, Answer::Yes);
    }
    /// The text entered, or an empty text on Cancel.
    virtual std::string inputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText) = 0;
    virtual FileOpenDialog& fileDialog() = 0;
    /// A file name to save to, asked with the filter list ("description|pattern|..."); empty
    /// on Cancel. A name that exists has been confirmed by the user.
    virtual std::string saveFileName(const std::string& title, const std::string& filter,
                                     const std::string& proposedName) = 0;
    /// The busy pointer over the whole screen while true.
    virtual void setBusy(bool busy) = 0;
};

/// The busy pointer for as long as it lives.
class BusyPointer {
public:
    explicit BusyPointer(UiServices& ui) : ui_(ui) { ui_.setBusy(true); }
    ~BusyPointer() { ui_.setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    UiServices& ui_;
};

} // namespace zur
