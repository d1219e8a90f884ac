// SPDX-License-Identifier: Apache-2.0
#include "window_win32/input_dialog.h"

#include <cstdint>
#include <vector>

namespace zur {

namespace {

// Control ids beside the system's IDOK and IDCANCEL.
constexpr int kPromptId = 100;
constexpr int kEditId = 101;

// The predefined classes of a dialog template's items.
constexpr std::uint16_t kButtonClass = 0x0080;
constexpr std::uint16_t kEditClass = 0x0081;
constexpr std::uint16_t kStaticClass = 0x0082;

// A dialog template in memory: the header, then each item DWORD-aligned. Texts are set when the
// dialog starts, so that none of any length goes through the template.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, short width, short height, std::uint16_t itemCount) {
        DLGTEMPLATE header{};
        header.style = style;
        header.cdit = itemCount;
        header.cx = width;
        header.cy = height;
        append(&header, sizeof header);
        word(0); // no menu
        word(0); // the dialog class
        word(0); // no title yet
        word(8); // the shell's dialog font, 8 points
        text(L"MS Shell Dlg 2");
    }

    void item(std::uint16_t itemClass, int id, DWORD style, short x, short y, short cx, short cy) {
        align();
        DLGITEMTEMPLATE entry{};
        entry.style = style | WS_CHILD | WS_VISIBLE;
        entry.x = x;
        entry.y = y;
        entry.cx = cx;
        entry.cy = cy;
        entry.id = static_cast<WORD>(id);
        append(&entry, sizeof entry);
        word(0xFFFF);
        word(itemClass);
        word(0); // no text
        word(0); // no creation data
    }

    const DLGTEMPLATE* data() { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void append(const void* bytes, std::size_t size) {
        const auto* from = static_cast<const std::uint16_t*>(bytes);
        words_.insert(words_.end(), from, from + size / 2);
    }
    void word(std::uint16_t value) { words_.push_back(value); }
    void text(const wchar_t* value) {
        for (; *value != L'\0'; ++value) {
            word(static_cast<std::uint16_t>(*value));
        }
        word(0);
    }
    void align() {
        if (words_.size() % 2 != 0) {
            word(0);
        }
    }
    std::vector<std::uint16_t> words_;
};

struct Exchange {
    const std::wstring* prompt;
    const std::wstring* title;
    const std::wstring* text;
    std::wstring entered;
};

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* exchange = reinterpret_cast<Exchange*>(l);
        SetWindowLongPtrW(dialog, DWLP_USER, l);
        SetWindowTextW(dialog, exchange->title->c_str());
        SetDlgItemTextW(dialog, kPromptId, exchange->prompt->c_str());
        SetDlgItemTextW(dialog, IDOK, L"OK");
        SetDlgItemTextW(dialog, IDCANCEL, L"Cancel");
        const HWND edit = GetDlgItem(dialog, kEditId);
        SetWindowTextW(edit, exchange->text->c_str());
        SendMessageW(edit, EM_SETSEL, 0, -1); // the default, chosen whole to be typed over
        SetFocus(edit);
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
            if (LOWORD(w) == IDOK) {
                auto* exchange = reinterpret_cast<Exchange*>(GetWindowLongPtrW(dialog, DWLP_USER));
                exchange->entered = windowText(GetDlgItem(dialog, kEditId));
            }
            EndDialog(dialog, LOWORD(w));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

std::optional<std::wstring> askText(HWND owner, const std::wstring& prompt,
                                    const std::wstring& title, const std::wstring& defaultText) {
    // Laid out in dialog units, which follow the dialog's font and DPI: the prompt beside the
    // buttons, the edit across the bottom.
    DialogTemplate form(
        DS_SHELLFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 250, 78, 4);
    form.item(kStaticClass, kPromptId, SS_LEFT | SS_NOPREFIX, 7, 7, 180, 44);
    form.item(kEditClass, kEditId, ES_AUTOHSCROLL | ES_LEFT | WS_BORDER | WS_TABSTOP, 7, 57, 236,
              14);
    form.item(kButtonClass, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 193, 7, 50, 14);
    form.item(kButtonClass, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 193, 25, 50, 14);
    Exchange exchange{&prompt, &title, &defaultText, {}};
    const INT_PTR pressed =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.data(), owner, dialogProcedure,
                                reinterpret_cast<LPARAM>(&exchange));
    if (pressed != IDOK) {
        return std::nullopt;
    }
    return exchange.entered;
}

} // namespace zur
