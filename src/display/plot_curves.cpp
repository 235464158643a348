#include "display/plot_curves.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "display/fit_residual.h"
#include "display/plot_layout.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// A tick or grid run longer than this cannot be shown and would stall the window: such a
// run (or a step too small to move the value at all) ends the drawing like any other
// arithmetic failure.
constexpr long kMaxSteps = 100000;

template <typename Condition, typename Body>
void Steps(double start, double step, Condition holds, Body body) {
    long count = 0;
    for (double v = start; holds(v); v += step) {
        if (++count > kMaxSteps || v + step == v) throw RunError(failure::kOverflow);
        body(v);
    }
}

// The powers of ten the y axis is scaled by, 1e-15 .. 1e6, plus the bound above the last.
constexpr double kPowers[] = {1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8,
                              1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1, 1e0,
                              1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7};

// The axes of one drawing: the limits inside the frame, the y decade and the spans.
struct Axes {
    PlotLimits lim;
    double decade = 0.0;
    double xRange = 0.0;
    double yRange = 0.0;
    bool reversed = false;  // x grows to the left
    double sign = 1.0;  // PlotSettings::YSign: stored values as the chosen convention shows them
    double titleDrop = 0.0;  // how far below Ymin the x title stands
};

// Automatic limits: x over the points shown, y over every curve and never above 0 nor
// below 0 at its ends (the range always reaches the zero line).
void AutoRanges(const CurveStore& store, bool xAuto, bool yAuto, double sign, PlotLimits& lim) {
    if (xAuto) {
        // The shared axis, and the own potentials of every curve shown that keeps them.
        const int first = store.FirstPoint;
        const int last = store.LastPoint;
        lim.Xmax = store.X(first);
        lim.Xmin = store.X(last);
        for (int i = first; i <= last; ++i) {
            if (store.X(i) > lim.Xmax) lim.Xmax = store.X(i);
            if (store.X(i) < lim.Xmin) lim.Xmin = store.X(i);
        }
        for (int c = 1; c <= store.CurveCount; ++c) {
            if (store.Info(c).Hidden || store.Info(c).OwnX.empty()) continue;
            for (double x : store.Info(c).OwnX) {
                lim.Xmax = std::max(lim.Xmax, x);
                lim.Xmin = std::min(lim.Xmin, x);
            }
        }
    }
    if (yAuto) {
        lim.Ymax = 0.0;
        lim.Ymin = 0.0;
        for (int c = 1; c <= store.CurveCount; ++c) {
            if (store.Info(c).Hidden) continue;  // the axis fits the curves shown
            for (int i = CurveFirst(store, c); i <= CurveLast(store, c); ++i) {
                const double y = sign * store.Y(i, c);
                if (y > lim.Ymax) lim.Ymax = y;
                if (y < lim.Ymin) lim.Ymin = y;
            }
        }
    }
}

// The power of ten the y labels are counted in: the largest of kPowers not above the
// largest |y| limit (1e6 when none matches). Automatic y limits are widened to the next
// whole decade beyond them, and an automatic Ymax of 0 or less becomes one decade.
double Decade(PlotLimits& lim, bool yAuto) {
    const double m = std::max(lim.Ymax, std::fabs(lim.Ymin));
    double decade = 0.0;
    bool matched = false;
    for (std::size_t e = 0; e + 1 < std::size(kPowers); ++e) {
        decade = kPowers[e];
        if (decade <= m && m < kPowers[e + 1]) {
            matched = true;
            break;
        }
    }
    if (matched && yAuto) {
        lim.Ymax = Checked((std::trunc(Div(lim.Ymax, decade)) + 1.0) * decade);
        lim.Ymin = Checked((std::trunc(Div(lim.Ymin, decade)) - 1.0) * decade);
    }
    if (yAuto && lim.Ymax <= 0.0) lim.Ymax = decade;
    return decade;
}

