// SPDX-License-Identifier: Apache-2.0
#include "window_win32/hydrograph_panel.h"

#include "plot/svg_surface.h"
#include "plot_gdiplus/gdiplus_picture.h"
#include "ui/save_picture.h"
#include "ui/window_controls.h"

#include <algorithm>
#include <commctrl.h>
#include <windowsx.h>

namespace zur {

namespace {

// The strip above the picture that holds the check box, and the check box in it.
constexpr int kStripHeight = 372;
// The check box's place and size in twips; pixels() turns each into pixels at the panel's DPI in
// place(), so at 192 DPI every one is twice its size at 96 DPI.
constexpr int kBoxLeft = 120;
constexpr int kBoxTop = 60;
constexpr int kBoxWidth = 2892;
constexpr int kBoxHeight = 252;
// The box's control id, which comes back in the low word of WM_COMMAND and is matched there with
// BN_CLICKED.
constexpr int kBoxId = 100;
// Command ids returned by TrackPopupMenu under TPM_RETURNCMD, which returns 0 when nothing is
// chosen, so neither may be 0.
constexpr UINT kMenuLogarithmic = 1;
constexpr UINT kMenuSave = 2;
constexpr wchar_t kPanelClass[] = L"zurconvert.hydrograph";

// MulDiv multiplies in 64 bits and rounds to the nearest pixel, so large twip values do not
// overflow.
int pixels(int twips, unsigned dpi) {
    return MulDiv(twips, static_cast<int>(dpi), kTwipsPerInch);
}

// The static flag keeps the class to one registration per process, however many panels are built.
void registerClass(HINSTANCE instance, WNDPROC procedure) {
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSEXW panelClass{};
    panelClass.cbSize = sizeof panelClass;
    // Without CS_DBLCLKS the panel would get no WM_LBUTTONDBLCLK, and a double-click could not
    // reset the zoom.
    panelClass.style = CS_DBLCLKS;
    panelClass.lpfnWndProc = procedure;
    panelClass.hInstance = instance;
    panelClass.hCursor = LoadCursorW(nullptr, IDC_CROSS);
    panelClass.hbrBackground = nullptr; // painted whole
    panelClass.lpszClassName = kPanelClass;
    RegisterClassExW(&panelClass);
    registered = true;
}

} // namespace

// `this` rides in the creation parameters; procedure() stores it and sets panel_ at WM_NCCREATE,
// so panel_ already holds the panel's handle when the check box is created as its child. The panel
// starts hidden and zero-sized until place() sizes it.
HydrographPanel::HydrographPanel(HWND parent, UiServices& ui) : ui_(ui) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerClass(instance, &HydrographPanel::procedure);
    CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, nullptr,
                    instance, this);
    logBox_ =
        CreateWindowExW(0, WC_BUTTONW, L"Logarithmic flow axis",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 0, panel_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBoxId)), instance, nullptr);
}

// DestroyWindow leads to WM_NCDESTROY, where procedure() clears panel_ and the stored pointer so
// no later message reaches this object.
HydrographPanel::~HydrographPanel() {
    picture_.reset(); // before GDI+ ends
    if (panel_ != nullptr) {
        DestroyWindow(panel_);
    }
}

