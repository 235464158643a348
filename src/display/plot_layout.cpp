#include "display/plot_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "display/fit_residual.h"
#include "display/plot_legend.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// More ticks than this never help a reader, whatever the room.
constexpr int kMostTicks = 12;
// An automatic log axis shows at most this many decades.
constexpr double kLogDecades = 8.0;
// A tick or label run longer than this is a failure of the arithmetic, not a plot.
constexpr long kMaxSteps = 100000;

std::string Fixed(double v, int decimals) {
    if (v == 0.0) v = 0.0;  // no "-0"
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc{}) throw RunError(failure::kOverflow);
    return std::string(buf, res.ptr);
}

// Three significant digits without a trailing point ("41", "4.1", "0.041").
std::string Significant(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}

// A round number near x > 0: 1, 2 or 5 times a power of ten (Heckbert 1990): the nearest when
// `round`, else the next not below x.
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

// The decimals a multiple of step (1, 2 or 5 times 10^n) needs.
int Decimals(double step) {
    return std::clamp(-static_cast<int>(std::floor(std::log10(step) + 1e-9)), 0, 15);
}

// Every whole multiple of step in lo..hi (a bound within a millionth of a step counts).
std::vector<double> Multiples(double lo, double hi, double step) {
    std::vector<double> out;
    const double slack = 1e-6 * step;
    const double k0 = std::ceil(Checked((lo - slack) / step));
    for (double k = k0; k * step <= hi + slack; k += 1.0) {
        if (k - k0 > kMaxSteps) throw RunError(failure::kOverflow);
        const double v = k * step;
        out.push_back(std::fabs(v) < 1e-9 * step ? 0.0 : v);
    }
    return out;
}

// A label of 10^k: "0.001" .. "10000" written out, beyond that "1e-6".
std::string DecadeLabel(int k) {
    if (k >= -3 && k <= 4) return Fixed(std::pow(10.0, k), std::max(0, -k));
    return "1e" + std::to_string(k);
}

bool Fit(const std::vector<AxisTick>& ticks, double lo, double hi, double length,
         const TickRoom& room) {
    const double perUnit = length / (hi - lo);
    for (std::size_t i = 1; i < ticks.size(); ++i)
        if (std::fabs(ticks[i].at - ticks[i - 1].at) * perUnit <
            room.Needed(ticks[i - 1], ticks[i]))
            return false;
    return true;
}

std::vector<AxisTick> LinearTicks(double lo, double hi, double step, double factor) {
    std::vector<AxisTick> ticks;
    const int decimals = Decimals(step / factor);
    for (double v : Multiples(lo, hi, step)) ticks.push_back({v, Fixed(v / factor, decimals)});
    return ticks;
}

// A log axis under one decade: round steps of the values, at their logarithms.
std::vector<AxisTick> ValueTicks(double lo, double hi, double step, double factor) {
    std::vector<AxisTick> ticks;
    const int decimals = Decimals(step / factor);
    for (double v : Multiples(std::pow(10.0, lo), std::pow(10.0, hi), step))
        if (v > 0.0) ticks.push_back({std::log10(v), Fixed(v / factor, decimals)});
    return ticks;
}

}  // namespace

std::vector<AxisTick> ChooseTicks(double lo, double hi, double length, bool log, double factor,
                                  const TickRoom& room, double* step) {
    if (!(hi > lo) || !std::isfinite(hi - lo)) throw RunError(failure::kOverflow);
    std::vector<AxisTick> best;
    double bestStep = 0.0;
    if (log && hi - lo >= 1.0) {
        // Whole decades; every m-th one where they do not all fit.
        const int shift = static_cast<int>(std::lround(std::log10(factor)));
        for (int m : {1, 2, 3, 5, 10, 20, 50, 100}) {
            std::vector<AxisTick> ticks;
            for (double k : Multiples(lo, hi, m))
                ticks.push_back({k, DecadeLabel(static_cast<int>(k) - shift)});
            best = ticks;
            bestStep = m;
            if (Fit(ticks, lo, hi, length, room)) break;
        }
    } else {
        const double span = log ? std::pow(10.0, hi) - std::pow(10.0, lo) : hi - lo;
        // From the most ticks down: the first set whose labels keep apart.
        double last = 0.0;
        for (int n = kMostTicks; n >= 2; --n) {
            const double s = NiceNumber(NiceNumber(span, false) / (n - 1), true);
            if (s == last) continue;
            last = s;
            std::vector<AxisTick> ticks =
                log ? ValueTicks(lo, hi, s, factor) : LinearTicks(lo, hi, s, factor);
            best = ticks;
            bestStep = s;
            if (ticks.size() >= 2 && Fit(ticks, lo, hi, length, room)) break;
        }
        // Too little room even for two: one label.
        if (best.size() >= 2 && !Fit(best, lo, hi, length, room)) best.resize(1);
    }
    if (step) *step = bestStep;
    return best;
}

