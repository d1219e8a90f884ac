// SPDX-License-Identifier: Apache-2.0
#pragma once
// The hydrograph panel under the window's controls on Windows: the picture of the last
// conversion painted through GDI+, zoomed by dragging across it, reset by a double-click or
// Esc, a check box for a logarithmic flow axis (when every flow is above 0), and a context menu
// with the same and Save Picture As. It only paints the one drawing and turns the mouse into a
// span of time.

#include "conversion/hydrograph.h"
#include "conversion/picture_format.h"
#include "plot/hydrograph_drawing.h"
#include "plot_gdiplus/gdiplus_surface.h"
#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <memory>
#include <optional>
#include <string>

namespace zur {

class HydrographPanel {
public:
    HydrographPanel(HWND parent, UiServices& ui);
    ~HydrographPanel();
    HydrographPanel(const HydrographPanel&) = delete;
    HydrographPanel& operator=(const HydrographPanel&) = delete;

    HWND handle() const { return panel_; }
    HWND logarithmicBox() const { return logBox_; }
    /// Placed in its window at `dpi`, drawn again at the size it has now.
    void place(int left, int top, int width, int height, unsigned dpi, HFONT font);
    /// Where the picture lies in the panel: below the strip of the check box.
    RECT pictureArea() const;

    void showLines(const HydrographLines& lines);
    const HydrographLines& lines() const { return lines_; }
    bool logarithmic() const { return logarithmic_; }
    void setLogarithmic(bool on);
    /// The span of time shown; none for the whole record.
    const std::optional<TimeSpan>& zoom() const { return zoom_; }
    void zoomReset();
    /// Where the picture shown put its plot and axes, in the picture's pixels.
    const PictureLayout& pictureLayout() const { return layout_; }
    /// The sources and the VASK input file of the run drawn: a saved picture never replaces
    /// them or the Date file, and is asked for in the first source's folder.
    void keepFiles(const Selection& drawn);
    /// Writes the whole record's picture at the picture's size; false with a message shown when
    /// it cannot be written or would replace a file kept.
    bool savePicture(const std::string& path);
    /// The context menu's "Save Picture As…".
    void savePictureAs();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void redraw();
    void paint();
    void released(int x);
    void contextMenu(POINT at);
    std::string pictureBytes(PictureFormat format) const;
    double textScale() const { return dpi_ / 96.0; }

    UiServices& ui_;
    GdiplusSession gdiplus_;
    HWND panel_ = nullptr;
    HWND logBox_ = nullptr;
    unsigned dpi_ = 96;
    HydrographLines lines_;
    bool logarithmic_ = false;
    std::optional<TimeSpan> zoom_;
    PictureLayout layout_;
    std::unique_ptr<Gdiplus::Bitmap> picture_;
    std::optional<int> dragFrom_; // the drag's ends across the picture, in pixels
    int dragTo_ = 0;
    Selection drawn_;
};

} // namespace zur
