// SPDX-License-Identifier: Apache-2.0
#include "window_qt/hydrograph_view.h"

#include "plot/svg_surface.h"
#include "plot_qt/png_picture.h"
#include "plot_qt/qpainter_surface.h"
#include "ui/save_picture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zur {

namespace {

// A translucent blue (alpha 50 of 255) laid over the picture during a drag, so the lines under the
// band stay visible.
const QColor kDragBand(0x1f, 0x77, 0xb4, 50);

} // namespace

HydrographView::HydrographView(UiServices& ui, QWidget* parent) : QWidget(parent), ui_(ui) {
    setObjectName("hydrograph");
    // The panel takes the focus only when clicked, which is what lets Esc reach keyPressEvent
    // after the person has clicked the picture.
    setFocusPolicy(Qt::ClickFocus);
    // paintEvent covers the whole widget with picture_, so Qt need not clear the background before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HydrographView::showLines(const HydrographLines& lines) {
    // New lines drop the zoom and the logarithmic axis, since a span or mode chosen for the
    // earlier record may not suit this one.
    lines_ = lines;
    logarithmic_ = false;
    zoom_.reset();
    redraw();
}

void HydrographView::setLogarithmic(bool on) {
    // The logarithmic axis is kept only while every flow is positive; asked for otherwise, the
    // picture stays linear.
    logarithmic_ = on && lines_.allFlowsPositive;
    redraw();
}

void HydrographView::zoomReset() {
    zoom_.reset();
    redraw();
}

// Drawn once per change, not per paint: a paint only shows it, with the drag's band over it.
void HydrographView::redraw() {
    // The image is made in device pixels: a 400 by 200 panel at a ratio of 1.5 gets a 600 by 300
    // image, drawn back at 400 by 200; each side is at least 1 so a panel with no size still has
    // an image.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(std::max(1, static_cast<int>(std::lround(width() * ratio))),
                       std::max(1, static_cast<int>(std::lround(height() * ratio))));
    picture_ = QImage(pixels, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::white);
    {
        // The painter is scoped so that it has finished with picture_ before update() asks for the
        // paint that shows it.
        QPainter painter(&picture_);
        QPainterSurface surface(painter, font());
        // The layout kept here is what paintEvent and the mouse use to turn pixels across the
        // panel into times.
        layout_ = drawHydrograph(
            lines_, PictureView{std::max(width(), 1), std::max(height(), 1), logarithmic_, zoom_},
            surface);
    }
    update();
}

void HydrographView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), picture_);
    if (dragFrom_) {
        const Rect& plot = layout_.plot;
        // Clamped to the plot's left and right: with a plot from 50 to 450, a drag from 30 to 200
        // shades only 50 to 200.
        const double from = std::clamp(std::min(*dragFrom_, dragTo_), plot.left, plot.right());
        const double to = std::clamp(std::max(*dragFrom_, dragTo_), plot.left, plot.right());
        painter.fillRect(QRectF(from, plot.top, to - from, plot.height), kDragBand);
    }
}

void HydrographView::resizeEvent(QResizeEvent*) {
    redraw();
}

void HydrographView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The press before a double-click has started a drag; clearing it keeps a band from being left
    // on the reset picture.
    dragFrom_.reset();
    zoomReset();
    event->accept();
}

void HydrographView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Only the x is kept, since a drag chooses a span of time and not of flow.
        dragFrom_ = event->position().x();
        dragTo_ = *dragFrom_;
    }
    event->accept(); // a right press is the context menu's
}

void HydrographView::mouseMoveEvent(QMouseEvent* event) {
    if (dragFrom_) {
        dragTo_ = event->position().x();
        // The picture is unchanged; only the band moves, so a repaint is enough and nothing is
        // redrawn.
        update();
    }
    event->accept();
}

void HydrographView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragFrom_) {
        event->accept();
        return;
    }
    dragTo_ = event->position().x();
    // The layout decides whether the drag makes a span; when it does not, the zoom stays as it was
    // and only the band is removed.
    const std::optional<TimeSpan> span = layout_.dragSpan(*dragFrom_, dragTo_);
    dragFrom_.reset();
    if (span) {
        zoom_ = *span;
        redraw();
    } else {
        update();
    }
    event->accept();
}

void HydrographView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dragFrom_.reset();
        zoomReset();
        event->accept();
        return;
    }
    // Other keys go on to QWidget's own handling.
    QWidget::keyPressEvent(event);
}

void HydrographView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The logarithmic item is offered on the same condition that setLogarithmic keeps.
    if (lines_.allFlowsPositive) {
        QAction* log = menu.addAction("Logarithmic flow axis");
        log->setCheckable(true);
        log->setChecked(logarithmic_);
        connect(log, &QAction::toggled, this, [this](bool on) { setLogarithmic(on); });
    }
    QAction* save = menu.addAction("Save Picture As\u2026");
    connect(save, &QAction::triggered, this, [this] { savePictureAs(); });
    // exec() waits until the menu closes, so the actions and their connections, which belong to
    // the menu on the stack, live as long as they can be chosen.
    menu.exec(event->globalPos());
}

void HydrographView::keepFiles(const Selection& drawn) {
    drawn_ = drawn;
}

// The whole record at the panel's size, in the axis mode shown.
std::string HydrographView::pictureBytes(PictureFormat format) const {
    // The empty zoom is what makes the saved picture the whole record whatever span is shown; the
    // axis mode follows the panel.
    const PictureView view{std::max(width(), 1), std::max(height(), 1), logarithmic_, {}};
    if (format == PictureFormat::Png) {
        return pngPicture(lines_, view);
    }
    return svgPicture(lines_, view);
}

void HydrographView::savePictureAs() {
    // Qualified with zur:: to call the free function of the same name rather than this member.
    zur::savePictureAs(ui_, drawn_, [this](PictureFormat f) { return pictureBytes(f); });
}

bool HydrographView::savePicture(const std::string& path) {
    return zur::savePicture(ui_, drawn_, path, [this](PictureFormat f) { return pictureBytes(f); });
}

} // namespace zur
