// The plot window's drawing surface: paints the renderer's calls into the window's persistent
// image with QPainter. One painter stays open across a whole drawing, so thousands of points
// cost no more than one begin and end; Finish closes it and shows the result.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <functional>

#include "display/drawing_surface.h"

namespace quelm::gui {

// The colour of curve 1..6 on the screen (CurveRgb), drawn over the line styles.
QColor CurveColor(int curve);

class QtDrawingSurface : public DrawingSurface {
  public:
    // image() gives the image to draw into (the plot window's), present() shows what was
    // drawn, show() brings the window into view.
    QtDrawingSurface(std::function<QImage&()> image, std::function<void()> present,
                     std::function<void()> show = {});
    // Draws onto any paint device (a picture's image, a PDF page, a printer's page) of
    // `logical` pixels, each `scale` device units wide (a 300 dpi page: 300/96).
    QtDrawingSurface(QPaintDevice& device, QSizeF logical, double scale);
    ~QtDrawingSurface() override;

    void Show() override;
    void Clear() override;
    void SetScale(double left, double top, double right, double bottom) override;
    void SetLineStyle(LineDash dash) override;
    void SetInk(Ink ink, int curve = 0) override;
    void Clip(double x1, double y1, double x2, double y2) override;
    void Unclip() override;
    void Pixel(double x, double y) override;
    void Line(double x1, double y1, double x2, double y2) override;
    void Rectangle(double x1, double y1, double x2, double y2) override;
    void MoveTo(double x, double y) override;
    void Text(const std::string& text) override;
    void Box(double x1, double y1, double x2, double y2) override;
    double PixelWidth() const override;
    double PixelHeight() const override;
    double TextWidth(const std::string& text) const override;
    double TextHeight() const override;

    // Ends the open drawing (if any) and shows the image.
    void Finish();

    QPointF ToPixels(double x, double y) const;

  private:
    QPainter& Painter();

    QPaintDevice& Device() const;
    QSizeF Logical() const;

    std::function<QImage&()> image_;
    QPaintDevice* device_ = nullptr;  // instead of image_
    QSizeF logical_;
    double scale_ = 1.0;
    std::function<void()> present_;
    std::function<void()> show_;
    QPainter painter_;
    double left_ = 0.0, top_ = 0.0, right_ = 1.0, bottom_ = 1.0;
    LineDash dash_ = LineDash::kSolid;
    QPen InkPen() const;
    Ink ink_ = Ink::kFrame;
    int curve_ = 0;
    QPointF textPosition_;
};

}  // namespace quelm::gui
