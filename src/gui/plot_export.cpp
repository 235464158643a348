#include "gui/plot_export.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "gui/qt_drawing_surface.h"

namespace quelm::gui {

void CopyImageToClipboard(const QImage& image) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(image);
}

std::optional<QByteArray> RenderPicture(const PlotDrawing& draw, PictureFormat format,
                                        const PictureSize& size) {
    const double ratio = size.dpi / 96.0;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    if (format == PictureFormat::kPdf) {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quelm"));
        writer.setResolution(size.dpi);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // A pixel at 96 dpi is 0.75 point.
        writer.setPageSize(
            QPageSize(QSizeF(size.width * 0.75, size.height * 0.75), QPageSize::Point));
        QtDrawingSurface surface(writer, QSizeF(size.width, size.height), ratio);
        draw(surface);
        surface.Finish();
    } else {
        QImage image(QSize(qRound(size.width * ratio), qRound(size.height * ratio)),
                     QImage::Format_RGB32);
        if (image.isNull()) return std::nullopt;
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        {
            QtDrawingSurface surface([&image]() -> QImage& { return image; }, {});
            draw(surface);
            surface.Finish();
        }
        image.setDotsPerMeterX(qRound(size.dpi / 0.0254));
        image.setDotsPerMeterY(qRound(size.dpi / 0.0254));
        if (!image.save(&buffer, "PNG")) return std::nullopt;
    }
    buffer.close();
    return bytes;
}

PrintResult PrintWithDialog(const PlotDrawing& draw, QWidget* parent, std::string* name) {
    if (QPrinterInfo::availablePrinters().isEmpty()) return PrintResult::kNoPrinter;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return PrintResult::kCancelled;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double scale = printer.resolution() / 96.0;
    if (page.isEmpty() || scale <= 0.0) return PrintResult::kFailed;
    QtDrawingSurface surface(printer, page.size() / scale, scale);
    draw(surface);
    surface.Finish();
    if (name) *name = printer.printerName().toStdString();
    return printer.printerState() == QPrinter::Error ? PrintResult::kFailed : PrintResult::kPrinted;
}

}  // namespace quelm::gui
