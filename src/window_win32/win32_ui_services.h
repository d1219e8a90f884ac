// SPDX-License-Identifier: Apache-2.0
#pragma once
// The UI services on Windows: MessageBoxW, an input box of our own, the common file dialogs and
// the wait cursor. Texts cross to the system as UTF-16 and come back as UTF-8.

#include "runtime/file_system.h"
#include "ui/ui_services.h"

#include <string>
#include <windows.h>

namespace zur {

/// The common dialogs' filter for a "description|pattern|..." list: pairs ended by NULs, the
/// whole ended by one more. An entry's patterns stay separated by semicolons, as the system
/// takes them.
std::wstring win32Filter(const std::string& filter);

/// The extension of the filter list's first pattern, "png" of "...|*.png|..."; empty for
/// every file.
std::wstring firstExtension(const std::string& filter);

class Win32UiServices final : public UiServices {
public:
    /// The window the boxes and dialogs belong to; may be set once the window exists.
    explicit Win32UiServices(HWND owner = nullptr) : owner_(owner) {}
    void setOwner(HWND owner) { owner_ = owner; }

    Answer showMessage(const std::string& prompt, MessageStyle style, const std::string& title,
                       Answer defaultButton) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    std::optional<std::string> openFileName(const OpenFileRequest& request) override;
    std::vector<std::string> openFileNames(const OpenFileRequest& request) override;
    std::string saveFileName(const std::string& title, const std::string& filter,
                             const std::string& proposedName) override;
    void setBusy(bool busy) override;
    FileSystem& files() override { return systemFileSystem(); }

    /// Whether the wait cursor is shown: the window keeps it while this is true.
    static bool busy();

private:
    HWND owner_;
};

} // namespace zur
