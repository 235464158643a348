// The plot laid out in pixels (display/plot_layout.h): round ticks whose labels never touch,
// nothing outside the drawing, the residual's scale inside its strip, a legend that hides no
// point where it can help it and shows each curve as it is drawn, units and log axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/form_option.h"
#include "display/plot_curves.h"
#include "display/plot_layout.h"
#include "display/recording_surface.h"
#include "recording_messages.h"

namespace quelm {
namespace {

// A recording surface that also keeps which curve's ink each rectangle, line and pixel had.
class InkSurface : public RecordingSurface {
  public:
    void SetInk(Ink ink, int curve) override { curve_ = ink == Ink::kCurve ? curve : 0; }
    void Rectangle(double x1, double y1, double x2, double y2) override {
        RecordingSurface::Rectangle(x1, y1, x2, y2);
        inked.push_back({DrawCall::Kind::kRectangle, curve_, x1, y1});
    }
    void Line(double x1, double y1, double x2, double y2) override {
        RecordingSurface::Line(x1, y1, x2, y2);
        inked.push_back({DrawCall::Kind::kLine, curve_, x1, y1});
    }
    void Pixel(double x, double y) override {
        RecordingSurface::Pixel(x, y);
        inked.push_back({DrawCall::Kind::kPixel, curve_, x, y});
    }
    struct Inked {
        DrawCall::Kind kind;
        int curve;
        double x, y;
    };
    std::vector<Inked> inked;

  private:
    int curve_ = 0;
};

// A cyclic voltammogram's shape: n points from e0 to e1 and back, a peak near the middle.
std::unique_ptr<CurveStore> Voltammogram(int n, double e0, double e1, int curves = 1,
                                         double scale = 2e-5) {
    auto s = std::make_unique<CurveStore>();
    s->NP = n;
    s->FirstPoint = 1;
    s->LastPoint = n;
    s->CurveCount = s->StoredCurveCount = s->CurrentCurve = curves;
    const int half = n / 2;
    const double mid = (e0 + e1) / 2, width = std::fabs(e1 - e0) / 12;
    for (int i = 1; i <= n; ++i) {
        const int k = i <= half ? i - 1 : n - i;
        s->X(i) = e0 + (e1 - e0) * k / (half - 1.0);
        for (int c = 1; c <= curves; ++c) {
            const double g = std::exp(-std::pow((s->X(i) - mid) / width, 2));
            s->Y(i, c) = scale * c * (i <= half ? g : -0.8 * g);
        }
    }
    return s;
}

struct Drawing {
    FormOption options;
    InkSurface surface;
    RecordingMessages messages;
    PlotFrame frame;
    double W = 640, H = 480;

    void Draw(const CurveStore& store, double w = 640, double h = 480) {
        W = w, H = h;
        surface.SetPixelSize(w, h);
        frame = PlotCurves(store, options, surface, messages);
        ASSERT_TRUE(frame.complete);
    }
    double Px(double x) const { return (x - frame.Left) / (frame.Right - frame.Left) * W; }
    double Py(double y) const { return (y - frame.Top) / (frame.Bottom - frame.Top) * H; }
    PixelRect Box(const PlacedText& t) const {
        const double x = Px(t.x), y = Py(t.y);
        return {x, y, x + surface.TextWidth(t.text), y + surface.TextHeight()};
    }
    // The x labels: the texts under the frame but the title, left to right.
    std::vector<PixelRect> XLabels(std::vector<std::string>* texts = nullptr) const {
        std::vector<std::pair<PixelRect, std::string>> found;
        for (const PlacedText& t : surface.Texts()) {
            const PixelRect b = Box(t);
            if (b.top > frame.FramePixels.bottom && t.text.rfind("E /V", 0) != 0 &&
                t.text.rfind("measured", 0) != 0)
                found.push_back({b, t.text});
        }
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.first.left < b.first.left; });
        std::vector<PixelRect> out;
        for (const auto& [b, text] : found) {
            out.push_back(b);
            if (texts) texts->push_back(text);
        }
        return out;
    }
    std::vector<PixelRect> YLabels() const {
        std::vector<PixelRect> out;
        for (const PlacedText& t : surface.Texts()) {
            const PixelRect b = Box(t);
            if (b.right <= frame.FramePixels.left + 0.5 && b.top > frame.FramePixels.top - H / 10)
                out.push_back(b);
        }
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.top < b.top; });
        return out;
    }
    bool HasText(const std::string& text) const {
        for (const PlacedText& t : surface.Texts())
            if (t.text == text) return true;
        return false;
    }
};