std::string AxisUnit::Title(bool log) const {
    const std::string s = log ? "|" + symbol + "|" : symbol;
    if (unit.empty())
        return factor == 1.0 ? s : s + " /" + DecadeLabel(int(std::lround(std::log10(factor))));
    return s + " /" + unit;
}

AxisUnit YAxisUnit(const PlotSettings& settings, double largest) {
    struct Prefix {
        int exponent;
        const char* text;
    };
    static constexpr Prefix kPrefixes[] = {{-15, "f"}, {-12, "p"}, {-9, "n"}, {-6, "µ"}, {-3, "m"},
                                           {0, ""},    {3, "k"},   {6, "M"},  {9, "G"}};
    // The prefix whose unit keeps the largest value at 1 to 999.
    auto automatic = [&](double value) -> const Prefix& {
        const Prefix* chosen = &kPrefixes[5];
        if (value > 0.0 && std::isfinite(value)) {
            const int e = static_cast<int>(std::floor(std::log10(value) / 3.0)) * 3;
            for (const Prefix& p : kPrefixes)
                if (p.exponent <= e) chosen = &p;
            if (e < kPrefixes[0].exponent) chosen = &kPrefixes[0];
        }
        return *chosen;
    };
    AxisUnit u;
    const std::string& q = settings.YQuantity;
    std::string base;
    if (q == "current I") {
        u.symbol = "I";
        base = "A";
        const int fixed[] = {0, 0, -3, -6, -9};
        const int chosen = static_cast<int>(settings.YUnit);
        if (settings.YUnit == CurrentUnit::kDensity && settings.Area > 0.0 &&
            std::isfinite(settings.Area)) {
            u.symbol = "j";
            u.divisor = settings.Area;
            const Prefix& p = automatic(largest);
            u.factor = std::pow(10.0, p.exponent);
            u.unit = std::string(p.text) + "A/cm²";
            return u;
        }
        if (chosen >= 1 && chosen <= 4) {
            for (const Prefix& p : kPrefixes)
                if (p.exponent == fixed[chosen]) {
                    u.factor = std::pow(10.0, p.exponent);
                    u.unit = std::string(p.text) + base;
                }
            return u;
        }
    } else if (q == "resistance R") {
        u.symbol = "R";
        base = "Ohm";
    } else if (q == "conductance Cond") {
        u.symbol = "Cond";
        base = "S";
    } else if (q == "surface concentration C") {
        u.symbol = "C";
        base = "M";
    } else if (q == "coverage Γ") {
        u.symbol = "Γ";
        base = "mol/cm²";
    } else {
        u.symbol = "y";
        const Prefix& p = automatic(largest);
        u.factor = std::pow(10.0, p.exponent);
        return u;
    }
    const Prefix& p = automatic(largest);
    u.factor = std::pow(10.0, p.exponent);
    u.unit = std::string(p.text) + base;
    return u;
}

