/*
 * Shows the last conversion's hydrograph as a chart that is rebuilt whole whenever the lines or
 * the axis kind change. It also handles zoom, zoom reset, a context menu and saving the picture.
 * showLines always returns to a linear axis, and setLogarithmic takes effect only while every flow
 * is positive. savePicture refuses a path that is the same file as the source, VASK input or Date
 * file last passed to keepFiles.
 */
#include "window/hydrograph_view.h"

#include "conversion/conversion_run.h"
#include "conversion/output_files.h"
#include "plot/hydrograph_chart.h"
#include "runtime/output_commit.h"
#include "ui/ui_texts.h"

#include <QAction>
#include <QChart>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace zur {

HydrographView::HydrographView(UiServices& ui, QWidget* parent) : QChartView(parent), ui_(ui) {
    setObjectName("hydrograph");
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::HorizontalRubberBand); // drag across a span of time to zoom
    // Focus comes only from a click, so Tab skips the chart, but Esc works once it has been
    // clicked.
    setFocusPolicy(Qt::ClickFocus);
}

void HydrographView::showLines(const HydrographLines& lines) {
    lines_ = lines;
    // A new record starts on a linear axis even when the one before was logarithmic.
    logarithmic_ = false;
    rebuild();
}

void HydrographView::setLogarithmic(bool on) {
    // Asking for a logarithmic axis while some flow is not positive leaves the axis linear.
    logarithmic_ = on && lines_.allFlowsPositive;
    rebuild();
}

void HydrographView::rebuild() {
    // setChart releases the old chart without deleting it, so it is deleted here once the new one
    // is in place.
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
    // The right-button release is swallowed as well, matching the press.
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
    // The axis choice is offered only when a logarithmic axis is possible.
    if (lines_.allFlowsPositive) {
        QAction* log = menu.addAction("Logarithmic flow axis");
        log->setCheckable(true);
        log->setChecked(logarithmic_);
        // Toggling rebuilds the chart; exec blocks until the menu closes, so the stack-held menu
        // and its actions outlive every click on them.
        connect(log, &QAction::toggled, this, [this](bool on) { setLogarithmic(on); });
    }
    QAction* save = menu.addAction("Save Picture As\u2026");
    connect(save, &QAction::triggered, this, [this] { savePictureAs(); });
    menu.exec(event->globalPos());
}

void HydrographView::savePictureAs() {
    const std::string path =
        ui_.saveFileName(std::string(texts::kSavePictureTitle), std::string(texts::kPictureFilter),
                         std::string(texts::kPictureProposedName));
    // An empty path writes nothing.
    if (!path.empty()) {
        savePicture(path);
    }
}

void HydrographView::keepFiles(const std::string& source, const std::string& output) {
    source_ = source;
    output_ = output;
}

bool HydrographView::savePicture(const std::string& path) {
    // The Date file's path is derived from the kept output, so it is compared only when an output
    // is kept.
    const Status apart =
        sameFileRefused(ui_.files(), path,
                        {{"the source", source_},
                         {"the VASK input file", output_},
                         {"the Date file", output_.empty() ? "" : datePathFor(output_)}});
    if (!apart) {
        tell(ui_, texts::kPictureFailed, {apart.error().message()});
        return false;
    }
    const QString name = QString::fromUtf8(path);
    PictureFormat format;
    // The format is taken from the file name; an unknown one stops before anything is drawn.
    if (!pictureFormatOf(name, format)) {
        tell(ui_, texts::kPictureKind);
        return false;
    }
    // Drawn at the panel's current size and axis kind; empty bytes are treated as a drawing
    // failure.
    const QByteArray bytes = renderHydrograph(lines_, size(), format, logarithmic_);
    // Put in place as the outputs of a run are: the old file stays until the new one is whole.
    const Status written =
        bytes.isEmpty()
            ? Status(fileAccessError(path, "cannot be drawn"))
            : writeWholeFile(
                  path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                  ui_.files());
    if (!written) {
        tell(ui_, texts::kPictureFailed, {written.error().message()});
        return false;
    }
    return true;
}

} // namespace zur