// The y title with the decade, the dashed zero line, the frame and the x title. The
// coordinate system turns for a reversed x axis after the zero line, as before the frame.
void DrawFrame(const Axes& a, const std::string& quantity, const std::string& reference,
               double left, double top, double right, double bottom, DrawingSurface& surface) {
    const PlotLimits& lim = a.lim;
    const std::string title = YTitle(quantity);
    if (!title.empty()) {
        surface.MoveTo(left, top);
        std::vector<PrintItem> items{PrintItem::Text(title),
                                     PrintItem::Text(FormatNumber(a.decade, "0E-0"))};
        if (a.sign < 0.0) items.push_back(PrintItem::Text(kAnodicPositiveNote));
        surface.Print(items);
    }
    if (lim.Ymin < 0.0 && lim.Ymax > 0.0) {
        surface.SetLineStyle(LineDash::kDashed);
        surface.Line(lim.Xmin, 0.0, lim.Xmax, 0.0);
        surface.SetLineStyle(LineDash::kSolid);
    }
    if (a.reversed) surface.SetScale(right, top, left, bottom);
    surface.Rectangle(lim.Xmin, lim.Ymin, lim.Xmax, lim.Ymax);
    surface.MoveTo((lim.Xmin + lim.Xmax) / 2.0, lim.Ymin - a.titleDrop);
    surface.Text(reference.empty() ? std::string("E /V") : "E /V vs " + reference);
}

// Curves 1..CurveCount but the hidden ones in their colours and line styles: dots, squares of 1 % of the
// ranges centred on the points, or a polyline from a dot at the first point.
void DrawCurves(const CurveStore& store, const PlotSettings& settings, const Axes& a,
                DrawingSurface& surface) {
    for (int c = 1; c <= store.CurveCount; ++c) {
        if (store.Info(c).Hidden) continue;
        // Each curve on its own potentials, whatever came after it.
        const int first = CurveFirst(store, c);
        const int last = CurveLast(store, c);
        auto x = [&](int i) { return CurveX(store, c, i); };
        auto y = [&](int i) { return a.sign * store.Y(i, c); };
        surface.SetInk(Ink::kCurve, c);
        switch (settings.LineStyle(c)) {
            case CurveStyle::kDots:
                for (int i = first; i <= last; ++i) surface.Pixel(x(i), y(i));
                break;
            case CurveStyle::kSquares: {
                const double dx = 0.01 * a.xRange;
                const double dy = 0.01 * a.yRange;
                for (int i = first; i <= last; ++i) {
                    const double x1 = x(i) - 0.005 * a.xRange;
                    const double y1 = y(i) - 0.005 * a.yRange;
                    surface.Rectangle(x1, y1, x1 + dx, y1 + dy);
                }
                break;
            }
            case CurveStyle::kLine:
                if (first <= last) surface.Pixel(x(first), y(first));
                for (int i = first + 1; i <= last; ++i)
                    surface.Line(x(i - 1), y(i - 1), x(i), y(i));
                break;
            case CurveStyle::kNone:
                break;
        }
    }
    surface.SetInk(Ink::kFrame);
}

// The y tick step: Ymax (Ymin for a reversed axis, whose labels run down from Ymax) over
// its whole number of decades.
double YTick(const Axes& a) {
    const double end = a.reversed ? a.lim.Ymin : a.lim.Ymax;
    return Div(end, RoundToInt(Div(end, a.decade)));
}