bool RoundStep(double step) {
    const double f = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    return std::fabs(f - 1) < 1e-9 || std::fabs(f - 2) < 1e-9 || std::fabs(f - 5) < 1e-9;
}

TEST(MeasuredLayout, RoundTicksWhoseLabelsNeitherTouchNorLeaveTheDrawing) {
    struct Case {
        double e0, e1, w, h;
        bool reversed;
    } cases[] = {
        {1.2, -1.2, 640, 480, true},  {1.2, -1.2, 320, 240, true},   {0.4, -0.2, 1600, 900, true},
        {-0.5, 0.7, 640, 480, false}, {0.81, 0.773, 500, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.e0) + " .. " + std::to_string(c.e1) + " at " +
                     std::to_string(int(c.w)));
        Drawing d;
        d.options.CheckXdir.SetValue(c.reversed);
        d.Draw(*Voltammogram(1201, c.e0, c.e1), c.w, c.h);
        EXPECT_TRUE(RoundStep(d.frame.XTick)) << d.frame.XTick;
        EXPECT_TRUE(RoundStep(d.frame.YTick)) << d.frame.YTick;
        std::vector<std::string> texts;
        const std::vector<PixelRect> x = d.XLabels(&texts);
        ASSERT_GE(x.size(), 2u);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Each label a whole multiple of the step.
            const double v = std::stod(texts[i]) / d.frame.XTick;
            EXPECT_NEAR(v, std::round(v), 1e-6) << texts[i];
        }
        for (std::size_t i = 1; i < x.size(); ++i) EXPECT_LT(x[i - 1].right, x[i].left);
        const std::vector<PixelRect> y = d.YLabels();
        ASSERT_GE(y.size(), 2u);
        for (std::size_t i = 1; i < y.size(); ++i) EXPECT_LE(y[i - 1].bottom, y[i].top);
        for (const PlacedText& t : d.surface.Texts()) {
            const PixelRect b = d.Box(t);
            EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= c.w && b.bottom <= c.h)
                << t.text << " at " << b.left << ", " << b.top;
        }
    }
}

TEST(MeasuredLayout, TheResidualsScaleStandsInsideItsStrip) {
    auto store = Voltammogram(401, 0.4, -0.2, 2);
    std::vector<double> r(401);
    for (int i = 0; i < 401; ++i) r[static_cast<std::size_t>(i)] = 4.1e-8 * std::sin(i * 0.1);
    store->FitResidual = {{1, 2, r}};
    for (double w : {640.0, 360.0}) {
        Drawing d;
        d.Draw(*store, w, 0.75 * w);
        bool found = false;
        for (const PlacedText& t : d.surface.Texts()) {
            if (t.text.rfind("measured - fitted, full scale ", 0) != 0) continue;
            found = true;
            EXPECT_EQ(t.text.substr(0, 34), "measured - fitted, full scale 41 n") << t.text;
            const PixelRect b = d.Box(t);
            EXPECT_GE(b.left, d.frame.FramePixels.left);
            EXPECT_LE(b.right, d.frame.FramePixels.right);
            EXPECT_GT(b.top, d.frame.FramePixels.bottom);  // in the strip below the curves
            EXPECT_LE(b.bottom, d.H);
        }
        EXPECT_TRUE(found);
    }
}

