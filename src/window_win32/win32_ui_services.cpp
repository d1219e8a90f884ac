// SPDX-License-Identifier: Apache-2.0
#include "window_win32/win32_ui_services.h"

#include "runtime/win32_text.h"
#include "window_win32/input_dialog.h"

#include <algorithm>
#include <commdlg.h>
#include <cwchar>
#include <vector>

namespace zur {

namespace {

// One flag for the whole process, not one per Win32UiServices: setBusy writes it and the static
// busy() reads it, so every instance sees the same state.
bool waitCursorShown = false;

// A box of Yes and No has no Cancel, so the system lets Esc press nothing; here it presses No,
// as the handlers expect of every front.
HHOOK escapeHook = nullptr;

// Installed only for the calling thread and only while a Yes/No box runs. On an Esc key-down
// inside a dialog box it posts IDNO as a command and returns TRUE, so the box never handles that
// Esc itself. Every other message goes on down the hook chain unchanged.
LRESULT CALLBACK escapeMeansNo(int code, WPARAM w, LPARAM l) {
    const auto* message = reinterpret_cast<const MSG*>(l);
    if (code == MSGF_DIALOGBOX && message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
        // The key-down may be aimed at a button inside the box, so the command goes to the box's
        // top-level window, which is what ends the box.
        PostMessageW(GetAncestor(message->hwnd, GA_ROOT), WM_COMMAND, IDNO, 0);
        return TRUE;
    }
    return CallNextHookEx(escapeHook, code, w, l);
}

// Room for a path as long as the system allows, whatever was proposed.
std::vector<wchar_t> nameBuffer(const std::string& proposed) {
    const std::wstring name = wideText(proposed);
    // At least the proposed name plus its NUL, so a proposed name longer than 32767 characters
    // still fits with its terminator; for example, 40000 characters get 40001 elements. The buffer
    // both offers the name and receives the chosen path.
    std::vector<wchar_t> buffer(std::max<std::size_t>(name.size() + 1, 32768), L'\0');
    std::copy(name.begin(), name.end(), buffer.begin());
    return buffer;
}

// Declared here so the members below can call it; it is defined further down, in a second unnamed
// namespace.
std::vector<std::string> openFiles(HWND owner, const OpenFileRequest& request, bool several);

} // namespace

// For example, "Text|*.txt" becomes "Text\0*.txt\0\0". An empty filter gives just the two NULs.
std::wstring win32Filter(const std::string& filter) {
    std::wstring result = wideText(filter);
    for (wchar_t& c : result) {
        if (c == L'|') {
            c = L'\0';
        }
    }
    result.push_back(L'\0');
    result.push_back(L'\0');
    return result;
}

// For example, "Images|*.png;*.jpg|All|*.*" keeps "*.png;*.jpg|All|*.*", which is cut to "*.png",
// giving "png". A list without '|', a pattern that does not start with "*.", and "*.*" all give an
// empty result. "*.tar.gz" gives "tar.gz".
std::wstring firstExtension(const std::string& filter) {
    const std::size_t bar = filter.find('|');
    if (bar == std::string::npos) {
        return {};
    }
    std::string pattern = filter.substr(bar + 1);
    pattern = pattern.substr(0, pattern.find_first_of("|;"));
    // rfind with a start position of 0 only tests whether the pattern starts with "*.".
    if (pattern.rfind("*.", 0) != 0 || pattern == "*.*") {
        return {};
    }
    return wideText(pattern.substr(2));
}

bool Win32UiServices::busy() {
    return waitCursorShown;
}

Answer Win32UiServices::showMessage(const std::string& prompt, MessageStyle style,
                                    const std::string& title, Answer defaultButton) {
    // Starts as MB_OK, so a style outside these four cases still gets a plain OK box.
    // defaultButton is only used for Yes/No.
    UINT flags = MB_OK;
    switch (style) {
    case MessageStyle::Critical:
        flags = MB_OK | MB_ICONERROR;
        break;
    case MessageStyle::Warning:
        flags = MB_OK | MB_ICONWARNING;
        break;
    case MessageStyle::YesNo:
        flags = MB_YESNO | (defaultButton == Answer::No ? MB_DEFBUTTON2 : MB_DEFBUTTON1);
        break;
    case MessageStyle::Information:
        flags = MB_OK | MB_ICONINFORMATION;
        break;
    }
    const bool question = style == MessageStyle::YesNo;
    if (question) {
        // If the hook cannot be set, escapeHook stays null and the box runs without it; the unhook
        // below is skipped in that case.
        escapeHook = SetWindowsHookExW(WH_MSGFILTER, escapeMeansNo, nullptr, GetCurrentThreadId());
    }
    const int pressed = MessageBoxW(owner_, wideText(prompt).c_str(), wideText(title).c_str(),
                                    flags | MB_SETFOREGROUND);
    if (question && escapeHook != nullptr) {
        UnhookWindowsHookEx(escapeHook);
        escapeHook = nullptr;
    }
    // IDYES maps to Yes and IDNO to No, including an IDNO posted by the hook. Any other result,
    // IDOK included, maps to Ok.
    if (pressed == IDYES) {
        return Answer::Yes;
    }
    return pressed == IDNO ? Answer::No : Answer::Ok;
}

std::string Win32UiServices::inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) {
    const auto entered = askText(owner_, wideText(prompt), wideText(title), wideText(defaultText));
    // Cancel and OK on an empty edit both come back as the empty string.
    return entered ? utf8Text(*entered) : std::string();
}

