// SPDX-License-Identifier: Apache-2.0
// The window of the system's controls, driven in-process under Windows (or wine): every control
// against the table at two DPIs, Tab, a whole conversion by clicks, dropped files, and the real
// message box, input box and file dialog answered from a timer.

#include "conversion/shown_times.h"
#include "runtime/win32_text.h"
#include "scripted_ui_services.h"
#include "test_support.h"
#include "ui/ui_texts.h"
#include "ui/window_controls.h"
#include "window_win32/convert_window.h"
#include "window_win32/hydrograph_panel.h"
#include "window_win32/win32_ui_services.h"

#include <commctrl.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

namespace zur {
namespace {

using testing::dataPath;
using testing::examplePath;
using testing::readFile;
using testing::ScratchFolder;

// Builds the path from UTF-8 through a u8string, so a name such as "Zürich" is not read in the
// ANSI code page as a narrow string would be.
std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The path's UTF-8 form as a plain string, comparable with what the controls show.
std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The whole of a file named in UTF-8, which the narrow file calls would take in the ANSI code
// page.
std::string readPath(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A failed open returns a text naming the file rather than throwing, so the comparison
        // fails and shows which file it was.
        return "cannot read " + utf8Of(path);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string textOf(HWND control) {
    // The length excludes the terminating NUL, so one more place is made for GetWindowTextW to
    // write it. The resize then keeps only the characters copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return utf8Text(text);
}

std::string classOf(HWND control) {
    wchar_t name[64] = {};
    // Class names longer than 63 characters are cut off.
    GetClassNameW(control, name, static_cast<int>(std::size(name)));
    return utf8Text(name);
}

// The system's class each kind of control is made as.
const char* expectedClass(ControlSpec::Kind kind) {
    switch (kind) {
    case ControlSpec::Label:
        return "Static";
    case ControlSpec::TextBox:
    case ControlSpec::LockedTextBox:
        return "Edit";
    case ControlSpec::CheckBox:
    case ControlSpec::Button:
        return "Button";
    case ControlSpec::DropDown:
        return "ComboBox";
    }
    // Only a kind the switch does not list gets here, and the empty name then fails the class
    // check.
    return "";
}

// Where a control lies in its window's client area.
RECT placeOf(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    // Two points are mapped, the top-left and bottom-right corners, from screen coordinates into
    // the parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

int pixels(int twips, unsigned dpi) {
    // The control table is in twips, 1440 per inch, and MulDiv rounds to nearest. The client width
    // of 11832 twips is 788.8, so 789 pixels at 96 dpi, and 1183.2, so 1183 pixels at 144 dpi.
    return MulDiv(twips, static_cast<int>(dpi), 1440);
}

// As the system tells a window that its monitor's DPI changed.
void changeDpi(ConvertWindow& window, unsigned dpi) {
    // The window's own rectangle is offered as the suggested one, so the message carries only the
    // new DPI.
    RECT suggested{};
    GetWindowRect(window.handle(), &suggested);
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
}

void pumpMessages() {
    MSG message{};
    // Drains the queue without waiting, so posted focus changes and painting are handled before
    // the checks that follow.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The parameter is the DPI the window is moved to.
class Win32WindowTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(Win32WindowTest, EveryControlIsTheTablesKindCaptionAndPlace) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    const unsigned dpi = GetParam();
    changeDpi(window, dpi);
    // The place checks below depend on the window having taken this DPI.
    ASSERT_EQ(window.dpi(), dpi);
    EXPECT_EQ(textOf(window.handle()), "Convert Zurwick files");
    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, pixels(11832, dpi));
    EXPECT_EQ(client.bottom, pixels(6216, dpi));
    // A small icon must be set on the window's class.
    EXPECT_NE(GetClassLongPtrW(window.handle(), GCLP_HICONSM), 0u);
    for (const ControlSpec& spec : kControls) {
        SCOPED_TRACE(spec.name);
        const HWND control = window.control(spec.name);
        ASSERT_NE(control, nullptr);
        // The class names are compared without regard to case.
        EXPECT_STRCASEEQ(classOf(control).c_str(), expectedClass(spec.kind));
        const RECT place = placeOf(control);
        EXPECT_EQ(place.left, pixels(spec.left, dpi));
        EXPECT_EQ(place.top, pixels(spec.top, dpi));
        EXPECT_EQ(place.right - place.left, pixels(spec.width, dpi));
        if (spec.kind == ControlSpec::DropDown) {
            // Set to the table's height, it may keep what its font needs (wine does).
            EXPECT_NEAR(place.bottom - place.top, pixels(spec.height, dpi), MulDiv(2, dpi, 96));
        } else {
            EXPECT_EQ(place.bottom - place.top, pixels(spec.height, dpi));
        }
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        if (spec.kind == ControlSpec::DropDown) {
            // Its items in order, the first shown.
            std::string items;
            // Items are read into 128 wide characters each, joined with '|', and compared in order
            // with the labels of shownTimesChoices.
            const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                wchar_t item[128] = {};
                SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(item));
                items += (i == 0 ? "" : "|") + utf8Text(item);
            }
            std::string choices;
            for (const ShownTimesChoice& choice : shownTimesChoices()) {
                choices += (choices.empty() ? "" : "|") + std::string(choice.label);
            }
            EXPECT_EQ(items, choices);
            // The first item is selected.
            EXPECT_EQ(SendMessageW(control, CB_GETCURSEL, 0, 0), 0);
        } else {
            EXPECT_EQ(textOf(control), spec.caption);
        }
        if (spec.kind == ControlSpec::TextBox || spec.kind == ControlSpec::LockedTextBox) {
            EXPECT_EQ((style & ES_READONLY) != 0, spec.kind == ControlSpec::LockedTextBox);
        }
        // Every control but a label must be a tab stop.
        EXPECT_EQ((style & WS_TABSTOP) != 0, spec.kind != ControlSpec::Label);
    }
    // The start state.
    EXPECT_EQ(SendMessageW(window.control("cbDateFile"), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(window.control("cbVaskFile"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(window.control("cmdConvertFile")));
}

INSTANTIATE_TEST_SUITE_P(AtTwoDpis, Win32WindowTest, ::testing::Values(96u, 144u),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

// Tab as the person presses it, through the window's own handling of dialog keys.
HWND pressTab(ConvertWindow& window) {
    // The fields are the target, message, key, lParam, time and point. takeDialogKeys must claim
    // Tab, and the focus after it is the answer.
    MSG message{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(window.takeDialogKeys(message));
    return GetFocus();
}

TEST(Win32WindowFocusTest, TabWalksTheFocusOrderAndPassesOverADisabledConvert) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    pumpMessages();
    ASSERT_EQ(GetFocus(), window.control("tbInputFile"));
    const auto walk = [&window](bool convertEnabled) {
        // Counting from 1 and wrapping with the modulo makes the last press land on
        // kFocusOrder[0], where show() put the focus, so n presses make a full round. With Convert
        // disabled, its entry is skipped, as Tab passes over it.
        for (std::size_t i = 1; i <= std::size(kFocusOrder); ++i) {
            const char* expected = kFocusOrder[i % std::size(kFocusOrder)];
            if (!convertEnabled && std::strcmp(expected, "cmdConvertFile") == 0) {
                continue;
            }
            EXPECT_EQ(pressTab(window), window.control(expected)) << expected;
        }
    };
    walk(false);
    // Once enabled, the same round must stop on Convert.
    window.enableConvert();
    walk(true);
}

TEST(Win32WindowFocusTest, EnterPressesTheFocusedButtonAndEscNothing) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    SetFocus(window.control("cmdSpecifyOutput"));
    MSG escape{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // Esc must do nothing, so no message appears.
    window.takeDialogKeys(escape);
    pumpMessages();
    EXPECT_TRUE(ui.messages.empty());
    MSG enter{GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    // Enter pushes the focused button, "cmdSpecifyOutput", which refuses while no source is
    // chosen.
    window.takeDialogKeys(enter);
    pumpMessages();
    // No source yet: the output naming says so.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, texts::kSourceFirst.prompt);
}

void click(ConvertWindow& window, const char* name) {
    // BM_CLICK is sent, not posted, so the click's whole handling is done when this returns.
    SendMessageW(window.control(name), BM_CLICK, 0, 0);
}

TEST(Win32WindowFlowTest, AWholeConversionByClicksOnASourceOfAnyName) {
    ScratchFolder folder;
    // The name has non-ASCII letters and a blank, so every step must carry wide names through.
    const std::filesystem::path source = folder.root() / u8"Zürich Ødegård.rdb";
    std::filesystem::copy_file(pathOf(examplePath("station.rdb")), source);
    ScriptedUiServices ui;
    // The scripted open dialog chooses the source, and the input box answers "Zürich out".
    ui.dialog.answers = {DialogAnswer::choose(utf8Of(source))};
    ui.inputAnswers = {"Zürich out"};
    ConvertWindow window(ui);
    window.show();
    click(window, "cmdSpecifyInput");
    EXPECT_EQ(textOf(window.control("tbInputFile")), utf8Of(source));
    // Convert stays disabled until an output is named.
    EXPECT_FALSE(IsWindowEnabled(window.control("cmdConvertFile")));
    click(window, "cmdSpecifyOutput");
    ASSERT_EQ(ui.inputs.size(), 1u);
    // The name proposed is the source's file name with ".Out.txt" added. The typed name gets
    // ".txt" and lands in the source's folder: "Zürich out" becomes "Zürich out.txt".
    EXPECT_EQ(ui.inputs[0].defaultText, "Zürich Ødegård.rdb.Out.txt");
    const std::filesystem::path output = folder.root() / u8"Zürich out.txt";
    EXPECT_EQ(textOf(window.control("tbOutputFile")), utf8Of(output));
    EXPECT_TRUE(IsWindowEnabled(window.control("cmdConvertFile")));
    // Turns the Vask output on, since it starts unchecked.
    click(window, "cbVaskFile");
    click(window, "cmdConvertFile");
    // The streamed prompt is evaluated only when the check fails, which is when at least one
    // message exists, so index 0 is there.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].prompt;
    // Equals the span from start to end in days: 05/20 08:30 to 05/24 21:00 is 4 days 12.5 hours,
    // 4 + 12.5/24 = 4.5208333.
    EXPECT_EQ(textOf(window.control("tbSkip")), "4.52083333333333");
    EXPECT_EQ(textOf(window.control("tbStart")), "05/20/2011 08:30");
    EXPECT_EQ(textOf(window.control("tbEnd")), "05/24/2011 21:00");
    EXPECT_EQ(textOf(window.control("tbSmallQChange")), "0.1");
    EXPECT_EQ(textOf(window.control("tbLargestQChange")), "1.1");
    EXPECT_EQ(textOf(window.control("tbMinFlow")), "41");
    EXPECT_EQ(textOf(window.control("tbMaxFlow")), "66.4");
    // Busy is set once before the conversion and cleared once after it.
    EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(readPath(output), readFile(dataPath("example.vask.txt")));
    // The date output's name is the output's full name with "Date.txt" added.
    EXPECT_EQ(readPath(folder.root() / u8"Zürich out.txtDate.txt"),
              readFile(dataPath("example.date.txt")));
    // Exit closes the window and ends the message loop.
    click(window, "cmdExit");
    // Closing clears the handle the window holds.
    EXPECT_EQ(window.handle(), nullptr);
    MSG quit{};
    // A WM_QUIT must be waiting in the queue.
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(Win32WindowFlowTest, TheCloseBoxEndsTheProgramToo) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    // The close box, sent as the system menu's Close command.
    SendMessageW(window.handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(window.handle(), nullptr);
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Reads the width and height from a PNG's header: after the 8-byte signature come a 4-byte length
// and a 4-byte type, so the width is at byte 16 and the height at byte 20, each big-endian.
// Anything else gives {0, 0}, which fails the size comparison.
std::pair<int, int> pngSize(const std::string& bytes) {
    const auto at = [&](std::size_t i) {
        return (static_cast<unsigned char>(bytes[i]) << 24) |
               (static_cast<unsigned char>(bytes[i + 1]) << 16) |
               (static_cast<unsigned char>(bytes[i + 2]) << 8) |
               static_cast<unsigned char>(bytes[i + 3]);
    };
    return bytes.size() > 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0
               ? std::pair{at(16), at(20)}
               : std::pair{0, 0};
}

// Coordinates are truncated toward zero into the low and high words of a mouse message.
LPARAM at(double x, double y) {
    return MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
}

TEST(Win32HydrographTest, ThePanelGrowsTheWindowZoomsTurnsLogarithmicAndSaves) {
    ScratchFolder folder;
    const std::filesystem::path source = folder.root() / "station.rdb";
    std::filesystem::copy_file(pathOf(examplePath("station.rdb")), source);
    ScriptedUiServices ui;
    ui.dialog.answers = {DialogAnswer::choose(utf8Of(source))};
    ui.inputAnswers = {"station.rdb.Out.txt"};
    ConvertWindow window(ui);
    window.show();
    HydrographPanel& panel = window.hydrograph();
    EXPECT_FALSE(IsWindowVisible(panel.handle()));
    click(window, "cmdSpecifyInput");
    click(window, "cmdSpecifyOutput");
    click(window, "cmdConvertFile");
    ASSERT_TRUE(IsWindowVisible(panel.handle()));
    RECT client{};
    GetClientRect(window.handle(), &client);
    // The panel adds 4500 twips below the 6216-twip form, and each control keeps its place.
    EXPECT_EQ(client.bottom, window.twips(6216) + window.twips(4500));
    EXPECT_EQ(placeOf(panel.handle()).top, window.twips(6216));
    for (const ControlSpec& spec : kControls) {
        EXPECT_EQ(placeOf(window.control(spec.name)).top, window.twips(spec.top)) << spec.name;
    }

    // Dragged across half the plot: that span of time is shown.
    const Rect plot = panel.pictureLayout().plot;
    // A height 10 pixels inside the plot, in the panel's client coordinates.
    const double top = panel.pictureArea().top + plot.top + 10;
    // The drag runs from 10 pixels inside the plot's left edge to its middle.
    const int from = static_cast<int>(plot.left) + 10;
    const int to = static_cast<int>(plot.left + plot.width / 2);
    // The expected times come from the same layout the panel uses to turn mouse positions into
    // times.
    const double first = panel.pictureLayout().timeAt(from);
    const double last = panel.pictureLayout().timeAt(to);
    SendMessageW(panel.handle(), WM_LBUTTONDOWN, MK_LBUTTON, at(from, top));
    SendMessageW(panel.handle(), WM_MOUSEMOVE, MK_LBUTTON, at(to, top));
    SendMessageW(panel.handle(), WM_LBUTTONUP, 0, at(to, top));
    // Press, drag and release leave a zoom, matched to within 1 in the layout's time units.
    ASSERT_TRUE(panel.zoom());
    EXPECT_NEAR(panel.zoom()->first, first, 1);
    EXPECT_NEAR(panel.zoom()->last, last, 1);
    // A double click clears the zoom.
    SendMessageW(panel.handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at(from, top));
    EXPECT_FALSE(panel.zoom());

    ASSERT_TRUE(IsWindowEnabled(panel.logarithmicBox())); // every flow is above 0
    SendMessageW(panel.logarithmicBox(), BM_CLICK, 0, 0);
    EXPECT_TRUE(panel.logarithmic());
    EXPECT_TRUE(panel.pictureLayout().logarithmic);

    // Saved as PNG at the picture's size, and as SVG.
    ui.saveAnswers = {folder.path("h.png")};
    panel.savePictureAs();
    ASSERT_EQ(ui.saves.size(), 1u);
    EXPECT_EQ(ui.saves[0].prompt, "Save Picture As"); // a save dialog's title
    const RECT area = panel.pictureArea();
    // The PNG must be exactly the size of the picture area in pixels.
    EXPECT_EQ(pngSize(readFile(folder.path("h.png"))),
              (std::pair<int, int>{area.right - area.left, area.bottom - area.top}));
    EXPECT_TRUE(panel.savePicture(folder.path("h.svg")));
    // rfind from position 0 checks only that the file begins with the XML declaration.
    EXPECT_EQ(readFile(folder.path("h.svg")).rfind("<?xml", 0), 0u);
    EXPECT_TRUE(ui.messages.empty());

    // Another source: the panel and the room it took go.
    std::filesystem::copy_file(source, folder.root() / "other.rdb");
    ui.dialog.answers = {DialogAnswer::choose(folder.path("other.rdb"))};
    click(window, "cmdSpecifyInput");
    // A new source hides the panel and shrinks the client area back to the 6216-twip form.
    EXPECT_FALSE(IsWindowVisible(panel.handle()));
    GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.bottom, window.twips(6216));
}

// Not a check: the window after a conversion, held on the screen while scripts/test-windows takes
// its picture. It runs only when asked, with ZUR_SCREENSHOT set: in the folder it is started in
// it writes "ready" once the window is drawn, and ends when "taken" appears there.
TEST(Win32WindowScreenshot, TheWindowAfterAConversion) {
    if (std::getenv("ZUR_SCREENSHOT") == nullptr) {
        GTEST_SKIP() << "taken by scripts/test-windows";
    }
    ScratchFolder folder;
    const std::filesystem::path source = folder.root() / "station.rdb";
    std::filesystem::copy_file(pathOf(examplePath("station.rdb")), source);
    ScriptedUiServices ui;
    ui.dialog.answers = {DialogAnswer::choose(utf8Of(source))};
    ui.inputAnswers = {"station.rdb.Out.txt"};
    ConvertWindow window(ui);
    window.show();
    click(window, "cmdSpecifyInput");
    click(window, "cmdSpecifyOutput");
    click(window, "cmdConvertFile");
    ASSERT_TRUE(ui.messages.empty());
    pumpMessages();
    // "ready" and "taken" lie in the working folder, not the scratch folder.
    std::ofstream("ready") << "drawn\n";
    // Waits at most 600 times 100 ms, about a minute, pumping messages so the window keeps
    // painting.
    for (int waited = 0; waited < 600 && !std::filesystem::exists("taken"); ++waited) {
        pumpMessages();
        Sleep(100);
    }
    // Fails if no picture was taken in that time.
    EXPECT_TRUE(std::filesystem::exists("taken"));
}

// Files dropped as Explorer drops them: a DROPFILES block of wide names.
void drop(ConvertWindow& window, const std::vector<std::string>& paths) {
    // Each name ends in a NUL, and one more NUL ends the list, as DROPFILES needs.
    std::wstring names;
    for (const std::string& path : paths) {
        names += wideText(path);
        names.push_back(L'\0');
    }
    names.push_back(L'\0');
    // The block holds the header followed by the names. pFiles is the names' offset from the
    // block's start.
    const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    // GHND allocates zero-filled memory, so the header fields not set below stay zero.
    const HGLOBAL block = GlobalAlloc(GHND, size);
    auto* files = static_cast<DROPFILES*>(GlobalLock(block));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    // Sent rather than posted, so the drop has been handled when this returns.
    SendMessageW(window.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

TEST(Win32WindowFlowTest, DroppedFilesAreChosenInTheirOrderAndAMissingOneIsRefused) {
    ScratchFolder folder;
    const std::filesystem::path source = folder.root() / u8"Ødegård.rdb";
    const std::filesystem::path second = folder.root() / "second.rdb";
    std::filesystem::copy_file(pathOf(examplePath("station.rdb")), source);
    std::filesystem::copy_file(pathOf(examplePath("station.rdb")), second);
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    // The window must accept dropped files through its extended style.
    EXPECT_NE(GetWindowLongW(window.handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    // A file that does not exist is refused with the kDropFiles message, and the box stays empty.
    drop(window, {folder.path("gone.rdb")});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, texts::kDropFiles.prompt);
    EXPECT_EQ(textOf(window.control("tbInputFile")), "");
    // Two files are chosen in the order dropped, and no new message is shown.
    drop(window, {utf8Of(source), utf8Of(second)});
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(window.selection().sources,
              (std::vector<std::string>{utf8Of(source), utf8Of(second)}));
    // The box shows the selection's shownSources text.
    EXPECT_EQ(textOf(window.control("tbInputFile")), window.selection().shownSources());
}

TEST(Win32WindowFlowTest, AFileGivenAtTheStartIsChosenAsTheDialogWould) {
    ScratchFolder folder;
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    // Files are opened as if given at the start, with no show() first. A missing one gets the
    // kNoSuchSource message and leaves the box empty.
    window.openFiles({folder.path("missing.rdb")});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, texts::kNoSuchSource.title);
    EXPECT_EQ(textOf(window.control("tbInputFile")), "");
}

// The real dialogs, answered from a timer while they are up: `act` gets each dialog box of
// this thread that is shown, and says when it has answered.
class DialogAnswerer {
public:
    // A timer with no window calls back through this thread's messages, which the dialog's own
    // modal loop dispatches while it is up. The callback gets no object, hence the static
    // current_, so only one answerer may exist at a time.
    explicit DialogAnswerer(std::function<bool(HWND)> act) : act_(std::move(act)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 100, &DialogAnswerer::tick);
    }
    ~DialogAnswerer() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
    int answered = 0;

private:
    // On each tick, every top-level window of this thread is visited.
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        EnumThreadWindows(GetCurrentThreadId(), &DialogAnswerer::each, 0);
    }
    static BOOL CALLBACK each(HWND window, LPARAM) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, static_cast<int>(std::size(name)));
        // Only a visible window of the system's dialog box class is passed to act.
        if (current_ != nullptr && std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(window) &&
            current_->act_(window)) {
            // act may run again on later ticks while the box is still up, so answered can pass 1.
            ++current_->answered;
        }
        // Returning TRUE goes on to the next window.
        return TRUE;
    }
    static inline DialogAnswerer* current_ = nullptr;
    std::function<bool(HWND)> act_;
    UINT_PTR timer_;
};

// Posted rather than sent, so the dialog handles the click in its own loop after the timer
// callback returns. It always returns true, so act can return it as "answered".
bool press(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    return true;
}

struct KeyCase {
    Answer defaultButton;
    WPARAM key;
    Answer expected;
};

class Win32MessageBoxTest : public ::testing::TestWithParam<KeyCase> {};

// The key goes to the box's focused button. Enter takes the default, Yes or No, and Esc gives No.
TEST_P(Win32MessageBoxTest, AQuestionAnswersEnterWithItsDefaultAndEscWithNo) {
    Win32UiServices ui;
    DialogAnswerer answerer([](HWND box) {
        PostMessageW(GetFocus(), WM_KEYDOWN, GetParam().key, 0);
        (void)box;
        return true;
    });
    EXPECT_EQ(ui.showMessage("Overwrite Zürich?", MessageStyle::YesNo,
                             "Error:", GetParam().defaultButton),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, Win32MessageBoxTest,
                         ::testing::Values(KeyCase{Answer::Yes, VK_RETURN, Answer::Yes},
                                           KeyCase{Answer::No, VK_RETURN, Answer::No},
                                           KeyCase{Answer::Yes, VK_ESCAPE, Answer::No}));

TEST(Win32DialogTest, TheMessageBoxShowsItsTextsAndIcon) {
    Win32UiServices ui;
    std::string title;
    std::string prompt;
    DialogAnswerer answerer([&](HWND box) {
        title = textOf(box);
        prompt = textOf(GetDlgItem(box, 0xFFFF)); // the box's text
        return press(box, IDOK);
    });
    // A warning returns Ok whatever default it is given.
    EXPECT_EQ(ui.showMessage("Error: Station-List File: \r\nØ.rdb\r\nDoes Not Exist.",
                             MessageStyle::Warning, "Error!", Answer::Yes),
              Answer::Ok);
    EXPECT_EQ(title, "Error!");
    // A text with CR LF breaks and non-ASCII letters comes back unchanged.
    EXPECT_EQ(prompt, "Error: Station-List File: \r\nØ.rdb\r\nDoes Not Exist.");
}

TEST(Win32DialogTest, TheInputBoxGivesWhatWasTypedOrNothingOnCancel) {
    Win32UiServices ui;
    std::string shownTitle;
    std::string shownDefault;
    {
        DialogAnswerer typing([&](HWND box) {
            shownTitle = textOf(box);
            // The first Edit child of the box is where the name is typed.
            const HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
            shownDefault = textOf(edit);
            SetWindowTextW(edit, L"Zürich Ødegård");
            return press(box, IDOK);
        });
        EXPECT_EQ(
            ui.inputBox("Please enter a name.", "Specify Output Filename", "station.rdb.Out.txt"),
            "Zürich Ødegård");
    }
    EXPECT_EQ(shownTitle, "Specify Output Filename");
    EXPECT_EQ(shownDefault, "station.rdb.Out.txt");
    DialogAnswerer cancelling([](HWND box) { return press(box, IDCANCEL); });
    // Cancel gives an empty string, not the default "x".
    EXPECT_EQ(ui.inputBox("Please enter a name.", "Specify Output Filename", "x"), "");
}

TEST(Win32DialogTest, TheFileDialogOpensWithItsTitleAndIsCancelled) {
    ScratchFolder folder;
    Win32UiServices ui;
    std::string shownTitle;
    DialogAnswerer cancelling([&](HWND dialog) {
        shownTitle = textOf(dialog);
        return press(dialog, IDCANCEL);
    });
    // The fourth field is the folder with its trailing separator.
    const OpenFileRequest request{std::string(texts::kOpenTitle), std::string(texts::kInputFilter),
                                  std::string(texts::kOpenProposedName), folder.folderText()};
    EXPECT_EQ(ui.openFileName(request), std::nullopt);
    EXPECT_EQ(shownTitle, texts::kOpenTitle);
    // Cancel may be pressed on more than one tick before the dialog closes, hence at least once.
    EXPECT_GE(cancelling.answered, 1);
}

TEST(Win32FilterTest, TheFilterListBecomesTheSystemsPairs) {
    // Each '|' becomes a NUL and the list ends in two NULs. The length of 57 is given because the
    // literal holds NULs: 15+1+3+1+20+1+14+1+1.
    EXPECT_EQ(win32Filter("All Files (*.*)|*.*|RDB (*.rdb *.rdb.gz)|*.rdb;*.rdb.gz"),
              std::wstring(L"All Files (*.*)\0*.*\0RDB (*.rdb *.rdb.gz)\0*.rdb;*.rdb.gz\0\0", 57));
    // The picture filter's first extension is "png", and the input filter gives none.
    EXPECT_EQ(firstExtension(std::string(texts::kPictureFilter)), L"png");
    EXPECT_EQ(firstExtension(std::string(texts::kInputFilter)), L"");
}

} // namespace
} // namespace zur