TEST(MeasuredLayout, TheLegendHidesNoPointWhereItCanAndShowsTheCurvesAsDrawn) {
    // A peak under the usual top right place: the legend goes where no point lies.
    auto peak = Voltammogram(1204, 0.4, -0.2, 2);
    for (int i = 1; i <= 1204; ++i)
        peak->Y(i, 1) = 2e-5 * std::exp(-std::pow(peak->X(i) + 0.1, 2) / 0.002);
    Drawing d;
    d.options.SelectLineStyle(1, 2);  // squares
    d.options.SelectLineStyle(2, 1);  // dots
    d.Draw(*peak);
    EXPECT_FALSE(d.frame.LegendPixels.Empty());
    EXPECT_EQ(d.frame.LegendHides, 0);
    EXPECT_FALSE(d.frame.LegendOutside);
    const PixelRect& box = d.frame.LegendPixels;
    // Curve 1's sample is squares, curve 2's dots, each in its own ink.
    int squares = 0, dots = 0, lines = 0;
    for (const InkSurface::Inked& k : d.surface.inked) {
        if (!box.Contains(d.Px(k.x), d.Py(k.y))) continue;
        if (k.curve == 1 && k.kind == DrawCall::Kind::kRectangle) ++squares;
        if (k.curve == 2 && k.kind == DrawCall::Kind::kPixel) ++dots;
        if (k.curve != 0 && k.kind == DrawCall::Kind::kLine) ++lines;
    }
    EXPECT_GE(squares, 2);
    EXPECT_GE(dots, 2);
    EXPECT_EQ(lines, 0);
    EXPECT_TRUE(d.HasText("1"));
    EXPECT_TRUE(d.HasText("2"));

    // Curves over the whole frame: the legend stands beside it, inside the drawing.
    auto full = Voltammogram(2000, 0.4, -0.2, 5);
    for (int i = 1; i <= 2000; ++i)
        for (int c = 1; c <= 5; ++c) full->Y(i, c) = 1e-5 * std::sin(i * 0.37 + c);
    Drawing crowded;
    crowded.Draw(*full);
    EXPECT_TRUE(crowded.frame.LegendOutside);
    EXPECT_EQ(crowded.frame.LegendHides, 0);
    EXPECT_GT(crowded.frame.LegendPixels.left, crowded.frame.FramePixels.right);
    EXPECT_LE(crowded.frame.LegendPixels.right, 640);
    EXPECT_LE(crowded.frame.LegendPixels.bottom, 480);
}

TEST(MeasuredLayout, TheCurrentsUnitAndLogAxes) {
    struct Case {
        int unit;  // the Option dialog's ComboUnit
        double area;
        bool log;
        const char* title;
        double factor;
    } cases[] = {
        {0, 0.0, false, "I /µA", 1e-6},        {1, 0.0, false, "I /A", 1.0},
        {2, 0.0, false, "I /mA", 1e-3},        {4, 0.0, false, "I /nA", 1e-9},
        {5, 0.0707, false, "j /µA/cm²", 1e-6}, {5, 0.0, false, "I /µA", 1e-6},
        {0, 0.0, true, "|I| /µA", 1e-6},
    };
    auto store = Voltammogram(601, 0.4, -0.2, 1, 2.3e-5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Drawing d;
        d.options.ComboUnit.SetListIndex(c.unit);
        d.options.Area = c.area;
        d.options.CheckYlog.SetValue(c.log);
        d.Draw(*store);
        EXPECT_TRUE(d.HasText(c.title));
        EXPECT_DOUBLE_EQ(d.frame.YFactor, c.factor);
        EXPECT_EQ(d.frame.YLog, c.log);
        // The readout names the same unit and reads the value back through the axes.
        PlotView view;
        view.SetSize(640, 480);
        view.SetMapping(d.frame.Left, d.frame.Top, d.frame.Right, d.frame.Bottom, d.frame.Shown,
                        d.frame.Own);
        view.SetAxes({true, d.frame.XLog, d.frame.YLog, d.frame.YDivisor, d.frame.YFactor,
                      d.frame.YSymbol, d.frame.YUnit});
        const PixelRect& f = d.frame.FramePixels;
        const PlotPoint at{(f.left + f.right) / 2, f.top + 1};
        const std::string readout = view.Readout(at, "current I");
        EXPECT_NE(readout.find(std::string(" ") + (c.title + std::string(c.title).find('/') + 1)),
                  std::string::npos)
            << readout;
        if (c.log) {
            // Whole decades; the top of the frame is one of them, read back as a value.
            EXPECT_EQ(d.frame.YTick, 1.0);
            EXPECT_DOUBLE_EQ(d.frame.Shown.ymax, std::round(d.frame.Shown.ymax));
            EXPECT_TRUE(d.HasText("10"));
            const double top = view.ValueAt({at.x, f.top}).y;
            EXPECT_NEAR(top, std::pow(10.0, d.frame.Shown.ymax), 1e-9 * top);
        }
    }
    // The earlier layout is still there: its decade title and no legend.
    Drawing earlier;
    earlier.options.CheckLayout.SetValue(true);
    earlier.Draw(*store);
    EXPECT_TRUE(earlier.HasText("I /A  1E-5"));
    EXPECT_TRUE(earlier.frame.LegendPixels.Empty());
}

