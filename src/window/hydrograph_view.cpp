#include "window/hydrograph_view.h"

#include "plot/hydrograph_chart.h"

#include <QAction>
#include <QChart>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>

namespace zur {

HydrographView::HydrographView(UiServices& ui, QWidget* parent) : QChartView(parent), ui_(ui) {
    setObjectName("hydrograph");
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::HorizontalRubberBand); // drag across a span of time to zoom
    setFocusPolicy(Qt::ClickFocus);
}

void HydrographView::showLines(const HydrographLines& lines) {
    lines_ = lines;
    logarithmic_ = false;
    rebuild();
}

void HydrographView::setLogarithmic(bool on) {
    logarithmic_ = on && lines_.allFlowsPositive;
    rebuild();
}

void HydrographView::rebuild() {
    QChart* old = chart();
    setChart(buildHydrographChart(lines_, logarithmic_));
    delete old;
}

void HydrographView::mouseDoubleClickEvent(QMouseEvent* event) {
    chart()->zoomReset();
    event->accept();
}

void HydrographView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept(); // the context menu's, not the rubber band's zoom-out
        return;
    }
    QChartView::mousePressEvent(event);
}

void HydrographView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void HydrographView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        chart()->zoomReset();
        event->accept();
        return;
    }
    QChartView::keyPressEvent(event);
}

void HydrographView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (lines_.allFlowsPositive) {
        QAction* log = menu.addAction("Logarithmic flow axis");
        log->setCheckable(true);
        log->setChecked(logarithmic_);
        connect(log, &QAction::toggled, this, [this](bool on) { setLogarithmic(on); });
    }
    QAction* save = menu.addAction("Save Picture As\u2026");
    connect(save, &QAction::triggered, this, [this] { savePictureAs(); });
    menu.exec(event->globalPos());
}

void HydrographView::savePictureAs() {
    const std::string path = ui_.saveFileName(
        "Save Picture As", "PNG Picture (*.png)|*.png|SVG Picture (*.svg)|*.svg", "hydrograph.png");
    if (!path.empty()) {
        savePicture(path);
    }
}

bool HydrographView::savePicture(const std::string& path) {
    const QString name = QString::fromLocal8Bit(path);
    PictureFormat format;
    if (!pictureFormatOf(name, format)) {
        ui_.messageBox("Please name a .png or .svg file.", MessageStyle::Warning,
                       "Save Picture As");
        return false;
    }
    const QByteArray bytes = renderHydrograph(lines_, size(), format, logarithmic_);
    QSaveFile file(name); // the old file stays until the new one is whole
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        ui_.messageBox("Error 75: Path/File access error: '" + path + "': cannot be written: " +
                           file.errorString().toLocal8Bit().toStdString(),
                       MessageStyle::Critical, "Save Picture As");
        return false;
    }
    return true;
}

} // namespace zur
