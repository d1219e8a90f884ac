// SPDX-License-Identifier: Apache-2.0
#pragma once
// The hydrograph panel under the window's controls: the picture of the last conversion, zoomed
// by dragging across it, reset by a double-click or Esc, with a context menu for a logarithmic
// flow axis (when every flow is above 0) and for saving the picture as PNG or SVG. It only
// paints the one drawing and turns the mouse into a span of time.

#include "conversion/hydrograph.h"
#include "conversion/picture_format.h"
#include "plot/hydrograph_drawing.h"
#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <QImage>
#include <QWidget>
#include <optional>

namespace zur {

class HydrographView final : public QWidget {
public:
    HydrographView(UiServices& ui, QWidget* parent);

    void showLines(const HydrographLines& lines);
    const HydrographLines& lines() const { return lines_; }
    bool logarithmic() const { return logarithmic_; }
    void setLogarithmic(bool on);
    /// The span of time shown; none for the whole record.
    const std::optional<TimeSpan>& zoom() const { return zoom_; }
    void zoomReset();
    /// Where the picture shown put its plot and axes.
    const PictureLayout& pictureLayout() const { return layout_; }
    /// The sources and the VASK input file of the run drawn: a saved picture never replaces
    /// them or the Date file, and is asked for in the first source's folder.
    void keepFiles(const Selection& drawn);
    /// Writes the whole record's picture at the panel's size; false with a message shown when
    /// it cannot be written or would replace a file kept.
    bool savePicture(const std::string& path);
    /// The context menu's "Save Picture As…".
    void savePictureAs();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void redraw();
    std::string pictureBytes(PictureFormat format) const;

    UiServices& ui_;
    HydrographLines lines_;
    bool logarithmic_ = false;
    std::optional<TimeSpan> zoom_;
    PictureLayout layout_;
    QImage picture_;
    std::optional<double> dragFrom_; // the drag's ends across the panel, in pixels
    double dragTo_ = 0;
    Selection drawn_;
};

} // namespace zur