// Tick marks with their labels: x every tenth of a volt of the range from Xmin under the
// frame; y in units of the decade beside the frame on the side the x axis starts.
void DrawTicks(const Axes& a, PlotFrame& frame, DrawingSurface& surface) {
    const PlotLimits& lim = a.lim;
    const double xTick = Div(a.xRange, RoundToInt(10.0 * a.xRange));
    frame.XTick = xTick;
    Steps(
        lim.Xmin, xTick, [&](double x) { return x <= lim.Xmax; },
        [&](double x) {
            surface.Line(x, lim.Ymin, x, lim.Ymin + 0.02 * a.yRange);
            surface.MoveTo(x, lim.Ymin);
            surface.Text(FormatNumber(x, "0.##"));
        });
    const double yTick = YTick(a);
    frame.YTick = yTick;
    if (!a.reversed) {
        Steps(
            lim.Ymin, yTick, [&](double y) { return y <= lim.Ymax; },
            [&](double y) {
                surface.Line(lim.Xmin, y, lim.Xmin + 0.01 * a.xRange, y);
                surface.MoveTo(lim.Xmin - 0.04 * a.xRange, y);
                surface.Text(FormatNumber(Div(y, a.decade), "0"));
            });
    } else {
        Steps(
            lim.Ymax, -yTick, [&](double y) { return y >= lim.Ymin; },
            [&](double y) {
                surface.Line(lim.Xmax, y, lim.Xmax - 0.01 * a.xRange, y);
                surface.MoveTo(lim.Xmax + 0.04 * a.xRange, y);
                surface.Text(FormatNumber(Div(y, a.decade), "0"));
            });
    }
}

// The grid at the ticks, in the grid's ink, short of the upper limits (the frame is there).
void DrawGrid(const Axes& a, double xTick, DrawingSurface& surface) {
    const PlotLimits& lim = a.lim;
    surface.SetInk(Ink::kGrid);
    Steps(
        lim.Xmin, xTick, [&](double x) { return x < lim.Xmax; },
        [&](double x) { surface.Line(x, lim.Ymin, x, lim.Ymax); });
    const double t = Div(lim.Ymax, RoundToInt(Div(lim.Ymax, a.decade)));
    Steps(
        lim.Ymin, t, [&](double y) { return y < lim.Ymax; },
        [&](double y) { surface.Line(lim.Xmin, y, lim.Xmax, y); });
    surface.SetInk(Ink::kFrame);
}

// A round number near x: 1, 2 or 5 times a power of ten (Heckbert, "Nice numbers for graph
// labels", Graphics Gems, 1990): the nearest when `round`, else the next not below x.
double NiceNumber(double x, bool round) {
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    const double f = x / power;
    double nice = 10.0;
    if (round)
        nice = f < 1.5 ? 1.0 : f < 3.0 ? 2.0 : f < 7.0 ? 5.0 : 10.0;
    else
        nice = f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 5.0 ? 5.0 : 10.0;
    return Checked(nice * power);
}

// About this many ticks span a zoomed axis (Heckbert's loose labelling).
constexpr double kZoomTicks = 8.0;

double NiceStep(double span) {
    return NiceNumber(Div(NiceNumber(span, false), kZoomTicks - 1.0), true);
}

// The decimals a label of a multiple of `step` needs (step is 1, 2 or 5 times 10^n).
int Decimals(double step) {
    return std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
}

std::string Fixed(double v, int decimals) {
    if (v == 0.0) v = 0.0;  // no "-0"
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc{}) throw RunError(failure::kOverflow);
    return std::string(buf, res.ptr);
}

// Every whole multiple of step from lo to hi (a bound within a millionth of a step counts).
template <typename Body>
void Multiples(double lo, double hi, double step, Body body) {
    const double slack = 1e-6 * step;
    const double k0 = std::ceil(Checked((lo - slack) / step));
    for (double k = k0; k * step <= hi + slack; k += 1.0) {
        if (k - k0 > kMaxSteps) throw RunError(failure::kOverflow);
        body(k * step);
    }
}

// The decade of a zoomed y range: the power of ten of its largest |y|.
double ZoomDecade(const PlotLimits& lim) {
    const double m = std::max(std::fabs(lim.Ymax), std::fabs(lim.Ymin));
    return Checked(std::pow(10.0, std::floor(std::log10(m))));
}