// Moving the panel to a new size sends WM_SIZE, which already redraws; the last redraw covers a
// DPI change at an unchanged size, since the strip height and text scale both follow dpi_.
void HydrographPanel::place(int left, int top, int width, int height, unsigned dpi, HFONT font) {
    dpi_ = dpi;
    SendMessageW(logBox_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    MoveWindow(logBox_, pixels(kBoxLeft, dpi), pixels(kBoxTop, dpi), pixels(kBoxWidth, dpi),
               pixels(kBoxHeight, dpi), TRUE);
    MoveWindow(panel_, left, top, width, height, TRUE);
    redraw();
}

// The top is clamped to the bottom, so a panel shorter than the strip gives an empty area rather
// than an inverted one.
RECT HydrographPanel::pictureArea() const {
    RECT area{};
    GetClientRect(panel_, &area);
    area.top = std::min<LONG>(area.bottom, pixels(kStripHeight, dpi_));
    return area;
}

// A new record drops the log axis and the zoom, so a span of time from the last run is never
// applied to new times.
void HydrographPanel::showLines(const HydrographLines& lines) {
    lines_ = lines;
    logarithmic_ = false;
    zoom_.reset();
    SendMessageW(logBox_, BM_SETCHECK, BST_UNCHECKED, 0);
    // Only a record whose every flow is above 0 has a logarithmic axis to offer.
    EnableWindow(logBox_, lines_.allFlowsPositive);
    redraw();
}

// A request for a log axis is refused while any flow is 0 or below; setting the box here keeps it
// in step when the menu made the change.
void HydrographPanel::setLogarithmic(bool on) {
    logarithmic_ = on && lines_.allFlowsPositive;
    SendMessageW(logBox_, BM_SETCHECK, logarithmic_ ? BST_CHECKED : BST_UNCHECKED, 0);
    redraw();
}

void HydrographPanel::zoomReset() {
    zoom_.reset();
    redraw();
}

void HydrographPanel::keepFiles(const Selection& drawn) {
    drawn_ = drawn;
}

// Drawn once per change, not per paint: a paint only shows it, with the drag's band over it.
void HydrographPanel::redraw() {
    const RECT area = pictureArea();
    const int width = std::max<LONG>(1, area.right - area.left);
    const int height = std::max<LONG>(1, area.bottom - area.top);
    if (lines_.lines.empty()) {
        picture_.reset(); // nothing converted yet
        layout_ = {};
        InvalidateRect(panel_, nullptr, FALSE);
        return;
    }
    picture_ = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppRGB);
    {
        Gdiplus::Graphics graphics(picture_.get());
        graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
        GdiplusSurface surface(graphics, textScale());
        layout_ = drawHydrograph(lines_, PictureView{width, height, logarithmic_, zoom_}, surface);
    }
    InvalidateRect(panel_, nullptr, FALSE);
}

// The band's ends are clamped to the plot's left and right: with a plot from 80 to 500, a drag
// from 300 back to 120 shades 120 to 300, and one from 300 to 600 shades 300 to 500. Plot rows are
// picture pixels, so area.top is added to them.
void HydrographPanel::paint() {
    PAINTSTRUCT painting{};
    const HDC context = BeginPaint(panel_, &painting);
    const RECT area = pictureArea();
    RECT strip{};
    GetClientRect(panel_, &strip);
    strip.bottom = area.top;
    FillRect(context, &strip, GetSysColorBrush(COLOR_BTNFACE));
    {
        Gdiplus::Graphics graphics(context);
        if (picture_ != nullptr) {
            graphics.DrawImage(picture_.get(), static_cast<INT>(area.left),
                               static_cast<INT>(area.top));
        } else {
            FillRect(context, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        if (dragFrom_) {
            const Rect& plot = layout_.plot;
            const double from =
                std::clamp<double>(std::min(*dragFrom_, dragTo_), plot.left, plot.right());
            const double to =
                std::clamp<double>(std::max(*dragFrom_, dragTo_), plot.left, plot.right());
            Gdiplus::SolidBrush band(Gdiplus::Color(50, 0x1f, 0x77, 0xb4));
            graphics.FillRectangle(&band, static_cast<Gdiplus::REAL>(from),
                                   static_cast<Gdiplus::REAL>(area.top + plot.top),
                                   static_cast<Gdiplus::REAL>(to - from),
                                   static_cast<Gdiplus::REAL>(plot.height));
        }
    }
    EndPaint(panel_, &painting);
}

// Only called with dragFrom_ set. It is cleared before the redraw so the band is gone; when
// dragSpan gives no span, a repaint just removes the band.
void HydrographPanel::released(int x) {
    dragTo_ = x;
    const std::optional<TimeSpan> span = layout_.dragSpan(*dragFrom_, dragTo_);
    dragFrom_.reset();
    if (span) {
        zoom_ = *span;
        redraw();
    } else {
        InvalidateRect(panel_, nullptr, FALSE);
    }
}

// Coordinates are on the screen; (-1, -1) is what the keyboard sends. TPM_RETURNCMD returns the
// choice instead of posting it, so the menu can be destroyed at once and the choice acted on here.
void HydrographPanel::contextMenu(POINT at) {
    if (at.x == -1 && at.y == -1) { // from the keyboard: at the panel's corner
        at = POINT{0, 0};
        ClientToScreen(panel_, &at);
    }
    const HMENU menu = CreatePopupMenu();
    // Offered only when the record allows it, as the check box is enabled only then.
    if (lines_.allFlowsPositive) {
        AppendMenuW(menu, MF_STRING | (logarithmic_ ? MF_CHECKED : MF_UNCHECKED), kMenuLogarithmic,
                    L"Logarithmic flow axis");
    }
    AppendMenuW(menu, MF_STRING, kMenuSave, L"Save Picture As\u2026");
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, panel_, nullptr));
    DestroyMenu(menu);
    if (chosen == kMenuLogarithmic) {
        setLogarithmic(!logarithmic_);
    } else if (chosen == kMenuSave) {
        savePictureAs();
    }
}

