#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/form_option.h"
#include "display/plot_curves.h"
#include "display/recording_surface.h"
#include "recording_messages.h"

namespace quelm {
namespace {

using Kind = DrawCall::Kind;

using Messages = RecordingMessages;

// A store of n points from x0 to x1 with `curves` curves, curve c at point i given by y(i, c).
template <typename F>
std::unique_ptr<CurveStore> Store(int n, double x0, double x1, int curves, F y) {
    auto s = std::make_unique<CurveStore>();
    s->NP = n;
    s->FirstPoint = 1;
    s->LastPoint = n;
    s->CurveCount = s->StoredCurveCount = s->CurrentCurve = curves;
    for (int i = 1; i <= n; ++i) {
        s->X(i) = (x0 * (n - i) + x1 * (i - 1)) / (n - 1);
        for (int c = 1; c <= curves; ++c) s->Y(i, c) = y(i, c);
    }
    return s;
}

// The earlier layout, whose ticks and margins these cases pin down.
struct Plot {
    FormOption options;
    Plot() { options.CheckLayout.SetValue(true); }
    RecordingSurface surface;
    Messages messages;
    PlotFrame frame;
    void Draw(const CurveStore& s) { frame = PlotCurves(s, options, surface, messages); }
    // The labels under the frame: texts at Ymin other than the y labels beside it.
    std::vector<std::string> XLabels() const {
        const PlotLimits& lim = options.Limits;
        std::vector<std::string> out;
        for (const PlacedText& t : surface.Texts()) {
            bool yColumn = std::abs(t.x - (lim.Xmin - 0.04 * frame.XRange)) < 1e-12 ||
                           std::abs(t.x - (lim.Xmax + 0.04 * frame.XRange)) < 1e-12;
            if (t.y == lim.Ymin && !yColumn && t.text != "E /V") out.push_back(t.text);
        }
        return out;
    }
    std::vector<std::string> TextsAt(double x) const {
        std::vector<std::string> out;
        for (const PlacedText& t : surface.Texts())
            if (std::abs(t.x - x) < 1e-12) out.push_back(t.text);
        return out;
    }
};

// Curves between -3.2e-6 and 7.5e-6 over 0.3 .. -0.3 V.
std::unique_ptr<CurveStore> MicroampStore() {
    return Store(61, 0.3, -0.3, 2, [](int i, int c) {
        if (c == 1) return i == 10 ? 7.5e-6 : 1e-7 * i;
        return i == 40 ? -3.2e-6 : 0.0;
    });
}

TEST(PlotCurves, AutomaticRangesRoundToTheDecadeWithTitleAndLabels) {
    auto s = MicroampStore();
    for (bool reversed : {true, false}) {
        SCOPED_TRACE(reversed ? "x reversed" : "x forward");
        Plot p;
        p.options.CheckXdir.SetValue(reversed);
        p.Draw(*s);
        const PlotLimits& lim = p.options.Limits;
        EXPECT_TRUE(p.frame.complete);
        EXPECT_TRUE(p.messages.shown.empty());
        EXPECT_DOUBLE_EQ(p.frame.Decade, 1e-6);
        EXPECT_DOUBLE_EQ(lim.Ymax, 8e-6);
        EXPECT_DOUBLE_EQ(lim.Ymin, -4e-6);
        EXPECT_DOUBLE_EQ(lim.Xmin, -0.3);
        EXPECT_DOUBLE_EQ(lim.Xmax, 0.3);

        const double left = -0.3 - 0.06, right = 0.3 + 0.06;
        const double top = 8e-6 + 1.5e-6, bottom = -4e-6 - 1.8e-6;
        auto scales = p.surface.Of(Kind::kScale);
        ASSERT_EQ(scales.size(), reversed ? 2u : 1u);
        EXPECT_DOUBLE_EQ(scales[0].a, left);
        EXPECT_DOUBLE_EQ(scales[0].b, top);
        EXPECT_DOUBLE_EQ(scales[0].c, right);
        EXPECT_DOUBLE_EQ(scales[0].d, bottom);
        if (reversed) {
            EXPECT_DOUBLE_EQ(scales[1].a, right);
            EXPECT_DOUBLE_EQ(scales[1].c, left);
        }
        // The title stands at the top-left corner of the first coordinate system.
        auto texts = p.surface.Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].text, "I /A  1E-6");
        EXPECT_DOUBLE_EQ(texts[0].x, left);
        EXPECT_DOUBLE_EQ(texts[0].y, top);