// The ticks of a zoomed plot at round steps, labelled as under the own limits (x in volts
// under the frame, y in units of the decade beside the side the x axis starts), and the
// grid at the ticks inside the frame.
void DrawZoomTicks(const Axes& a, bool grid, PlotFrame& frame, DrawingSurface& surface) {
    const PlotLimits& lim = a.lim;
    const double xStep = frame.XTick = NiceStep(a.xRange);
    const double yStep = frame.YTick = NiceStep(a.yRange);
    const int xDecimals = Decimals(xStep);
    const int yDecimals = Decimals(Div(yStep, a.decade));
    Multiples(lim.Xmin, lim.Xmax, xStep, [&](double x) {
        surface.Line(x, lim.Ymin, x, lim.Ymin + 0.02 * a.yRange);
        surface.MoveTo(x, lim.Ymin);
        surface.Text(Fixed(x, xDecimals));
    });
    const double side = a.reversed ? lim.Xmax : lim.Xmin;
    const double inward = a.reversed ? -1.0 : 1.0;
    Multiples(lim.Ymin, lim.Ymax, yStep, [&](double y) {
        surface.Line(side, y, side + inward * 0.01 * a.xRange, y);
        surface.MoveTo(side - inward * 0.04 * a.xRange, y);
        surface.Text(Fixed(Div(y, a.decade), yDecimals));
    });
    if (!grid) return;
    surface.SetInk(Ink::kGrid);
    Multiples(lim.Xmin, lim.Xmax, xStep, [&](double x) {
        if (x > lim.Xmin && x < lim.Xmax) surface.Line(x, lim.Ymin, x, lim.Ymax);
    });
    Multiples(lim.Ymin, lim.Ymax, yStep, [&](double y) {
        if (y > lim.Ymin && y < lim.Ymax) surface.Line(lim.Xmin, y, lim.Xmax, y);
    });
    surface.SetInk(Ink::kFrame);
}

// The strip of the last fit's residual below the frame: its own frame over the x range shown,
// a dashed zero line in its middle, each measured curve's measured - fitted in that curve's
// colour on a symmetric scale of the largest |r| (written at its top left), so a residual a
// million times smaller than the curves still shows its shape.
void DrawResidual(const ResidualPlot& residual, const Axes& a, double stripTop,
                  double stripBottom, DrawingSurface& surface) {
    const double xl = a.lim.Xmin;
    const double xr = a.lim.Xmax;
    surface.Rectangle(xl, stripBottom, xr, stripTop);
    const double middle = (stripTop + stripBottom) / 2.0;
    const double half = 0.45 * (stripTop - stripBottom);
    const double scale = std::max(std::fabs(residual.rMin), std::fabs(residual.rMax));
    surface.SetLineStyle(LineDash::kDashed);
    surface.Line(xl, middle, xr, middle);
    surface.SetLineStyle(LineDash::kSolid);
    surface.MoveTo(xl, stripTop);
    surface.Text("measured - fitted, full scale " + FormatNumber(scale, "0.##e-0"));
    const auto y = [&](double r) {
        return scale > 0.0 ? middle + a.sign * Div(r, scale) * half : middle;
    };
    surface.Clip(xl, stripBottom, xr, stripTop);
    for (const ResidualSeries& series : residual.series) {
        surface.SetInk(Ink::kCurve, series.curve);
        const std::vector<ResidualPoint>& p = series.points;
        if (!p.empty()) surface.Pixel(p[0].E, y(p[0].r));
        for (std::size_t i = 1; i < p.size(); ++i)
            surface.Line(p[i - 1].E, y(p[i - 1].r), p[i].E, y(p[i].r));
    }
    surface.Unclip();
    surface.SetInk(Ink::kFrame);
}

}  // namespace

std::string YTitle(const std::string& quantity) {
    if (quantity == "current I") return "I /A  ";
    if (quantity == "resistance R") return "R /Ohm  ";
    if (quantity == "conductance Cond") return "Cond *Ohm  ";
    if (quantity == "surface concentration C") return "C /M  ";
    if (quantity == "coverage Γ") return "Γ /mol cm-2  ";
    return {};
}

