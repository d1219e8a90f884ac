// SPDX-License-Identifier: Apache-2.0
#include "window_win32/convert_window.h"

#include "conversion/shown_times.h"
#include "runtime/win32_text.h"
#include "ui/convert_file.h"
#include "ui/input_file_chooser.h"
#include "ui/output_file_naming.h"
#include "ui/window_controls.h"
#include "window_win32/hydrograph_panel.h"
#include "window_win32/win32_ui_services.h"

#include <algorithm>
#include <commctrl.h>
#include <iterator>
#include <shellapi.h>

namespace zur {

namespace {

// Control i of the table gets the id kFirstControlId + i, which command() subtracts to find its
// table entry again.
constexpr int kFirstControlId = 100; // clear of IDOK and IDCANCEL, which Enter and Esc send
constexpr int kIconResource = 1;
// WS_CLIPCHILDREN keeps the window's background erase from painting over its controls and the
// hydrograph panel.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr wchar_t kWindowClass[] = L"zurconvert.frmConvert";

// The system's control class and style for each kind of control.
const wchar_t* classOf(ControlSpec::Kind kind) {
    // A kind outside the enumeration falls back to a static control.
    switch (kind) {
    case ControlSpec::Label:
        return WC_STATICW;
    case ControlSpec::TextBox:
    case ControlSpec::LockedTextBox:
        return WC_EDITW;
    case ControlSpec::CheckBox:
    case ControlSpec::Button:
        return WC_BUTTONW;
    case ControlSpec::DropDown:
        return WC_COMBOBOXW;
    }
    return WC_STATICW;
}

DWORD styleOf(ControlSpec::Kind kind) {
    // Every control is a visible child of the window; all kinds except labels also take a Tab
    // stop.
    constexpr DWORD base = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case ControlSpec::Label:
        return base | SS_LEFT | SS_NOPREFIX;
    case ControlSpec::TextBox:
        return base | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
    case ControlSpec::LockedTextBox: // still selectable and copied from, and takes the focus
        return base | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY;
    case ControlSpec::CheckBox:
        return base | WS_TABSTOP | BS_AUTOCHECKBOX;
    case ControlSpec::Button:
        return base | WS_TABSTOP | BS_PUSHBUTTON;
    case ControlSpec::DropDown:
        // CBS_DROPDOWNLIST lets the person only pick from the list, not type.
        return base | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    }
    return base;
}

DWORD extendedStyleOf(ControlSpec::Kind kind) {
    // Only the text boxes get the sunken client edge.
    return kind == ControlSpec::TextBox || kind == ControlSpec::LockedTextBox ? WS_EX_CLIENTEDGE
                                                                              : 0;
}

std::size_t indexOf(std::string_view name) {
    // A linear search by name; a name not in the table gives the table's size, which control()
    // turns into null.
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        if (kControls[i].name == name) {
            return i;
        }
    }
    return std::size(kControls);
}

std::wstring windowText(HWND window) {
    // One more than the length leaves room for the terminating null GetWindowTextW writes; the
    // string is then cut to the count it copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Whether every caption of the table fits its control in `font` at `dpi`.
bool captionsFit(HDC context, HFONT font, unsigned dpi) {
    // The font is selected into the context for measuring and the previous object put back before
    // returning, so the context ends as it began.
    const HGDIOBJ before = SelectObject(context, font);
    // A check box needs room for its mark plus a 6-pixel gap at 96 DPI, a button 8 pixels for its
    // edges; at 144 DPI these become 9 and 12 pixels.
    const int checkExtra = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + MulDiv(6, dpi, 96);
    const int buttonExtra = MulDiv(8, dpi, 96);
    bool fit = true;
    for (const ControlSpec& control : kControls) {
        if (control.kind != ControlSpec::Label && control.kind != ControlSpec::CheckBox &&
            control.kind != ControlSpec::Button) {
            continue; // a box's text may be longer than the box; a drop-down's items are shorter
        }
        const std::wstring caption = wideText(control.caption);
        SIZE needed{};
        GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &needed);
        needed.cx += control.kind == ControlSpec::CheckBox ? checkExtra
                     : control.kind == ControlSpec::Button ? buttonExtra
                                                           : 0;
        // Widths in the table are twips, turned into pixels at dpi; once one caption fails, fit
        // stays false though the rest are still measured.
        fit = fit && needed.cx <= MulDiv(control.width, static_cast<int>(dpi), kTwipsPerInch);
    }
    SelectObject(context, before);
    return fit;
}