// The whole record at the picture's size, in the axis mode shown.
std::string HydrographPanel::pictureBytes(PictureFormat format) const {
    // The zoom is left empty, so a saved picture always holds the whole record, whatever span is
    // shown.
    const RECT area = pictureArea();
    const PictureView view{std::max<int>(1, area.right - area.left),
                           std::max<int>(1, area.bottom - area.top),
                           logarithmic_,
                           {}};
    if (format == PictureFormat::Png) {
        return gdiplusPngPicture(lines_, view, textScale());
    }
    return svgPicture(lines_, view);
}

void HydrographPanel::savePictureAs() {
    // The shared save code gets the files kept and a callback that makes the bytes in the format
    // it asks for.
    zur::savePictureAs(ui_, drawn_, [this](PictureFormat f) { return pictureBytes(f); });
}

bool HydrographPanel::savePicture(const std::string& path) {
    return zur::savePicture(ui_, drawn_, path, [this](PictureFormat f) { return pictureBytes(f); });
}

// Messages sent before WM_NCCREATE find no pointer stored and go to DefWindowProcW.
LRESULT CALLBACK HydrographPanel::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<HydrographPanel*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->panel_ = window;
    }
    auto* self = reinterpret_cast<HydrographPanel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, w, l);
    }
    if (message == WM_NCDESTROY) {
        self->panel_ = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, w, l);
    }
    return self->handle(message, w, l);
}

LRESULT HydrographPanel::handle(UINT message, WPARAM w, LPARAM l) {
    const int x = GET_X_LPARAM(l);
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    // Returning 1 skips the erase, since paint() covers the whole client area and an erase would
    // flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        redraw();
        return 0;
    case WM_COMMAND:
        if (LOWORD(w) == kBoxId && HIWORD(w) == BN_CLICKED) {
            setLogarithmic(SendMessageW(logBox_, BM_GETCHECK, 0, 0) == BST_CHECKED);
        }
        return 0;
    // Escape is claimed here so the panel's own WM_KEYDOWN gets it; for other keys, returning 0
    // leaves Tab and Enter to the window.
    case WM_GETDLGCODE:
        // Esc goes back to the whole record, where the window's keys would take it.
        if (l != 0 && reinterpret_cast<const MSG*>(l)->message == WM_KEYDOWN &&
            reinterpret_cast<const MSG*>(l)->wParam == VK_ESCAPE) {
            return DLGC_WANTMESSAGE;
        }
        return 0;
    case WM_KEYDOWN:
        if (w == VK_ESCAPE) {
            dragFrom_.reset();
            zoomReset();
            return 0;
        }
        break;
    // Focus lets Escape reach the panel; capture keeps the button-up coming when the mouse is
    // released outside it.
    case WM_LBUTTONDOWN:
        SetFocus(panel_);
        SetCapture(panel_);
        dragFrom_ = x;
        dragTo_ = x;
        return 0;
    case WM_MOUSEMOVE:
        if (dragFrom_) {
            dragTo_ = x;
            InvalidateRect(panel_, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        // Capture is released even when no drag is in progress, so the mouse is never left held by
        // the panel.
        if (GetCapture() == panel_) {
            ReleaseCapture();
        }
        if (dragFrom_) {
            released(x);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        dragFrom_.reset();
        zoomReset();
        return 0;
    case WM_CONTEXTMENU:
        contextMenu(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        return 0;
    default:
        break;
    }
    // Keys other than Escape, and every message not handled above, get the default handling.
    return DefWindowProcW(panel_, message, w, l);
}

} // namespace zur