PlotFrame PlotCurves(const CurveStore& store, const PlotSettings& settings,
                     DrawingSurface& surface, MessageBox& messages, const DataRange* zoom) {
    if (!settings.EarlierLayout) return DrawMeasuredPlot(store, settings, surface, messages, zoom);
    PlotFrame frame;
    surface.Show();
    surface.Clear();
    PlotLimits& lim = frame.Limits;
    lim = settings.Limits;
    const bool yAuto = settings.YAuto;
    try {
        AutoRanges(store, settings.XAuto, yAuto, settings.YSign(), lim);
        Axes a;
        a.decade = Decade(lim, yAuto);
        a.lim = lim;
        a.reversed = settings.XReversed;
        a.sign = settings.YSign();
        frame.Decade = a.decade;
        a.yRange = frame.YRange = Checked(lim.Ymax - lim.Ymin);
        a.xRange = frame.XRange = Checked(lim.Xmax - lim.Xmin);
        if (a.yRange == 0.0 || a.xRange == 0.0) {
            messages.Show("Error: No data!");
            return frame;
        }
        // Margins around the frame for the titles and labels: under the own limits in
        // tenths of the x range and in decades, zoomed as the same shares of a ten-decade
        // range.
        double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
        if (zoom) {
            a.lim = {zoom->xmin, zoom->xmax, zoom->ymin, zoom->ymax};
            a.decade = frame.Decade = ZoomDecade(a.lim);
            a.xRange = frame.XRange = Checked(a.lim.Xmax - a.lim.Xmin);
            a.yRange = frame.YRange = Checked(a.lim.Ymax - a.lim.Ymin);
            a.titleDrop = 0.1 * a.yRange;
            top = Checked(a.lim.Ymax + 0.15 * a.yRange);
            bottom = Checked(a.lim.Ymin - 0.18 * a.yRange);
        } else {
            a.titleDrop = a.decade;
            top = Checked(lim.Ymax + 1.5 * a.decade);
            bottom = Checked(lim.Ymin - 1.8 * a.decade);
        }
        left = Checked(a.lim.Xmin - 0.1 * a.xRange);
        right = Checked(a.lim.Xmax + 0.1 * a.xRange);
        // After a fit, a strip for its residual below the x labels; a plot without a fit
        // keeps its layout.
        const ResidualPlot residual = FitResidualPlot(store);
        double stripTop = 0.0, stripBottom = 0.0;
        if (!residual.Empty()) {
            const double span = Checked(top - bottom);
            stripTop = bottom;
            stripBottom = Checked(bottom - 0.3 * span);
            bottom = Checked(stripBottom - 0.05 * span);
        }
        surface.SetScale(left, top, right, bottom);
        frame.ranged = true;
        frame.Left = a.reversed ? right : left;
        frame.Right = a.reversed ? left : right;
        frame.Top = top;
        frame.Bottom = bottom;
        frame.Shown = {a.lim.Xmin, a.lim.Xmax, a.lim.Ymin, a.lim.Ymax};
        frame.Own = {lim.Xmin, lim.Xmax, lim.Ymin, lim.Ymax};

        DrawFrame(a, settings.YQuantity, settings.PotentialReference, left, top, right, bottom,
                  surface);
        if (zoom) {
            surface.Clip(a.lim.Xmin, a.lim.Ymin, a.lim.Xmax, a.lim.Ymax);
            DrawCurves(store, settings, a, surface);
            surface.Unclip();
            DrawZoomTicks(a, settings.Grid, frame, surface);
        } else {
            DrawCurves(store, settings, a, surface);
            DrawTicks(a, frame, surface);
            if (settings.Grid) DrawGrid(a, frame.XTick, surface);
        }
        if (!residual.Empty()) DrawResidual(residual, a, stripTop, stripBottom, surface);
        frame.complete = true;
    } catch (const RunError& error) {
        // The drawing ends where the failure struck; what was drawn stays. A failure before
        // the coordinate system was set leaves an empty plot, which is said.
        if (!frame.ranged) messages.Show(kPlotRangeError + error.Description() + "!");
    }
    return frame;
}

}  // namespace quelm