// The system's message font at `dpi`, made smaller where a caption would not fit its control
// at the size the system asks: the controls keep their places and sizes whatever the font.
HFONT messageFont(unsigned dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // When the per-DPI metrics cannot be had, the system's are scaled from the system DPI: a
    // height of -12 at 96 DPI becomes -18 at 144.
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        metrics.lfMessageFont.lfHeight =
            MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                   static_cast<int>(GetDpiForSystem()));
    }
    LOGFONTW face = metrics.lfMessageFont;
    // lfHeight may be negative or positive; its size is taken either way, and the sizes tried
    // below are set negative.
    const LONG asked = face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
    const HDC context = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectW(&face);
    // Down to two thirds of the asked size, no further: below that a caption is cut rather
    // than unreadable.
    for (LONG height = asked; height > asked * 2 / 3 && !captionsFit(context, font, dpi);) {
        --height;
        face.lfHeight = -height;
        DeleteObject(font);
        font = CreateFontIndirectW(&face);
    }
    // The memory context was only for measuring; the font is the caller's, which layOut keeps in
    // font_ and deletes when replaced.
    DeleteDC(context);
    return font;
}

void registerClass(HINSTANCE instance, WNDPROC procedure) {
    // The class is registered once per process, so a second window reuses it.
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // CS_DBLCLKS makes the system send double-click messages to windows of this class.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one stands for that colour's brush in a window class.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    registered = true;
}

} // namespace

// setOwner comes after build() because window_ is set only while the window is being created.
ConvertWindow::ConvertWindow() : ownUi_(std::make_unique<Win32UiServices>()), ui_(ownUi_.get()) {
    build();
    static_cast<Win32UiServices*>(ownUi_.get())->setOwner(window_);
}

ConvertWindow::ConvertWindow(UiServices& ui) : ui_(&ui) {
    build();
}

