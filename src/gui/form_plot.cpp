#include "gui/form_plot.h"

#include <QPainter>
#include <QResizeEvent>

namespace quelm::gui {

FormPlot::FormPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormPlot"));
    setWindowTitle(QStringLiteral("Plot"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
    resize(640, 480);
}

void FormPlot::FitImage() {
    const QSize wanted = size().expandedTo(QSize(1, 1));
    if (image_.size() == wanted) return;
    image_ = QImage(wanted, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void FormPlot::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!image_.isNull()) painter.drawImage(0, 0, image_);
}

void FormPlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (image_.size() == event->size()) return;
    FitImage();
    emit redrawRequested();
}

}  // namespace quelm::gui
