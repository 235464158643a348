// A drawing surface that writes what is drawn as an SVG document of a fixed pixel size, so a
// plot can be saved as a picture without a window.
#pragma once

#include <string>
#include <vector>

#include "display/drawing_surface.h"

namespace quelm {

class SvgSurface : public DrawingSurface {
  public:
    explicit SvgSurface(int width = 640, int height = 480);

    void Clear() override;
    void SetScale(double left, double top, double right, double bottom) override;
    void SetLineStyle(LineDash dash) override;
    void Pixel(double x, double y) override;
    void Line(double x1, double y1, double x2, double y2) override;
    void Rectangle(double x1, double y1, double x2, double y2) override;
    void MoveTo(double x, double y) override;
    void Text(const std::string& text) override;

    // The whole document: a white page with every element drawn since the last Clear.
    std::string Svg() const;

  private:
    double Px(double x) const;
    double Py(double y) const;
    std::string StrokeAttributes() const;

    int width_;
    int height_;
    double left_ = 0.0, top_ = 0.0, right_ = 0.0, bottom_ = 0.0;
    LineDash dash_ = LineDash::kSolid;
    double textX_ = 0.0, textY_ = 0.0;
    std::vector<std::string> elements_;
};

}  // namespace quelm