ConvertWindow::~ConvertWindow() {
    // Controls were given font_ with WM_SETFONT, so the font is deleted only after the window and
    // its controls are destroyed.
    quitWhenClosed_ = false; // the window goes with its owner, the program need not end
    panel_.reset();
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

HWND ConvertWindow::control(std::string_view name) const {
    const std::size_t index = indexOf(name);
    // Null for a name not in the table, or before build() has made that control.
    return index < controls_.size() ? controls_[index] : nullptr;
}

int ConvertWindow::twips(int value) const {
    // MulDiv rounds and multiplies in 64 bits, so large twip values do not overflow before the
    // division.
    return MulDiv(value, static_cast<int>(dpi_), kTwipsPerInch);
}

void ConvertWindow::build() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    // The common control classes are registered before the tooltip and the drop-down are created.
    InitCommonControlsEx(&controls);
    registerClass(instance, &ConvertWindow::procedure);

    // The client area's corner at its fixed place on the screen, before the window's own DPI
    // is known; placed again below if that differs.
    dpi_ = GetDpiForSystem();
    // The client rectangle in pixels, grown by AdjustWindowRectExForDpi by the frame so that the
    // client area, not the whole window, has the table's size.
    RECT frame{twips(kClientLeft), twips(kClientTop), twips(kClientLeft + kClientWidth),
               twips(kClientTop + kClientHeight)};
    AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, dpi_);
    // this goes in as the creation parameter; procedure() stores it and sets window_ at
    // WM_NCCREATE, before CreateWindowExW returns, so its result is not needed here.
    CreateWindowExW(0, kWindowClass, L"Convert Zurwick files", kWindowStyle, frame.left, frame.top,
                    frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                    this);

    // One tooltip window owned by the main window serves every control; TTS_NOPREFIX shows an
    // ampersand as it is.
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        const ControlSpec& spec = kControls[i];
        const bool list = spec.kind == ControlSpec::DropDown;
        const std::wstring caption = list ? std::wstring() : wideText(spec.caption);
        // Each control is made at 0,0 with no size; layOut() gives it its place and size at the
        // window's DPI.
        const HWND made = CreateWindowExW(
            extendedStyleOf(spec.kind), classOf(spec.kind), caption.c_str(), styleOf(spec.kind), 0,
            0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)),
            instance, nullptr);
        SetWindowTextW(made, caption.c_str());
        if (list) {
            // The one drop-down: its items are the times choices, in their table's order.
            for (const ShownTimesChoice& choice : shownTimesChoices()) {
                SendMessageW(made, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(wideText(choice.label).c_str()));
            }
            // The first choice is selected at once, so shownTimes() has a choice before the person
            // picks one.
            SendMessageW(made, CB_SETCURSEL, 0, 0);
        }
        controls_.push_back(made);
        // A figure's box takes its tip from the figure's table, any other control from its own
        // entry; a control with no tip gets no tool.
        const std::string_view tip = spec.figure ? figureSpec(*spec.figure).windowTip : spec.tip;
        if (!tip.empty()) {
            std::wstring text = wideText(tip);
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            // TTF_IDISHWND makes uId the control's handle, the key showFigure() uses to change the
            // tip; TTF_SUBCLASS lets the tooltip watch that control's mouse itself.
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = window_;
            tool.uId = reinterpret_cast<UINT_PTR>(made);
            tool.lpszText = text.data();
            SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    // Tab walks the controls in the order of the windows among themselves.
    HWND previous = HWND_TOP;
    // Each control is put after the one before it among the windows, starting at the top, so Tab
    // follows kFocusOrder.
    for (const char* name : kFocusOrder) {
        const HWND next = control(name);
        SetWindowPos(next, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = next;
    }
    // The window's own DPI can differ from the system's when it opens on another monitor; layOut()
    // sets dpi_ to it.
    layOut(GetDpiForWindow(window_));
    // Then every twip value is converted again at the window's DPI and the window moved and sized
    // to match.
    if (dpi_ != GetDpiForSystem()) {
        RECT placed{twips(kClientLeft), twips(kClientTop), twips(kClientLeft + kClientWidth),
                    twips(kClientTop + kClientHeight)};
        AdjustWindowRectExForDpi(&placed, kWindowStyle, FALSE, 0, dpi_);
        SetWindowPos(window_, nullptr, placed.left, placed.top, placed.right - placed.left,
                     placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    panel_ = std::make_unique<HydrographPanel>(window_, *ui_);
    // Date file starts checked; Convert stays disabled until enableConvert() is called.
    SendMessageW(control("cbDateFile"), BM_SETCHECK, BST_CHECKED, 0);
    EnableWindow(control("cmdConvertFile"), FALSE);
    // focus_ is what WM_ACTIVATE gives the focus back to; until the window is left it is the input
    // box.
    focus_ = control("tbInputFile");
    // Dropped files then arrive as WM_DROPFILES, which handle() passes to dropped().
    DragAcceptFiles(window_, TRUE);
}

void ConvertWindow::layOut(unsigned dpi) {
    dpi_ = dpi;
    // The new font is made before the old one is deleted: the controls are switched to it first,
    // then font_ is replaced.
    const HFONT font = messageFont(dpi);
    // The tips wrap at a width that grows with the DPI, so that a long one takes several lines.
    SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, twips(6000));
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const ControlSpec& spec = kControls[i];
        const HWND made = controls_[i];
        // FALSE: no control repaints on its own; the whole window is invalidated once at the end.
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        const int height = twips(spec.height);
        // A drop-down's own height is its list's when dropped; the box shown closed is as high
        // as its item, which is set so that the box has the table's height.
        const bool list = spec.kind == ControlSpec::DropDown;
        // A drop-down's window is given eight times the row height, the room its list takes when
        // dropped.
        MoveWindow(made, twips(spec.left), twips(spec.top), twips(spec.width),
                   list ? height * 8 : height, FALSE);
        // Twice: what the box adds to its item is not the same for every system.
        for (int pass = 0; list && pass < 2; ++pass) {
            // Each pass moves the item height by what the closed box lacks: a box 24 pixels high
            // where 21 are wanted lowers its item by 3, and the second pass corrects what the box
            // adds if that changed with it.
            RECT closed{};
            GetWindowRect(made, &closed);
            const LRESULT item = SendMessageW(made, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
            const LONG missing = height - (closed.bottom - closed.top);
            if (missing != 0) {
                SendMessageW(made, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item + missing);
            }
        }
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    font_ = font;
    InvalidateRect(window_, nullptr, TRUE);
}

// The frame is the window's size less its client size; with a 616-pixel-wide window around a
// 600-pixel client, a client width of 700 asks for 716.
void ConvertWindow::resizeClient(int width, int height) {
    // The frame as the window has it now, which is already the new DPI's when that changes.
    RECT outer{};
    RECT client{};
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    SetWindowPos(window_, nullptr, 0, 0, width + (outer.right - outer.left) - client.right,
                 height + (outer.bottom - outer.top) - client.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void ConvertWindow::show(int how) {
    ShowWindow(window_, how);
    UpdateWindow(window_);
    // The input box takes the focus once the window is shown.
    SetFocus(control("tbInputFile"));
}

bool ConvertWindow::takeDialogKeys(MSG& message) {
    // IsDialogMessageW gives the window Tab, Enter and Esc, sent as IDOK and IDCANCEL; when it
    // takes a message the loop must not dispatch it again.
    return window_ != nullptr && IsDialogMessageW(window_, &message);
}

LRESULT CALLBACK ConvertWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // WM_NCCREATE is the first message that carries the creation parameter; from then on the
    // window's user data leads each message to its object, and earlier messages go to
    // DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<ConvertWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<ConvertWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, w, l);
    }
    // On the window's last message window_ is cleared, so exitClicked() and the destructor do not
    // destroy it a second time.
    if (message == WM_NCDESTROY) {
        self->window_ = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, w, l);
    }
    return self->handle(message, w, l);
}

LRESULT ConvertWindow::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
        // The low word is the control's id and l the control's handle, both checked by command().
        command(LOWORD(w), reinterpret_cast<HWND>(l));
        return 0;
    case WM_DROPFILES:
        dropped(w);
        return 0;
    case WM_SETCURSOR:
        // While the run is busy, each WM_SETCURSOR sets the wait cursor, which the class's arrow
        // would otherwise replace.
        if (Win32UiServices::busy()) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_ACTIVATE:
        // The focus comes back to the control that had it when the window was left.
        if (LOWORD(w) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window_, focus)) {
                focus_ = focus;
            }
        } else if (focus_ != nullptr) {
            SetFocus(focus_);
        }
        return 0;
    case WM_DPICHANGED: {
        // The high word holds the new DPI, which layOut() applies to the fonts and every control.
        layOut(HIWORD(w));
        // The client area keeps its size in twips, the window its corner where the system
        // suggests it.
        const auto* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        resizeClient(twips(kClientWidth),
                     twips(kClientHeight) + (panelShown() ? twips(kHydrographHeight) : 0));
        placePanel();
        return 0;
    }
    case WM_SIZE:
        placePanel();
        return 0;
    case WM_GETMINMAXINFO: {
        // The smallest size the person may drag the window to, larger while the panel is shown.
        const POINT smallest = minimumSize();
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = smallest;
        return 0;
    }
    case WM_CLOSE:
        // The close box goes through the same path as Exit.
        exitClicked();
        return 0;
    case WM_DESTROY:
        // Only a window that owns the program ends the message loop; the destructor clears this
        // flag first.
        if (quitWhenClosed_) {
            PostQuitMessage(0);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, w, l);
}

