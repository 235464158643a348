// The drawing surface of the plot window: what the plot renderer draws through.
//
// All positions are in user coordinates set by the four edges of SetScale; y grows upwards
// when top > bottom, x grows to the left when left > right. Lines and points use the
// surface's default colour and are one pixel wide. The Qt window paints these calls into its
// persistent image, the SVG surface writes them as SVG elements, and the recording surface
// keeps them for tests.
#pragma once

#include <string>
#include <vector>

#include "display/text_output.h"

namespace quelm {

enum class LineDash { kSolid, kDashed };

// What the next lines, points and texts belong to, so a surface with colours can tell them
// apart: the frame, axes and texts; the grid (drawn lighter than the data); or a curve.
enum class Ink { kFrame, kGrid, kCurve };

class DrawingSurface {
  public:
    virtual ~DrawingSurface() = default;

    // Brings the plot window into view; a surface without a window ignores it.
    virtual void Show() {}
    // Erases everything drawn so far; the line style returns to solid.
    virtual void Clear() = 0;
    // The user coordinates of the left, top, right and bottom edges of the drawing area.
    virtual void SetScale(double left, double top, double right, double bottom) = 0;
    // Style of the lines, rectangles and polylines drawn from now on.
    virtual void SetLineStyle(LineDash dash) = 0;
    // What is drawn from now on (curve: 1..6 for Ink::kCurve); a surface without colours
    // draws everything alike.
    virtual void SetInk(Ink ink, int curve = 0) {
        (void)ink;
        (void)curve;
    }
    // What is drawn from now on is cut at the rectangle with opposite corners (x1, y1) and
    // (x2, y2), until Unclip (a zoomed plot keeps its curves inside the frame); a surface
    // may ignore it.
    virtual void Clip(double x1, double y1, double x2, double y2) {
        (void)x1;
        (void)y1;
        (void)x2;
        (void)y2;
    }
    virtual void Unclip() {}
    virtual void Pixel(double x, double y) = 0;
    virtual void Line(double x1, double y1, double x2, double y2) = 0;
    // An open rectangle with opposite corners (x1, y1) and (x2, y2).
    virtual void Rectangle(double x1, double y1, double x2, double y2) = 0;
    // The text position: the top-left corner of the next text.
    virtual void MoveTo(double x, double y) = 0;
    // Writes one line of text with its top-left corner at the text position.
    virtual void Text(const std::string& text) = 0;

    // A framed box with a white inside, drawn over what is below it (the legend's).
    virtual void Box(double x1, double y1, double x2, double y2) { Rectangle(x1, y1, x2, y2); }

    // What the layout measures: the drawing's size in logical pixels and a line of text's
    // width and height in them. A surface without a font estimates them from the characters.
    virtual double PixelWidth() const { return 640.0; }
    virtual double PixelHeight() const { return 480.0; }
    virtual double TextWidth(const std::string& text) const;
    virtual double TextHeight() const { return 15.0; }

    // One printed line, its items joined as in the Result window.
    void Print(const std::vector<PrintItem>& items) { Text(FormatPrintLine(items)); }
};

}  // namespace quelm
