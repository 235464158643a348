#include "gui/qt_drawing_surface.h"

#include <QFontMetrics>
#include <QPen>
#include <QRectF>
#include <algorithm>
#include <cmath>

#include "display/plot_legend.h"

namespace quelm::gui {

namespace {

// Far outside any window, yet small enough for the raster engine's fixed-point arithmetic.
constexpr double kFarAway = 1.0e6;

double Clamp(double v) {
    if (std::isnan(v)) return -kFarAway;
    return std::clamp(v, -kFarAway, kFarAway);
}

// The logical size of the image: it is drawn at the screen's device pixel ratio.
QSizeF LogicalSize(const QImage& image) {
    return image.deviceIndependentSize();
}

}  // namespace

QColor CurveColor(int curve) {
    return QColor::fromRgb(static_cast<QRgb>(CurveRgb(curve)));
}

QPen QtDrawingSurface::InkPen() const {
    QPen pen(Qt::black);
    pen.setWidthF(0);  // cosmetic: one device pixel whatever the scale
    if (ink_ == Ink::kGrid) pen.setColor(QColor::fromRgb(static_cast<QRgb>(kGridRgb)));
    if (ink_ == Ink::kCurve) {
        pen.setColor(CurveColor(curve_));
        pen.setWidthF(1.5);  // the data above the frame and grid
        pen.setCosmetic(true);
    }
    pen.setStyle(dash_ == LineDash::kDashed ? Qt::DashLine : Qt::SolidLine);
    return pen;
}

void QtDrawingSurface::SetInk(Ink ink, int curve) {
    ink_ = ink;
    curve_ = curve;
    Painter().setPen(InkPen());
}

QtDrawingSurface::QtDrawingSurface(std::function<QImage&()> image, std::function<void()> present,
                                   std::function<void()> show)
    : image_(std::move(image)), present_(std::move(present)), show_(std::move(show)) {}

QtDrawingSurface::QtDrawingSurface(QPaintDevice& device, QSizeF logical, double scale)
    : device_(&device), logical_(logical), scale_(scale > 0.0 ? scale : 1.0) {}

QPaintDevice& QtDrawingSurface::Device() const {
    return device_ ? *device_ : static_cast<QPaintDevice&>(image_());
}

QSizeF QtDrawingSurface::Logical() const {
    return device_ ? logical_ : LogicalSize(image_());
}

QtDrawingSurface::~QtDrawingSurface() {
    if (painter_.isActive()) painter_.end();
}

QPainter& QtDrawingSurface::Painter() {
    if (!painter_.isActive()) {
        painter_.begin(&Device());
        if (scale_ != 1.0) painter_.scale(scale_, scale_);
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
        painter_.setPen(InkPen());
        painter_.setBrush(Qt::NoBrush);
    }
    return painter_;
}

void QtDrawingSurface::Show() {
    // The window may get its size only now; the image follows it before anything is drawn.
    if (painter_.isActive()) painter_.end();
    if (show_) show_();
}

void QtDrawingSurface::Clear() {
    QPainter& painter = Painter();
    painter.setClipping(false);
    painter.fillRect(QRectF(QPointF(0, 0), Logical()), Qt::white);
    ink_ = Ink::kFrame;
    SetLineStyle(LineDash::kSolid);
    textPosition_ = QPointF(0, 0);
}

void QtDrawingSurface::SetScale(double left, double top, double right, double bottom) {
    // Equal edges make no coordinate system; the previous one stays.
    if (!(left != right) || !(top != bottom)) return;
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) ||
        !std::isfinite(bottom))
        return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

void QtDrawingSurface::SetLineStyle(LineDash dash) {
    dash_ = dash;
    Painter().setPen(InkPen());
}

QPointF QtDrawingSurface::ToPixels(double x, double y) const {
    const QSizeF size = Logical();
    const double px = (x - left_) / (right_ - left_) * size.width();
    const double py = (y - top_) / (bottom_ - top_) * size.height();
    return {Clamp(px), Clamp(py)};
}

void QtDrawingSurface::Clip(double x1, double y1, double x2, double y2) {
    Painter().setClipRect(QRectF(ToPixels(x1, y1), ToPixels(x2, y2)).normalized());
}

void QtDrawingSurface::Unclip() {
    Painter().setClipping(false);
}

void QtDrawingSurface::Pixel(double x, double y) {
    Painter().drawPoint(ToPixels(x, y));
}

void QtDrawingSurface::Line(double x1, double y1, double x2, double y2) {
    Painter().drawLine(ToPixels(x1, y1), ToPixels(x2, y2));
}

void QtDrawingSurface::Rectangle(double x1, double y1, double x2, double y2) {
    Painter().drawRect(QRectF(ToPixels(x1, y1), ToPixels(x2, y2)).normalized());
}

void QtDrawingSurface::MoveTo(double x, double y) {
    textPosition_ = ToPixels(x, y);
}

void QtDrawingSurface::Text(const std::string& text) {
    QPainter& painter = Painter();
    const QFontMetricsF metrics(painter.font());
    const QString line = QString::fromStdString(text);
    painter.drawText(QPointF(textPosition_.x(), textPosition_.y() + metrics.ascent()), line);
    // Like a printed line: the next text starts at the left of the following line.
    textPosition_ = QPointF(0.0, textPosition_.y() + metrics.height());
}

void QtDrawingSurface::Box(double x1, double y1, double x2, double y2) {
    QPainter& painter = Painter();
    const QRectF box = QRectF(ToPixels(x1, y1), ToPixels(x2, y2)).normalized();
    painter.fillRect(box, Qt::white);
    const QPen pen = painter.pen();
    painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0));
    painter.drawRect(box);
    painter.setPen(pen);
}

double QtDrawingSurface::PixelWidth() const {
    return Logical().width();
}

double QtDrawingSurface::PixelHeight() const {
    return Logical().height();
}

// The font the painter draws with, measured on the device it draws onto, in logical pixels.
double QtDrawingSurface::TextWidth(const std::string& text) const {
    return QFontMetricsF(QFont(), &Device()).horizontalAdvance(QString::fromStdString(text)) /
           scale_;
}

double QtDrawingSurface::TextHeight() const {
    return QFontMetricsF(QFont(), &Device()).height() / scale_;
}

void QtDrawingSurface::Finish() {
    if (painter_.isActive()) painter_.end();
    if (present_) present_();
}

}  // namespace quelm::gui