void ConvertWindow::command(int id, HWND from) {
    // IsDialogMessageW sends IDOK for Enter; only a focused, enabled push button is clicked, so
    // Enter in a text box does nothing.
    if (id == IDOK) {
        // Enter presses the button that has the focus, and nothing else.
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus) && IsWindowEnabled(focus) &&
            (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON) != 0) {
            SendMessageW(focus, BM_CLICK, 0, 0);
        }
        return;
    }
    const std::size_t index = static_cast<std::size_t>(id - kFirstControlId);
    // Ids below the first control, such as IDCANCEL from Esc, are refused before the index is
    // used; a command must come from the very control with that id and be a button.
    if (id < kFirstControlId || index >= controls_.size() || from != controls_[index] ||
        kControls[index].kind != ControlSpec::Button) {
        return;
    }
    const std::string_view name = kControls[index].name;
    if (name == "cmdSpecifyInput") {
        specifyInputClicked();
    } else if (name == "cmdSpecifyOutput") {
        specifyOutputClicked();
    } else if (name == "cmdConvertFile") {
        convertClicked();
    } else if (name == "cmdExit") {
        exitClicked();
    }
}

void ConvertWindow::dropped(WPARAM dropping) {
    const auto drop = reinterpret_cast<HDROP>(dropping);
    std::vector<std::string> files;
    // An index of 0xFFFFFFFF asks DragQueryFileW for the count of files dropped.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Each path's length plus one for the terminator, then cut to the count copied.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        files.push_back(utf8Text(path));
    }
    // DragFinish frees the drop; the handle is not used after it.
    DragFinish(drop);
    // Every name the system drops is a path of the file system.
    selection_ = dropFiles(selection_, *this, *ui_, files, !files.empty());
}

