// A drawing surface that writes what is drawn as an SVG document of a given pixel size (the
// plot window's), so a plot can be saved as a picture without a window. Each curve becomes
// one <path> in its colour (its dots, squares or polyline as that path's pieces), the grid is
// drawn lighter, and a clip keeps a zoomed plot's curves inside its frame.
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
    void SetInk(Ink ink, int curve = 0) override;
    void Clip(double x1, double y1, double x2, double y2) override;
    void Unclip() override;
    void Pixel(double x, double y) override;
    void Line(double x1, double y1, double x2, double y2) override;
    void Rectangle(double x1, double y1, double x2, double y2) override;
    void MoveTo(double x, double y) override;
    void Text(const std::string& text) override;
    void Box(double x1, double y1, double x2, double y2) override;
    double PixelWidth() const override { return width_; }
    double PixelHeight() const override { return height_; }
    // A viewer's sans-serif at 12 pixels: about 0.62 em a character, a line of 1.3 em.
    double TextWidth(const std::string& text) const override;
    double TextHeight() const override;

    // A legend box at the top right, one line per entry: a sample of the curve's colour and
    // its text (the plot window's legend, drawn over the plot).
    struct LegendEntry {
        int curve = 0;
        std::string text;
    };
    void Legend(const std::vector<LegendEntry>& entries);

    // The whole document: a white page with every element drawn since the last Clear.
    std::string Svg() const;

  private:
    double Px(double x) const;
    double Py(double y) const;
    std::string StrokeAttributes() const;
    // The open curve's path is written out when the ink changes or the document is taken.
    void EndPath();
    std::string PathElement() const;
    // The element inside the clip in force (if any).
    std::string Clipped(std::string element) const;
    void Add(std::string element);

    int width_;
    int height_;
    double left_ = 0.0, top_ = 0.0, right_ = 0.0, bottom_ = 0.0;
    LineDash dash_ = LineDash::kSolid;
    double textX_ = 0.0, textY_ = 0.0;
    std::vector<std::string> elements_;
    Ink ink_ = Ink::kFrame;
    int curve_ = 0;
    std::string path_;  // the open curve's path data
    std::string pathEnd_;  // where the path's last piece ended ("x y"), to continue a polyline
    int clips_ = 0;     // clip paths defined so far
    bool clipped_ = false;
    std::vector<std::string> legend_;
};

}  // namespace quelm
