#include "gui/form_plot.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QRubberBand>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "display/plot_view.h"

namespace quelm::gui {

FormPlot::FormPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormPlot"));
    setWindowTitle(QStringLiteral("Plot"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
    setMouseTracking(true);  // the readout follows the pointer without a button held
    resize(640, 480);
}

void FormPlot::SetView(PlotView* view, std::function<bool()> allowed) {
    view_ = view;
    allowed_ = std::move(allowed);
    if (view_) view_->SetSize(width(), height());
}

bool FormPlot::MayChange() const {
    return view_ && view_->Mapped() && (!allowed_ || allowed_());
}

void FormPlot::mousePressEvent(QMouseEvent* event) {
    drag_ = Drag::kNone;
    if (!MayChange()) return;
    const bool pan = event->button() == Qt::MiddleButton ||
                     (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (!pan && event->button() != Qt::LeftButton) return;
    drag_ = pan ? Drag::kPan : Drag::kZoom;
    dragStart_ = dragLast_ = event->position().toPoint();
    if (drag_ == Drag::kPan) setCursor(Qt::ClosedHandCursor);
}

void FormPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit cursorMoved(event->position());
    const std::optional<QPointF> before = crosshair_;
    crosshair_.reset();
    if (frame_.contains(event->position()) && view_ && view_->Mapped())
        crosshair_ = event->position();
    if (before || crosshair_) update();
    if (drag_ == Drag::kZoom) {
        if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, this);
        band_->setGeometry(QRect(dragStart_, at).normalized());
        band_->show();
    } else if (drag_ == Drag::kPan && MayChange()) {
        const QPoint delta = at - dragLast_;
        dragLast_ = at;
        if (view_->Pan(delta.x(), delta.y())) emit viewChanged();
    }
}

void FormPlot::mouseReleaseEvent(QMouseEvent* event) {
    const Drag drag = drag_;
    drag_ = Drag::kNone;
    if (band_) band_->hide();
    unsetCursor();
    if (drag != Drag::kZoom || !MayChange()) return;
    const QPointF at = event->position();
    if (view_->ZoomToRectangle({double(dragStart_.x()), double(dragStart_.y())}, {at.x(), at.y()}))
        emit viewChanged();
}

void FormPlot::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !view_ || (allowed_ && !allowed_())) return;
    drag_ = Drag::kNone;
    view_->Reset();
    emit viewChanged();
}

void FormPlot::wheelEvent(QWheelEvent* event) {
    // One notch of an ordinary wheel is 120 eighths of a degree; touchpads send fractions.
    const double notches = event->angleDelta().y() / 120.0;
    event->accept();
    if (notches == 0.0 || !MayChange()) return;
    const QPointF at = event->position();
    if (view_->ZoomAbout({at.x(), at.y()}, notches)) emit viewChanged();
}

void FormPlot::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    crosshair_.reset();
    update();
    emit cursorLeft();
}

void FormPlot::FitImage() {
    // At the screen's device pixel ratio, so lines and text are crisp at any display scale.
    const qreal ratio = devicePixelRatioF();
    const QSize wanted = (QSizeF(size().expandedTo(QSize(1, 1))) * ratio).toSize();
    if (image_.size() == wanted && image_.devicePixelRatio() == ratio) return;
    image_ = QImage(wanted, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
    stale_ = true;
}

void FormPlot::SetLegend(std::vector<LegendLine> lines) {
    legend_ = std::move(lines);
    update();
}

void FormPlot::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!image_.isNull()) painter.drawImage(0, 0, image_);
    // A new image that was never drawn (the window was maximised or restored while hidden
    // or busy) asks again instead of staying blank.
    if (stale_)
        QTimer::singleShot(0, this, [this] {
            if (stale_) emit redrawRequested();
        });
    if (!crosshair_ || !readout_ || drag_ != Drag::kNone) return;
    // The crosshair over the image, and its readout in a box that stays inside the frame.
    const QPointF at = *crosshair_;
    const QString text = CrosshairText();
    if (text.isEmpty()) return;
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 0, Qt::DotLine));
    painter.drawLine(QPointF(frame_.left(), at.y()), QPointF(frame_.right(), at.y()));
    painter.drawLine(QPointF(at.x(), frame_.top()), QPointF(at.x(), frame_.bottom()));
    const QFontMetrics metrics(font());
    QRectF box(0, 0, metrics.horizontalAdvance(text) + 8, metrics.height() + 4);
    box.moveTopLeft(at + QPointF(10, 10));
    if (box.right() > frame_.right()) box.moveRight(at.x() - 10);
    if (box.bottom() > frame_.bottom()) box.moveBottom(at.y() - 10);
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, text);
}

QString FormPlot::CrosshairText() const {
    return crosshair_ && readout_ ? readout_(*crosshair_) : QString();
}

void FormPlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (view_) view_->SetSize(event->size().width(), event->size().height());
    if (image_.deviceIndependentSize().toSize() == event->size()) return;
    FitImage();
    emit redrawRequested();
}

}  // namespace quelm::gui