void ConvertWindow::openFiles(const std::vector<std::string>& paths) {
    // Each action returns the new selection, which replaces the one kept.
    selection_ = openGivenFiles(selection_, *this, *ui_, paths);
}

void ConvertWindow::specifyInputClicked() {
    selection_ = specifyInputFile(selection_, *this, *ui_);
}

void ConvertWindow::specifyOutputClicked() {
    selection_ = specifyOutputFile(selection_, *this, *ui_);
}

void ConvertWindow::convertClicked() {
    // A conversion leaves the selection as it is.
    convertFile(selection_, *this, *ui_);
}

void ConvertWindow::exitClicked() {
    // Destroying the window sends WM_DESTROY, which ends the program when the window owns it.
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

void ConvertWindow::setText(HWND control, const std::string& text) {
    SetWindowTextW(control, wideText(text).c_str());
}

void ConvertWindow::showInputFile(const std::string& path) {
    setText(control("tbInputFile"), path);
}

void ConvertWindow::showOutputFile(const std::string& path) {
    setText(control("tbOutputFile"), path);
}

void ConvertWindow::enableConvert() {
    EnableWindow(control("cmdConvertFile"), TRUE);
}

void ConvertWindow::disableConvert() {
    EnableWindow(control("cmdConvertFile"), FALSE);
}

bool ConvertWindow::vaskFileChecked() const {
    return SendMessageW(control("cbVaskFile"), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool ConvertWindow::dateFileChecked() const {
    return SendMessageW(control("cbDateFile"), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

ShownTimes ConvertWindow::shownTimes() const {
    const auto choices = shownTimesChoices();
    const LRESULT chosen = SendMessageW(control("cbTimes"), CB_GETCURSEL, 0, 0);
    // No selection (CB_ERR) or an index past the choices falls back to AsGiven.
    return chosen >= 0 && static_cast<std::size_t>(chosen) < choices.size() ? choices[chosen].times
                                                                            : ShownTimes::AsGiven;
}

void ConvertWindow::showFigure(Figure shown, const std::string& text) {
    // The box is found as the table entry whose figure is the one shown.
    const ControlSpec* spec =
        std::find_if(std::begin(kControls), std::end(kControls),
                     [shown](const ControlSpec& c) { return c.figure == shown; });
    const HWND box = control(spec->name);
    setText(box, text);
    // The boxes keep their sizes; a figure cut off would read as another number, so the whole
    // of it leads the tip, before what the figure means.
    const std::wstring shownText = windowText(box);
    RECT room{};
    GetClientRect(box, &room);
    const LRESULT margins = SendMessageW(box, EM_GETMARGINS, 0, 0);
    SIZE needed{};
    const HDC context = GetDC(box);
    // Measured in font_, the font layOut() gave the box, so the width is that of the text drawn.
    const HGDIOBJ before = SelectObject(context, font_);
    GetTextExtentPoint32W(context, shownText.c_str(), static_cast<int>(shownText.size()), &needed);
    SelectObject(context, before);
    ReleaseDC(box, context);
    // The low word of the margins is the left, the high the right: in an 80-pixel box with margins
    // of 1 and 1, text up to 76 pixels fits.
    const bool fits = needed.cx <= room.right - LOWORD(margins) - HIWORD(margins) - 2;
    std::wstring tip = wideText(figureSpec(shown).windowTip);
    if (!fits) {
        tip = shownText + L"\n" + tip;
    }
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(box);
    tool.lpszText = tip.data();
    // The tool added in build() is found by the window and the box's handle and given the new
    // text.
    SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool ConvertWindow::panelShown() const {
    // The panel counts as shown exactly while its window is visible.
    return panel_ != nullptr && IsWindowVisible(panel_->handle());
}

POINT ConvertWindow::minimumSize() const {
    // The frame as the window has it now, as resizeClient() counts it.
    RECT outer{};
    RECT client{};
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    // The controls' client size in twips plus the frame, with the panel's minimum height below
    // them while it is shown.
    return POINT{twips(kClientWidth) + (outer.right - outer.left) - client.right,
                 twips(kClientHeight) + (panelShown() ? twips(kHydrographMinimumHeight) : 0) +
                     (outer.bottom - outer.top) - client.bottom};
}

void ConvertWindow::placePanel() {
    if (!panelShown()) {
        return;
    }
    RECT client{};
    GetClientRect(window_, &client);
    const int top = twips(kClientHeight);
    // The panel fills the client area under the controls at full width; its height is 0 when the
    // client area is no taller than the controls.
    panel_->place(0, top, client.right, std::max<LONG>(0, client.bottom - top), dpi_, font_);
}

void ConvertWindow::showHydrograph(const HydrographLines& lines) {
    panel_->showLines(lines);
    // The selection at the time of drawing is what a saved picture must not replace.
    panel_->keepFiles(selection_);
    if (!panelShown()) {
        // The window grows downward by the panel; the controls above keep their places. On a
        // screen too short for the whole panel it grows only as far as the screen allows.
        RECT client{};
        GetClientRect(window_, &client);
        RECT outer{};
        GetWindowRect(window_, &outer);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
        const LONG frame = (outer.bottom - outer.top) - client.bottom;
        // Room is what the work area leaves below the window's top, less the frame: with controls
        // of 300, a panel of 400, a minimum panel of 150 and room of 500, wanted is 500 and the
        // client grows to the largest of its height, 500 and 450.
        const LONG room = monitor.rcWork.bottom - outer.top - frame;
        const LONG wanted = std::min<LONG>(twips(kClientHeight) + twips(kHydrographHeight), room);
        const LONG height = std::max<LONG>(
            {client.bottom, wanted, twips(kClientHeight) + twips(kHydrographMinimumHeight)});
        // Shown without activating, and before the resize, so that the WM_SIZE it sends places the
        // panel and the minimum size counts it.
        ShowWindow(panel_->handle(), SW_SHOWNA);
        resizeClient(client.right, height);
    }
    placePanel();
}

void ConvertWindow::clearHydrograph() {
    if (panelShown()) {
        // Hidden first, so the minimum size no longer counts the panel and the shrink back to the
        // controls' height is allowed.
        ShowWindow(panel_->handle(), SW_HIDE);
        RECT client{};
        GetClientRect(window_, &client);
        resizeClient(client.right, twips(kClientHeight));
    }
}

int runMessageLoop(ConvertWindow& window) {
    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 on failure; either ends the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!window.takeDialogKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // After WM_QUIT, wParam is the code given to PostQuitMessage, 0 here.
    return static_cast<int>(message.wParam);
}

} // namespace zur