        // y labels in units of the decade, beside the frame on the side the x axis starts.
        std::vector<std::string> want;
        for (int k = -4; k <= 8; ++k) want.push_back(std::to_string(k));
        if (reversed) std::reverse(want.begin(), want.end());
        EXPECT_EQ(p.TextsAt(reversed ? 0.3 + 0.024 : -0.3 - 0.024), want);

        // x labels every 0.1 V under the frame, and the x title.
        EXPECT_EQ(p.XLabels(),
                  (std::vector<std::string>{"-0.3", "-0.2", "-0.1", "0.", "0.1", "0.2", "0.3"}));
        bool xTitle = false;
        for (const PlacedText& t : texts)
            if (t.text == "E /V") xTitle = std::abs(t.x) < 1e-12 && t.y == lim.Ymin - 1e-6;
        EXPECT_TRUE(xTitle);
    }
}

TEST(PlotCurves, ZeroLineIsDashedAndTheRestSolid) {
    auto s = MicroampStore();
    Plot p;
    p.Draw(*s);
    auto lines = p.surface.Of(Kind::kLine);
    std::vector<DrawCall> dashed;
    for (const DrawCall& l : lines)
        if (l.dash == LineDash::kDashed) dashed.push_back(l);
    ASSERT_EQ(dashed.size(), 1u);
    EXPECT_DOUBLE_EQ(dashed[0].a, -0.3);
    EXPECT_EQ(dashed[0].b, 0.0);
    EXPECT_DOUBLE_EQ(dashed[0].c, 0.3);
    EXPECT_EQ(dashed[0].d, 0.0);
    auto frame = p.surface.Of(Kind::kRectangle).at(0);
    EXPECT_EQ(frame.dash, LineDash::kSolid);
    EXPECT_DOUBLE_EQ(frame.b, -4e-6);
    EXPECT_DOUBLE_EQ(frame.d, 8e-6);

    // All-positive curves: the automatic range still reaches below 0, so no zero line is
    // skipped; an all-zero store has no decade, 1e6 is kept and Ymax becomes 1e6.
    auto zeros = Store(11, 0.0, 1.0, 1, [](int, int) { return 0.0; });
    Plot z;
    z.Draw(*zeros);
    EXPECT_EQ(z.frame.Decade, 1e6);
    EXPECT_EQ(z.options.Limits.Ymax, 1e6);
    EXPECT_EQ(z.options.Limits.Ymin, 0.0);
    for (const DrawCall& l : z.surface.Of(Kind::kLine)) EXPECT_EQ(l.dash, LineDash::kSolid);
}

TEST(PlotCurves, XRangeDecidesTheTickSpacing) {
    struct Case {
        double x1;
        int ticks;  // x tick marks drawn
    };
    const Case cases[] = {{0.45, 5}, {0.6, 7}, {1.0, 11}};
    for (const Case& k : cases) {
        auto s = Store(10, 0.0, k.x1, 1, [](int i, int) { return 1e-3 * i; });
        Plot p;
        p.Draw(*s);
        SCOPED_TRACE(k.x1);
        EXPECT_DOUBLE_EQ(p.frame.XRange, k.x1);
        EXPECT_DOUBLE_EQ(p.frame.XTick, k.x1 / (k.ticks - 1));
        int marks = 0;
        for (const DrawCall& l : p.surface.Of(Kind::kLine))
            if (l.a == l.c && l.b == p.options.Limits.Ymin) ++marks;
        EXPECT_EQ(marks, k.ticks);
    }
    // Decreasing X gives the same limits as increasing X.
    auto down = Store(10, 0.45, 0.0, 1, [](int i, int) { return 1e-3 * i; });
    Plot p;
    p.Draw(*down);
    EXPECT_EQ(p.options.Limits.Xmin, 0.0);
    EXPECT_DOUBLE_EQ(p.options.Limits.Xmax, 0.45);
}

