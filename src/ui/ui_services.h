// SPDX-License-Identifier: Apache-2.0
#pragma once
// The window's dialogs and pointer as the handlers use them: a message box, an input box, a
// file-open dialog, the busy pointer, and the file system its files are found and written in.
// The window asks this interface, never Qt or the system directly, so that a test can answer in
// place of a person and fail a file call.

#include "runtime/file_system.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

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

/// What the file-open dialog is asked with.
struct OpenFileRequest {
    std::string title;
    std::string filter;       // "description|pattern|description|pattern...", the first chosen
    std::string proposedName; // in the name box
    std::string folder;       // where it opens; empty: where it was left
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
    /// The full path of the file chosen, or nothing on Cancel. Any name may be typed: whether
    /// it exists is the caller's to ask.
    virtual std::optional<std::string> openFileName(const OpenFileRequest& request) = 0;
    /// The full paths of the files chosen, several at once where the dialog lets them be
    /// (Ctrl/Shift-click), in the order it gives them; none on Cancel. A front whose dialog
    /// chooses one file gives that one.
    virtual std::vector<std::string> openFileNames(const OpenFileRequest& request) {
        std::optional<std::string> one = openFileName(request);
        return one ? std::vector<std::string>{std::move(*one)} : std::vector<std::string>{};
    }
    /// A file name to save to, asked with the filter list ("description|pattern|..."); empty
    /// on Cancel. A name given without an extension has the selected filter's; a name that
    /// exists has been confirmed by the user.
    virtual std::string saveFileName(const std::string& title, const std::string& filter,
                                     const std::string& proposedName) = 0;
    /// The busy pointer over the whole screen while true.
    virtual void setBusy(bool busy) = 0;
    /// Where the sources are looked up and read and the outputs written.
    virtual FileSystem& files() = 0;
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
