// A drawing surface that keeps the calls of the current drawing, for tests, for headless runs
// and for replaying a drawing. Clear starts a new drawing: the calls before it are dropped
// (so a long headless run does not pile up old drawings) and the drawings are counted.
#pragma once

#include <string>
#include <vector>

#include "display/drawing_surface.h"

namespace quelm {

struct DrawCall {
    enum class Kind {
        kClear, kScale, kLineStyle, kClip, kUnclip, kPixel, kLine, kRectangle, kMoveTo, kText
    };
    Kind kind = Kind::kClear;
    // Scale: left, top, right, bottom. Pixel, MoveTo: x, y. Line, Rectangle, Clip: x1, y1,
    // x2, y2.
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    LineDash dash = LineDash::kSolid;  // the style in effect when the call was made
    std::string text;
};

// A text with the position it was written at.
struct PlacedText {
    double x = 0.0;
    double y = 0.0;
    std::string text;
};

class RecordingSurface : public DrawingSurface {
  public:
    void Clear() override;
    void SetScale(double left, double top, double right, double bottom) override;
    void SetLineStyle(LineDash dash) override;
    void Clip(double x1, double y1, double x2, double y2) override;
    void Unclip() override;
    void Pixel(double x, double y) override;
    void Line(double x1, double y1, double x2, double y2) override;
    void Rectangle(double x1, double y1, double x2, double y2) override;
    void MoveTo(double x, double y) override;
    void Text(const std::string& text) override;
    // The size the layout is measured for (640 x 480 unless set).
    void SetPixelSize(double width, double height) {
        width_ = width;
        height_ = height;
    }
    double PixelWidth() const override { return width_; }
    double PixelHeight() const override { return height_; }

    // The calls since the last Clear, that Clear first.
    const std::vector<DrawCall>& Calls() const { return calls_; }
    // How many times the surface was cleared: one per drawing.
    int Drawings() const { return drawings_; }
    int Count(DrawCall::Kind kind) const;
    // The calls of one kind, in order.
    std::vector<DrawCall> Of(DrawCall::Kind kind) const;
    std::vector<PlacedText> Texts() const;
    // Replays every call onto another surface.
    void ReplayOn(DrawingSurface& target) const;

  private:
    void Add(DrawCall::Kind kind, double a, double b, double c, double d, std::string text = {});

    std::vector<DrawCall> calls_;
    LineDash dash_ = LineDash::kSolid;
    double textX_ = 0.0;
    double textY_ = 0.0;
    int drawings_ = 0;
    double width_ = 640.0, height_ = 480.0;
};

}  // namespace quelm