TEST(PlotCurves, LineStylesDrawPointsSquaresOrAPolyline) {
    struct Case {
        int style;
        int pixels, squares, segments;
    };
    const Case cases[] = {{1, 5, 0, 0}, {2, 0, 5, 0}, {3, 1, 0, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        auto s = Store(5, 0.0, 0.4, 1, [](int i, int) { return 0.37e-3 * i; });
        Plot p;
        p.options.SelectLineStyle(1, k.style);
        p.Draw(*s);
        const double xr = p.frame.XRange, yr = p.frame.YRange;
        int squares = 0, segments = 0;
        for (const DrawCall& r : p.surface.Of(Kind::kRectangle))
            if (std::abs((r.c - r.a) - 0.01 * xr) < 1e-12 &&
                std::abs((r.d - r.b) - 0.01 * yr) < 1e-15)
                ++squares;
        // Sloped lines are curve segments; ticks and the zero line are level or upright.
        for (const DrawCall& l : p.surface.Of(Kind::kLine))
            if (l.a != l.c && l.b != l.d) ++segments;
        EXPECT_EQ(p.surface.Count(Kind::kPixel), k.pixels);
        EXPECT_EQ(squares, k.squares);
        EXPECT_EQ(segments, k.segments);
    }
}

TEST(PlotCurves, SixthCurveHasNoLineStyleAndIsNotDrawn) {
    auto s = Store(5, 0.0, 0.4, 6, [](int i, int c) { return 1e-4 * i * c; });
    Plot five, six;
    s->CurveCount = 5;
    for (int i = 1; i <= 5; ++i) s->Y(i, 6) = s->Y(i, 5);  // same range either way
    five.Draw(*s);
    s->CurveCount = 6;
    six.Draw(*s);
    EXPECT_EQ(six.options.LineStyle(6), CurveStyle::kNone);
    for (Kind kind : {Kind::kPixel, Kind::kLine, Kind::kRectangle, Kind::kText})
        EXPECT_EQ(five.surface.Count(kind), six.surface.Count(kind));
}

TEST(PlotCurves, GridLinesStopShortOfTheUpperLimits) {
    auto s =
        Store(10, 0.0, 0.4, 1, [](int i, int) { return 1e-3 * i; });  // y auto: -1e-3 .. 1.1e-2
    Plot p;
    p.options.CheckGrid.SetValue(true);
    p.Draw(*s);
    const PlotLimits& lim = p.options.Limits;
    int vertical = 0, horizontal = 0;
    for (const DrawCall& l : p.surface.Of(Kind::kLine)) {
        if (l.dash == LineDash::kDashed) continue;  // the zero line
        if (l.a == l.c && l.b == lim.Ymin && l.d == lim.Ymax) ++vertical;
        if (l.b == l.d && l.a == lim.Xmin && l.c == lim.Xmax) ++horizontal;
    }
    EXPECT_EQ(vertical, 4);  // 0, .1, .2, .3 (not .4)
    EXPECT_EQ(p.frame.Decade, 1e-2);
    EXPECT_DOUBLE_EQ(lim.Ymax, 2e-2);
    EXPECT_DOUBLE_EQ(lim.Ymin, -1e-2);
    EXPECT_EQ(horizontal, 3);  // -1e-2, 0, 1e-2 (not 2e-2)
}

TEST(PlotCurves, ZeroRangeReportsNoDataAndDrawsNothing) {
    auto s = MicroampStore();
    for (const char* equal : {"0.1", "0"}) {
        Plot p;
        p.options.Xauto.SetValue(false);
        p.options.XminText.SetText(equal);
        p.options.XmaxText.SetText(equal);
        p.Draw(*s);
        EXPECT_EQ(p.messages.shown, std::vector<std::string>{"Error: No data!"});
        ASSERT_EQ(p.surface.Calls().size(), 1u);
        EXPECT_EQ(p.surface.Calls()[0].kind, Kind::kClear);
        EXPECT_FALSE(p.frame.ranged);
    }
    // An empty store (nothing simulated yet) is no data either.
    auto empty = std::make_unique<CurveStore>();
    Plot p;
    p.Draw(*empty);
    EXPECT_EQ(p.messages.shown, std::vector<std::string>{"Error: No data!"});
}

TEST(PlotCurves, OtherArithmeticFailuresEndTheDrawingSilently) {
    struct Case {
        const char* name;
        double x1;         // X runs 0 .. x1
        const char* ymin;  // manual y limits, or nullptr for automatic
        const char* ymax;
        bool reversed;
        int xLabels;  // x labels drawn before the failure
    };
    const Case cases[] = {
        {"x range below 0.05 has no x tick", 0.04, nullptr, nullptr, true, 0},
        {"manual Ymax of 0", 0.4, "-1e-3", "0", false, 5},
        {"manual Ymin of 0, x reversed", 0.4, "0", "1e-3", true, 5},
        {"tick run too long to draw", 0.4, "-1e300", "1e6", false, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto s = Store(10, 0.0, k.x1, 1, [](int i, int) { return 1e-4 * i; });
        Plot p;
        p.options.SelectLineStyle(1, 3);
        p.options.CheckXdir.SetValue(k.reversed);
        if (k.ymin) {
            p.options.Yauto.SetValue(false);
            p.options.YminText.SetText(k.ymin);
            p.options.YmaxText.SetText(k.ymax);
        }
        p.Draw(*s);
        EXPECT_TRUE(p.messages.shown.empty());
        EXPECT_TRUE(p.frame.ranged);
        EXPECT_FALSE(p.frame.complete);
        EXPECT_EQ(p.surface.Count(Kind::kRectangle), 1);  // the frame stays
        EXPECT_EQ(p.XLabels().size(), static_cast<std::size_t>(k.xLabels));
    }
}

TEST(PlotCurves, ManualLimitsInReverseOrderDrawNoXTicks) {
    auto s = Store(10, 0.0, 0.4, 1, [](int i, int) { return 1e-4 * i; });
    Plot p;
    p.options.Xauto.SetValue(false);
    p.options.XminText.SetText("0.3");
    p.options.XmaxText.SetText("-0.3");
    p.Draw(*s);
    EXPECT_TRUE(p.messages.shown.empty());
    EXPECT_DOUBLE_EQ(p.frame.XRange, -0.6);
    EXPECT_TRUE(p.XLabels().empty());
}

TEST(PlotCurves, TitleFollowsTheYQuantity) {
    const char* titles[] = {"I /A  ", "R /Ohm  ", "Cond *Ohm  ", "C /M  "};
    auto s = Store(10, 0.0, 0.4, 1, [](int i, int) { return 2e-3 * i; });
    for (int k = 0; k < 4; ++k) {
        Plot p;
        p.options.ComboY.SetListIndex(k);
        p.Draw(*s);
        EXPECT_EQ(p.surface.Texts().at(0).text, std::string(titles[k]) + "1E-2");
    }
    Plot none;  // no quantity chosen: no title, the x title comes first
    none.options.ComboY.SetListIndex(-1);
    none.Draw(*s);
    EXPECT_EQ(none.surface.Texts().at(0).text, "E /V");
    // An imported file's reference electrode names the potential axis.
    none.options.PotentialReference = "Ag/AgCl";
    none.Draw(*s);
    EXPECT_EQ(none.surface.Texts().at(0).text, "E /V vs Ag/AgCl");
}

}  // namespace
}  // namespace quelm
