#pragma once
// The hydrograph panel under the window's controls: the chart of the last conversion, zoomed
// by dragging across it, reset by a double-click or Esc, with a context menu for a logarithmic
// flow axis (when every flow is above 0) and for saving the picture as PNG or SVG.

#include "conversion/hydrograph.h"
#include "ui/ui_services.h"

#include <QChartView>

namespace zur {

class HydrographView final : public QChartView {
public:
    HydrographView(UiServices& ui, QWidget* parent);

    void showLines(const HydrographLines& lines);
    bool logarithmic() const { return logarithmic_; }
    void setLogarithmic(bool on);
    /// The source and the VASK input file of the run drawn: a saved picture never replaces
    /// them or the Date file.
    void keepFiles(const std::string& source, const std::string& output);
    /// Writes the whole record's picture at the panel's size; false with a message shown when
    /// it cannot be written or would replace a file kept.
    bool savePicture(const std::string& path);
    /// The context menu's "Save Picture As…".
    void savePictureAs();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void rebuild();

    UiServices& ui_;
    HydrographLines lines_;
    bool logarithmic_ = false;
    std::string source_;
    std::string output_;
};

} // namespace zur