namespace {

// The space between neighbouring labels: across for the x axis, up for the y axis.
struct AcrossRoom final : TickRoom {
    const DrawingSurface& s;
    explicit AcrossRoom(const DrawingSurface& surface) : s(surface) {}
    double Needed(const AxisTick& a, const AxisTick& b) const override {
        return (s.TextWidth(a.label) + s.TextWidth(b.label)) / 2.0 + 0.8 * s.TextHeight();
    }
};
struct UpRoom final : TickRoom {
    const DrawingSurface& s;
    explicit UpRoom(const DrawingSurface& surface) : s(surface) {}
    double Needed(const AxisTick&, const AxisTick&) const override { return 1.6 * s.TextHeight(); }
};

// One axis' map from data to plot coordinates.
struct AxisMap {
    bool log = false;
    double divisor = 1.0;
    // False for a value the axis cannot show (not positive on a log axis, not finite).
    bool To(double v, double& out) const {
        v /= divisor;
        if (log) {
            if (!(std::fabs(v) > 0.0)) return false;
            v = std::log10(std::fabs(v));
        }
        if (!std::isfinite(v)) return false;
        out = v;
        return true;
    }
};

struct Range {
    double lo = 0.0, hi = 0.0;
    bool any = false;
    void Add(double v) {
        if (!any) lo = hi = v, any = true;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

// The pixels of the drawing and the frame's place in them.
struct Layout {
    double W = 640, H = 480;
    double fl = 0, ft = 0, fr = 0, fb = 0;  // the frame
    double mainBottom = 0;                  // the curves' frame ends here (the strip below)
    double stripTop = 0;
    double X0 = 0, X1 = 1, Y0 = 0, Y1 = 1;  // plot coordinates inside the frame
    bool reversed = false;
    // User coordinates at the drawing's edges.
    double left = 0, top = 0, right = 1, bottom = 1;
    void Map() {
        const double kx = (X1 - X0) / (fr - fl);
        const double ky = (Y1 - Y0) / (mainBottom - ft);
        if (!reversed) {
            left = X0 - fl * kx;
            right = X0 + (W - fl) * kx;
        } else {
            left = X1 + fl * kx;
            right = X1 - (W - fl) * kx;
        }
        top = Y1 + ft * ky;
        bottom = Y1 - (H - ft) * ky;
        Checked(left), Checked(right), Checked(top), Checked(bottom);
    }
    double Ux(double px) const { return left + px / W * (right - left); }
    double Uy(double py) const { return top + py / H * (bottom - top); }
    double Px(double x) const { return (x - left) / (right - left) * W; }
    double Py(double y) const { return (y - top) / (bottom - top) * H; }
};

// Text with its top-left corner at a pixel position.
void TextAt(DrawingSurface& s, const Layout& l, double px, double py, const std::string& text) {
    s.MoveTo(l.Ux(px), l.Uy(py));
    s.Text(text);
}

// A legend line: the curve, its text (cut to fit) and its style.
struct LegendLine {
    int curve = 0;
    std::string text;
    CurveStyle style = CurveStyle::kLine;
};

// The text cut to at most `width` pixels, ending in an ellipsis where it was cut.
std::string Elide(const DrawingSurface& s, std::string text, double width) {
    if (s.TextWidth(text) <= width) return text;
    while (!text.empty() && s.TextWidth(text + "…") > width) {
        text.pop_back();
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();  // a whole UTF-8 character
    }
    return text + "…";
}

struct Curves {
    const CurveStore& store;
    const PlotSettings& settings;
    AxisMap xm, ym;
    double sign =
        1.0;  // PlotSettings::YSign: the stored values as the chosen convention shows them
    bool Drawn(int c) const {
        return !store.Info(c).Hidden && settings.LineStyle(c) != CurveStyle::kNone;
    }
    template <typename Body>
    void Points(int c, Body body) const {
        for (int i = CurveFirst(store, c); i <= CurveLast(store, c); ++i) {
            double x = 0, y = 0;
            const bool ok = xm.To(CurveX(store, c, i), x) && ym.To(sign * store.Y(i, c), y);
            body(ok, x, y);
        }
    }
};

// The curves in their colours and styles: one-pixel dots, squares five pixels wide, or a
// polyline from a dot at the first point (broken where a log axis cannot show a point).
void DrawCurves(const Curves& cv, const Layout& l, DrawingSurface& s) {
    const double hx = 2.5 * (l.right - l.left) / l.W, hy = 2.5 * (l.bottom - l.top) / l.H;
    for (int c = 1; c <= cv.store.CurveCount; ++c) {
        if (!cv.Drawn(c)) continue;
        s.SetInk(Ink::kCurve, c);
        const CurveStyle style = cv.settings.LineStyle(c);
        bool open = false;
        double px = 0, py = 0;
        cv.Points(c, [&](bool ok, double x, double y) {
            if (!ok) {
                open = false;
                return;
            }
            if (style == CurveStyle::kDots) s.Pixel(x, y);
            if (style == CurveStyle::kSquares) s.Rectangle(x - hx, y - hy, x + hx, y + hy);
            if (style == CurveStyle::kLine) {
                if (open)
                    s.Line(px, py, x, y);
                else
                    s.Pixel(x, y);
            }
            open = true;
            px = x;
            py = y;
        });
    }
    s.SetInk(Ink::kFrame);
}

// The legend's sample of a curve, drawn as the curve is, between two pixel positions.
void DrawSwatch(DrawingSurface& s, const Layout& l, const LegendLine& line, double x1, double x2,
                double y) {
    s.SetInk(Ink::kCurve, line.curve);
    const double h = 2.5;
    switch (line.style) {
        case CurveStyle::kDots:
            for (int k = 0; k < 5; ++k) s.Pixel(l.Ux(x1 + (x2 - x1) * k / 4.0), l.Uy(y));
            break;
        case CurveStyle::kSquares:
            for (int k = 0; k < 3; ++k) {
                const double cx = x1 + h + (x2 - x1 - 2 * h) * k / 2.0;
                s.Rectangle(l.Ux(cx - h), l.Uy(y - h), l.Ux(cx + h), l.Uy(y + h));
            }
            break;
        case CurveStyle::kLine:
            s.Line(l.Ux(x1), l.Uy(y), l.Ux(x2), l.Uy(y));
            break;
        case CurveStyle::kNone:
            break;
    }
    s.SetInk(Ink::kFrame);
}

// How many points of the curves shown fall inside the rectangle (a few pixels around it).
int PointsUnder(const Curves& cv, const Layout& l, const PixelRect& r) {
    int n = 0;
    const PixelRect grown{r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
    for (int c = 1; c <= cv.store.CurveCount; ++c) {
        if (!cv.Drawn(c)) continue;
        cv.Points(c, [&](bool ok, double x, double y) {
            if (ok && grown.Contains(l.Px(x), l.Py(y))) ++n;
        });
    }
    return n;
}

}  // namespace

PlotFrame DrawMeasuredPlot(const CurveStore& store, const PlotSettings& settings,
                           DrawingSurface& surface, MessageBox& messages, const DataRange* zoom) {
    PlotFrame frame;
    surface.Show();
    surface.Clear();
    PlotLimits& lim = frame.Limits;
    lim = settings.Limits;
    try {
        // The data's ranges: x over the points shown and every shown curve's own potentials,
        // y over the curves shown (reaching the zero line on a linear axis). Everything from
        // here on, the limits and a zoom among them, is in the sign the settings show.
        const double sign = settings.YSign();
        Range xs, ys, ymag;
        for (int i = store.FirstPoint; i <= store.LastPoint && i >= 1; ++i) xs.Add(store.X(i));
        for (int c = 1; c <= store.CurveCount; ++c) {
            if (store.Info(c).Hidden) continue;
            for (double x : store.Info(c).OwnX) xs.Add(x);
            for (int i = CurveFirst(store, c); i <= CurveLast(store, c); ++i) {
                const double y = sign * store.Y(i, c);
                ys.Add(y);
                if (y != 0.0) ymag.Add(std::fabs(y));
            }
        }
        if (settings.XAuto && xs.any) lim.Xmin = xs.lo, lim.Xmax = xs.hi;
        if (settings.YAuto) {
            lim.Ymin = std::min(ys.any ? ys.lo : 0.0, 0.0);
            lim.Ymax = std::max(ys.any ? ys.hi : 0.0, 0.0);
        }
        Checked(lim.Xmax - lim.Xmin);
        Checked(lim.Ymax - lim.Ymin);
        if (!xs.any || lim.Xmax - lim.Xmin == 0.0) {
            messages.Show("Error: No data!");
            return frame;
        }
        if (lim.Xmax < lim.Xmin) std::swap(lim.Xmax, lim.Xmin);
        if (lim.Ymax < lim.Ymin) std::swap(lim.Ymax, lim.Ymin);

        // The axes' maps. A log axis needs values it can show; without any it stays linear.
        const double largest = std::max(std::fabs(lim.Ymin), std::fabs(lim.Ymax));
        AxisUnit unit = YAxisUnit(
            settings, largest / (settings.YUnit == CurrentUnit::kDensity && settings.Area > 0.0
                                     ? settings.Area
                                     : 1.0));
        AxisMap xm{settings.XLog && lim.Xmax > 0.0, 1.0};
        AxisMap ym{settings.YLog && ymag.any, unit.divisor};
        Range px, py;
        if (xm.log) {
            double v = 0;
            for (double e : {lim.Xmin, lim.Xmax})
                if (xm.To(e, v) && e > 0.0) px.Add(v);
            if (xs.lo > 0.0 && settings.XAuto) px.Add(std::log10(xs.lo));
            if (px.hi - px.lo == 0.0) px.lo = px.hi - 1.0;
        } else {
            px.Add(lim.Xmin), px.Add(lim.Xmax);
        }
        if (ym.log) {
            if (settings.YAuto) {
                // Whole decades, no more than kLogDecades below the largest value (the tail
                // of a peak would otherwise take the axis down to 1e-300).
                const double top = std::ceil(std::log10(ymag.hi / unit.divisor));
                py.Add(top);
                py.Add(std::max(std::floor(std::log10(ymag.lo / unit.divisor)), top - kLogDecades));
            } else {
                double v = 0;
                for (double e : {lim.Ymin, lim.Ymax})
                    if (ym.To(e, v)) py.Add(v);
            }
            if (py.hi - py.lo == 0.0) py.lo = py.hi - 1.0;
        } else {
            py.Add(lim.Ymin / unit.divisor), py.Add(lim.Ymax / unit.divisor);
            if (py.hi - py.lo == 0.0) py.lo = -1e-6, py.hi = 1e-6;  // every value 0
        }
        frame.XLog = xm.log;
        frame.YLog = ym.log;
        frame.YDivisor = unit.divisor;
        frame.YFactor = unit.factor;
        frame.YSymbol = unit.symbol;
        frame.YUnit = unit.unit;
        frame.Own = {px.lo, px.hi, py.lo, py.hi};

        const double th = surface.TextHeight();
        Layout l;
        l.W = std::max(surface.PixelWidth(), 1.0);
        l.H = std::max(surface.PixelHeight(), 1.0);
        l.reversed = settings.XReversed;
        if (zoom) Checked(zoom->xmax - zoom->xmin), Checked(zoom->ymax - zoom->ymin);

        const ResidualPlot residual = FitResidualPlot(store);
        const Curves cv{store, settings, xm, ym, sign};
        const std::string xTitle =
            std::string(xm.log ? "E /V (log)" : "E /V") +
            (settings.PotentialReference.empty() ? "" : " vs " + settings.PotentialReference);
        // A current in IUPAC's sign says so (a magnitude has none).
        const std::string yTitle =
            unit.Title(ym.log) + (sign < 0.0 && !ym.log ? std::string(kAnodicPositiveNote) : "");
        const AcrossRoom across(surface);
        const UpRoom up(surface);

        // The legend's lines and size.
        std::vector<LegendLine> lines;
        if (settings.Legend)
            for (int c = 1; c <= store.CurveCount; ++c)
                if (cv.Drawn(c))
                    lines.push_back({c, Elide(surface, CurveLegend(store, c), 0.4 * l.W),
                                     settings.LineStyle(c)});
        const double pad = 5, sample = 26, rowH = 1.2 * th;
        double legendW = 0, legendH = 0;
        if (!lines.empty()) {
            for (const LegendLine& line : lines)
                legendW = std::max(legendW, surface.TextWidth(line.text));
            legendW += 3 * pad + sample;
            legendH = rowH * static_cast<double>(lines.size()) + 2 * pad;
        }

        std::vector<AxisTick> xt, yt;
        double xStep = 0, yStep = 0;
        // Lays the frame out over the range in l for a right margin of `extra` pixels beyond
        // the labels' own, the frame's left edge at least at minLeft, its right at most at
        // maxRight.
        auto layOnce = [&](double extra, double minLeft, double maxRight, bool loose) {
            l.ft = 1.5 * th + 10;                  // the y title's line above the frame
            const double below = 5 + 2 * th + 10;  // x labels and x title
            l.fb = l.H - below;
            const double strip = residual.Empty() ? 0.0 : std::max(3.0 * th, 0.22 * (l.fb - l.ft));
            l.mainBottom = residual.Empty() ? l.fb : l.fb - strip - 6;
            l.stripTop = l.mainBottom + 6;
            // The y ticks for the frame's height, then the left margin that holds their labels.
            // An automatic linear y axis ends on ticks (Heckbert's loose labelling).
            for (int pass = 0; pass < 4; ++pass) {
                yt = ChooseTicks(l.Y0, l.Y1, std::max(l.mainBottom - l.ft, 1.0), ym.log,
                                 unit.factor, up, &yStep);
                if (!loose || yStep <= 0.0) break;
                const double y0 = std::floor(l.Y0 / yStep + 1e-9) * yStep;
                const double y1 = std::ceil(l.Y1 / yStep - 1e-9) * yStep;
                if (y0 == l.Y0 && y1 == l.Y1) break;
                l.Y0 = std::min(y0, l.Y0), l.Y1 = std::max(y1, l.Y1);
            }
            double yw = 0;
            for (const AxisTick& t : yt) yw = std::max(yw, surface.TextWidth(t.label));
            l.fl = std::max({yw + 12, 2.5 * th, minLeft});
            // The x ticks twice: their end labels decide the margins, the margins their room.
            l.fr = std::min(l.W - std::max(extra, 0.0) - 2 * th, maxRight);
            for (int pass = 0; pass < 2; ++pass) {
                xt = ChooseTicks(l.X0, l.X1, std::max(l.fr - l.fl, 1.0), xm.log, 1.0, across,
                                 &xStep);
                double halfFirst = 0, halfLast = 0;  // at the frame's left and right ends
                for (const AxisTick& t : xt) {
                    const double at = (t.at - l.X0) / (l.X1 - l.X0);
                    const double fromLeft = l.reversed ? 1.0 - at : at;
                    const double half = surface.TextWidth(t.label) / 2.0;
                    const double pxAt = l.fl + fromLeft * (l.fr - l.fl);
                    halfFirst = std::max(halfFirst, half - (pxAt - l.fl) + 2);
                    halfLast = std::max(halfLast, half - (l.fr - pxAt) + 2);
                }
                l.fl = std::max(l.fl, halfFirst + 2);
                l.fr = std::min(l.W - std::max({extra, halfLast + 2, 0.6 * th}), maxRight);
            }
        };
        // The own range first: an automatic linear y axis ends on ticks (Heckbert's loose
        // labelling), whether or not a zoom is shown. A zoom keeps at least the own layout's
        // margins, so a pan does not shift the frame under the pointer.
        auto lay = [&](double extra) {
            l.X0 = px.lo, l.X1 = px.hi, l.Y0 = py.lo, l.Y1 = py.hi;
            layOnce(extra, 0.0, l.W, settings.YAuto && !ym.log);
            py.lo = l.Y0, py.hi = l.Y1;
            if (zoom) {
                const double ownLeft = l.fl, ownRight = l.fr;
                l.X0 = zoom->xmin, l.X1 = zoom->xmax, l.Y0 = zoom->ymin, l.Y1 = zoom->ymax;
                layOnce(extra, ownLeft, ownRight, false);
            }
            l.Map();
        };
        lay(0);

        // The legend: at the place inside the frame that hides the fewest points, outside
        // on the right when every place hides some and the frame keeps half the width.
        PixelRect legend;
        if (!lines.empty()) {
            const double inset = 6;
            auto at = [&](double x, double y) { return PixelRect{x, y, x + legendW, y + legendH}; };
            const double xl = l.fl + inset, xr = l.fr - inset - legendW,
                         xc = (l.fl + l.fr - legendW) / 2;
            const double yt0 = l.ft + inset, yb = l.mainBottom - inset - legendH,
                         yc = (l.ft + l.mainBottom - legendH) / 2;
            const PixelRect places[] = {at(xr, yt0), at(xl, yt0), at(xr, yb), at(xl, yb),
                                        at(xc, yt0), at(xc, yb),  at(xr, yc), at(xl, yc)};
            int fewest = -1;
            for (const PixelRect& r : places) {
                if (r.left < l.fl || r.top < l.ft || r.right > l.fr || r.bottom > l.mainBottom)
                    continue;  // larger than the frame
                const int n = PointsUnder(cv, l, r);
                if (fewest < 0 || n < fewest) fewest = n, legend = r;
                if (n == 0) break;
            }
            const bool roomOutside = l.W - legendW - 3 * inset - l.fl >= 0.5 * l.W;
            if ((fewest != 0) && roomOutside) {
                lay(legendW + 2 * inset);
                legend = at(l.fr + inset, l.ft);
                frame.LegendOutside = true;
                fewest = 0;
            } else if (fewest < 0) {
                legend = at(std::max(l.W - legendW - 2, 0.0), l.ft);  // a frame too small
                fewest = PointsUnder(cv, l, legend);
            }
            frame.LegendHides = fewest;
            frame.LegendPixels = legend;
        }

        surface.SetScale(l.left, l.top, l.right, l.bottom);
        frame.ranged = true;
        frame.Left = l.left, frame.Top = l.top, frame.Right = l.right, frame.Bottom = l.bottom;
        frame.Shown = {l.X0, l.X1, l.Y0, l.Y1};
        frame.Own = {px.lo, px.hi, py.lo, py.hi};
        frame.FramePixels = {l.fl, l.ft, l.fr, l.mainBottom};
        frame.XTick = xStep;
        frame.YTick = yStep;
        frame.XRange = l.X1 - l.X0;
        frame.YRange = l.Y1 - l.Y0;
        frame.Decade = unit.factor;
        const double uxl = l.Ux(l.fl), uxr = l.Ux(l.fr), uyt = l.Uy(l.ft), uyb = l.Uy(l.mainBottom);

        if (settings.Grid) {
            surface.SetInk(Ink::kGrid);
            for (const AxisTick& t : xt)
                if (t.at > l.X0 && t.at < l.X1) surface.Line(t.at, uyb, t.at, uyt);
            for (const AxisTick& t : yt)
                if (t.at > l.Y0 && t.at < l.Y1) surface.Line(uxl, t.at, uxr, t.at);
            surface.SetInk(Ink::kFrame);
        }
        if (!ym.log && l.Y0 < 0.0 && l.Y1 > 0.0) {
            surface.SetLineStyle(LineDash::kDashed);
            surface.Line(uxl, 0.0, uxr, 0.0);
            surface.SetLineStyle(LineDash::kSolid);
        }
        surface.Clip(uxl, uyt, uxr, uyb);
        DrawCurves(cv, l, surface);
        surface.Unclip();
        surface.Rectangle(uxl, uyb, uxr, uyt);

        // Ticks inwards from the frame, x labels centred under them, y labels right-aligned
        // beside theirs.
        const double tick = 5;
        for (const AxisTick& t : yt) {
            const double y = l.Py(t.at);
            surface.Line(uxl, t.at, l.Ux(l.fl + tick), t.at);
            TextAt(surface, l, l.fl - 6 - surface.TextWidth(t.label), y - th / 2, t.label);
        }
        for (const AxisTick& t : xt) {
            const double x = l.Px(t.at);
            surface.Line(t.at, uyb, t.at, l.Uy(l.mainBottom - tick));
            if (!residual.Empty()) surface.Line(t.at, l.Uy(l.fb), t.at, l.Uy(l.fb - tick));
            TextAt(surface, l, x - surface.TextWidth(t.label) / 2, l.fb + 4, t.label);
        }
        TextAt(surface, l, (l.fl + l.fr - surface.TextWidth(xTitle)) / 2, l.fb + 6 + th, xTitle);
        TextAt(surface, l, std::max(2.0, l.fl - surface.TextWidth(yTitle) / 2), 4, yTitle);

        // The residual strip: its frame, a dashed zero line in its middle and each measured
        // curve's measured - fitted on a symmetric scale of the largest |r|, that scale
        // written inside the strip at its top left.
        if (!residual.Empty()) {
            const double sTop = l.stripTop, sBottom = l.fb;
            const double mid = (sTop + sBottom) / 2, half = 0.45 * (sBottom - sTop);
            surface.Rectangle(uxl, l.Uy(sBottom), uxr, l.Uy(sTop));
            surface.SetLineStyle(LineDash::kDashed);
            surface.Line(uxl, l.Uy(mid), uxr, l.Uy(mid));
            surface.SetLineStyle(LineDash::kSolid);
            const double scale = std::max(std::fabs(residual.rMin), std::fabs(residual.rMax));
            // The scale in a unit of its own (a residual may be a thousandth of the curves).
            PlotSettings own = settings;
            if (own.YUnit != CurrentUnit::kDensity) own.YUnit = CurrentUnit::kAuto;
            const AxisUnit su = YAxisUnit(own, scale / unit.divisor);
            const std::string scaleText =
                su.unit.empty() ? FormatNumber(scale / unit.divisor, "0.##e-0")
                                : Significant(scale / unit.divisor / su.factor) + " " + su.unit;
            TextAt(surface, l, l.fl + 4, sTop + 2,
                   Elide(surface, "measured - fitted, full scale " + scaleText, l.fr - l.fl - 8));
            surface.Clip(uxl, l.Uy(sBottom), uxr, l.Uy(sTop));
            for (const ResidualSeries& series : residual.series) {
                surface.SetInk(Ink::kCurve, series.curve);
                bool open = false;
                double ox = 0, oy = 0;
                for (const ResidualPoint& p : series.points) {
                    double x = 0;
                    if (!xm.To(p.E, x)) {
                        open = false;
                        continue;
                    }
                    const double y = l.Uy(scale > 0.0 ? mid - sign * p.r / scale * half : mid);
                    if (open)
                        surface.Line(ox, oy, x, y);
                    else
                        surface.Pixel(x, y);
                    open = true;
                    ox = x, oy = y;
                }
            }
            surface.Unclip();
            surface.SetInk(Ink::kFrame);
        }

        if (!legend.Empty()) {
            surface.Box(l.Ux(legend.left), l.Uy(legend.top), l.Ux(legend.right),
                        l.Uy(legend.bottom));
            double y = legend.top + pad;
            for (const LegendLine& line : lines) {
                DrawSwatch(surface, l, line, legend.left + pad, legend.left + pad + sample,
                           y + rowH / 2);
                TextAt(surface, l, legend.left + 2 * pad + sample, y + (rowH - th) / 2, line.text);
                y += rowH;
            }
        }

        // The limits as the Option dialog shows them: the automatic axes' ranges in values.
        auto back = [](const AxisMap& m, double p) {
            return (m.log ? std::pow(10.0, p) : p) * m.divisor;
        };
        if (settings.XAuto) lim.Xmin = back(xm, px.lo), lim.Xmax = back(xm, px.hi);
        if (settings.YAuto && !ym.log) lim.Ymin = back(ym, py.lo), lim.Ymax = back(ym, py.hi);
        frame.complete = true;
    } catch (const RunError& error) {
        if (!frame.ranged) messages.Show(kPlotRangeError + error.Description() + "!");
    }
    return frame;
}

}  // namespace quelm