std::optional<std::string> Win32UiServices::openFileName(const OpenFileRequest& request) {
    // With several false, openFiles returns at most one path.
    std::vector<std::string> chosen = openFiles(owner_, request, false);
    if (chosen.empty()) {
        return std::nullopt;
    }
    return chosen.front();
}

std::vector<std::string> Win32UiServices::openFileNames(const OpenFileRequest& request) {
    return openFiles(owner_, request, true);
}

namespace {

// Several files chosen come back as their folder, then each name, each ended by a NUL; one
// file as its full path.
std::vector<std::string> openFiles(HWND owner, const OpenFileRequest& request, bool several) {
    // The wide strings and the buffer must outlive the dialog call, because the structure only
    // points at them.
    const std::wstring title = wideText(request.title);
    const std::wstring filter = win32Filter(request.filter);
    const std::wstring folder = wideText(request.folder);
    std::vector<wchar_t> name = nameBuffer(request.proposedName);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    // The filter index counts from 1, so this selects the first description/pattern pair.
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = title.c_str();
    // Without a folder the dialog opens where it was left. Any name may be typed, and the folder
    // chosen is left current (no OFN_NOCHANGEDIR).
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | (several ? OFN_ALLOWMULTISELECT : 0);
    if (!GetOpenFileNameW(&dialog)) {
        return {};
    }
    // Runs up to the first NUL: either the single file's full path or, for several files, their
    // folder.
    const std::wstring first(name.data());
    std::vector<std::string> chosen;
    // `several` is tested before the dereference, so a single-file dialog never reads past the
    // first NUL. For example, "C:\data\0a.rdb\0b.rdb\0\0" gives "C:\data\a.rdb" and
    // "C:\data\b.rdb". When only one file is picked in multi-select mode, a second NUL follows the
    // path, so the loop does not run.
    for (const wchar_t* next = name.data() + first.size() + 1; several && *next != L'\0';
         next += std::wcslen(next) + 1) {
        std::wstring path = first;
        // A root folder such as "C:\" already ends in a backslash, so no second one is added.
        if (!path.empty() && path.back() != L'\\') {
            path.push_back(L'\\');
        }
        chosen.push_back(utf8Text(path + next));
    }
    // The single-file case: the first string was already the full path.
    if (chosen.empty()) {
        chosen.push_back(utf8Text(first));
    }
    return chosen;
}

} // namespace

std::string Win32UiServices::saveFileName(const std::string& title, const std::string& filter,
                                          const std::string& proposedName) {
    const std::wstring caption = wideText(title);
    const std::wstring filters = win32Filter(filter);
    // A name typed without an extension gets the selected filter's: the system changes the
    // default extension with the filter chosen.
    const std::wstring extension = firstExtension(filter);
    std::vector<wchar_t> name = nameBuffer(proposedName);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = caption.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // Unlike opening, saving restores the current folder, asks before replacing an existing file,
    // and refuses a folder that does not exist.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_OVERWRITEPROMPT |
                   OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    // Cancel, like any failure of the dialog, gives the empty string.
    if (!GetSaveFileNameW(&dialog)) {
        return {};
    }
    return utf8Text(name.data());
}

void Win32UiServices::setBusy(bool busy) {
    waitCursorShown = busy;
    // The cursor changes at once; the shared flag is what the window checks to keep the cursor.
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

} // namespace zur
