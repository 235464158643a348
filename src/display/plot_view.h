// The plot window's view of the curves: an optional zoomed data range (none: the plot's own
// limits), the size the plot is drawn at in logical pixels, and the mapping between data and
// pixels that the last drawing set. The window feeds it the mouse's positions (a dragged
// rectangle, the wheel, a pan, a reset) and redraws; all the arithmetic is here, headless.
#pragma once

#include <optional>
#include <string>

namespace quelm {

// A data range: E from xmin to xmax, the plotted quantity from ymin to ymax.
struct DataRange {
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
    bool operator==(const DataRange&) const = default;
};

// A point in data units (E, y) or in logical pixels (x right, y down from the top-left).
struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
};

class PlotView {
  public:
    // A drag shorter than this many pixels either way is a click, not a zoom rectangle.
    static constexpr double kMinDrag = 4.0;
    // One wheel notch zooms in (or out) by this factor about the cursor.
    static constexpr double kWheelFactor = 0.8;
    // How far a zoom may go in or out from the plot's own limits.
    static constexpr double kFarthest = 1e9;

    // The size of the drawing in logical pixels: the plot window's (640 x 480 headless).
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The zoomed range the plot draws inside its frame; none: the plot's own limits.
    const std::optional<DataRange>& Zoom() const { return zoom_; }
    // Back to the plot's own limits.
    void Reset() { zoom_.reset(); }

    // What the last drawing showed: the user coordinates of the drawing's left, top, right
    // and bottom edges, the range inside the frame and the plot's own limits. Without a
    // drawing (or after one that had no range) nothing maps and the mouse changes nothing.
    void SetMapping(double left, double top, double right, double bottom, const DataRange& shown,
                    const DataRange& own);
    void ClearMapping() { mapped_ = false; }
    bool Mapped() const { return mapped_; }
    const DataRange& Shown() const { return shown_; }

    PlotPoint ToData(PlotPoint pixels) const;
    PlotPoint ToPixels(PlotPoint data) const;

    // Each of these changes the zoom and says whether it did (then the plot is redrawn):
    // the data range of the rectangle between two pixel positions (not smaller than
    // kMinDrag either way); kWheelFactor^notches about the cursor's data point (notches > 0
    // zoom in, < 0 out); the range moved so that the data under the cursor follows a drag of
    // (dx, dy) pixels. A range more than kFarthest times narrower or wider than the own
    // limits, or one too narrow for its digits, is refused.
    bool ZoomToRectangle(PlotPoint from, PlotPoint to);
    bool ZoomAbout(PlotPoint at, double notches);
    bool Pan(double dx, double dy);

    // The axes of the last drawing in the measured layout: log axes, the y divisor (a
    // current density's area), the factor and unit of the labels. A change of the log axes
    // makes the zoom meaningless: SetAxes drops it and says so.
    struct Axes {
        bool measured = false;  // false: the earlier layout, plain values
        bool xLog = false, yLog = false;
        double yDivisor = 1.0, yFactor = 1.0;
        std::string ySymbol, yUnit;
    };
    bool SetAxes(const Axes& axes);
    const Axes& AxesShown() const { return axes_; }
    // The data point (E in V, y in the quantity's own unit) under a pixel position, through
    // the log axes and the divisor; the readout of it in the axis' unit ("E = 0.123 V
    // I = 1.234 µA").
    PlotPoint ValueAt(PlotPoint pixels) const;
    std::string Readout(PlotPoint pixels, const std::string& quantity) const;

  private:
    bool Accept(const DataRange& range);
    Axes axes_;

    int width_ = 640;
    int height_ = 480;
    std::optional<DataRange> zoom_;
    bool mapped_ = false;
    double left_ = 0.0, top_ = 0.0, right_ = 1.0, bottom_ = 1.0;
    DataRange shown_;
    DataRange own_;
};

// The status bar's readout of the cursor at (E, y): the potential in volts with as many
// decimals as one pixel resolves (`volts_per_pixel`), and the y quantity of the Option
// dialog with its symbol and unit ("E = 0.123 V   I = 1.234e-06 A"). An unknown quantity is
// shown as y without a unit.
std::string ReadoutText(PlotPoint data, double volts_per_pixel, const std::string& quantity);

}  // namespace quelm