// The sign convention: IUPAC's draws the stored (reduction positive) currents negated, the
// potential rising to the right and the title saying so, in both layouts; the store keeps
// Quelm's sign.
TEST(MeasuredLayout, BothLayoutsDrawTheCurrentsInTheChosenSignConvention) {
    const auto store = Voltammogram(200, 0.5, -0.3);  // forward peak 2e-5, back -1.6e-5
    const double before = store->Y(50, 1);
    for (bool earlier : {false, true})
        for (int sign : {0, 1}) {
            SCOPED_TRACE(std::string(earlier ? "earlier" : "measured") + " layout, " +
                         (sign ? "IUPAC" : "Quelm"));
            Drawing d;
            d.options.CheckLayout.SetValue(earlier);
            d.options.ComboSign.SetListIndex(sign);
            EXPECT_EQ(d.options.CheckXdir.Value(), sign == 0);  // E falls / rises to the right
            d.options.SelectLineStyle(1, 3);
            d.options.CheckLegend.SetValue(false);  // its sample is drawn in the curve's ink
            d.Draw(*store);
            double top = -1e300, bottom = 1e300, leftE = 0, leftPx = 1e300;
            for (const InkSurface::Inked& k : d.surface.inked) {
                if (k.curve != 1) continue;
                top = std::max(top, k.y), bottom = std::min(bottom, k.y);
                if (d.Px(k.x) < leftPx) leftPx = d.Px(k.x), leftE = k.x;
            }
            const double s = sign ? -1.0 : 1.0;
            // The curve's drawn values are the stored ones times the sign: the forward peak
            // (2e-5) above the zero line in Quelm's, below it in IUPAC's.
            EXPECT_NEAR(top, sign ? 1.6e-5 : 2e-5, 2e-7);
            EXPECT_NEAR(bottom, sign ? -2e-5 : -1.6e-5, 2e-7);
            EXPECT_EQ(d.Py(s * 2e-5) < d.Py(0.0), sign == 0);
            EXPECT_NEAR(leftE, sign ? -0.3 : 0.5, 0.01);  // the left end of the curve
            const std::vector<PlacedText> texts = d.surface.Texts();
            const bool noted = std::any_of(texts.begin(), texts.end(), [](const PlacedText& t) {
                return t.text.find("(anodic +)") != std::string::npos;
            });
            EXPECT_EQ(noted, sign == 1);
            EXPECT_TRUE(d.HasText(earlier ? (sign ? "I /A  1E-5 (anodic +)" : "I /A  1E-5")
                                          : (sign ? "I /µA (anodic +)" : "I /µA")));
        }
    EXPECT_EQ(store->Y(50, 1), before);
}

}  // namespace
}  // namespace quelm
