/*
 * Checks zooming, panning and the cursor readout of a plot by drawing into a recorder instead of a
 * window. PlotCurves draws the curve within the view's zoom and returns a frame; Window::Draw
 * gives that frame's edges and ranges to the PlotView, which then converts between pixels and
 * data. A gesture changes the stored zoom, and the next Draw turns it into a picture, so the tests
 * redraw before they compare the plot or map points through the new zoom.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/form_option.h"
#include "display/plot_curves.h"
#include "display/plot_view.h"
#include "display/recording_surface.h"
#include "recording_messages.h"

namespace quelm {
namespace {

using Kind = DrawCall::Kind;

using Messages = RecordingMessages;

// A cyclic-looking store: 201 points from 0.3 to -0.3 V, one curve of a few microamperes.
std::unique_ptr<CurveStore> Store() {
    auto s = std::make_unique<CurveStore>();
    s->NP = 201;
    s->FirstPoint = 1;
    s->LastPoint = s->NP;
    s->CurveCount = s->StoredCurveCount = s->CurrentCurve = 1;
    for (int i = 1; i <= s->NP; ++i) {
        // The current peaks near 0.05 V at about 5e-6 - 1e-7 = 4.9e-6 A and flattens to -1e-7 A at
        // both ends, so the own y range has values on both sides of zero.
        s->X(i) = 0.3 - 0.003 * (i - 1);
        s->Y(i, 1) = 5e-6 * std::exp(-std::pow((s->X(i) - 0.05) / 0.04, 2)) - 1e-7;
    }
    return s;
}

// The plot as the window draws it: PlotCurves inside the view's zoom, its mapping kept.
struct Window {
    std::unique_ptr<CurveStore> store = Store();
    FormOption options;
    Window() { options.CheckLayout.SetValue(true); }  // the earlier layout's margins and ticks
    RecordingSurface surface;
    Messages messages;
    PlotView view;
    PlotFrame frame;
    void Draw() {
        // Holds a reference to the view's optional, so the pointer passed below stays valid during
        // the call; an unset zoom becomes a null pointer and the plot uses its own limits.
        const auto& zoom = view.Zoom();
        frame = PlotCurves(*store, options, surface, messages, zoom ? &*zoom : nullptr);
        // Without a range there are no edges to map, and the view keeps the mapping it had.
        if (frame.ranged)
            view.SetMapping(frame.Left, frame.Top, frame.Right, frame.Bottom, frame.Shown,
                            frame.Own);
    }
};

// The small absolute terms keep the bound above zero when the wanted coordinate is 0, with
// separate sizes for x and for the much smaller y.
void ExpectNear(PlotPoint got, PlotPoint want, double relative) {
    EXPECT_NEAR(got.x, want.x, relative * std::fabs(want.x) + 1e-15);
    EXPECT_NEAR(got.y, want.y, relative * std::fabs(want.y) + 1e-20);
}

// Runs with x in both directions, since reversing x swaps which corner holds the smaller potential
// while the zoom must still come out with xmin below xmax.
TEST(PlotView, DraggedRectangleBecomesTheFrameAndTheOwnLimitsStay) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "x reversed" : "x forward");
        Window w;
        w.options.CheckXdir.SetValue(reversed);
        w.Draw();
        // A copy taken before zooming, because the later comparison needs the limits as they were.
        const PlotLimits own = w.options.Limits;
        const PlotPoint a{200, 100}, b{420, 300};
        const PlotPoint da = w.view.ToData(a), db = w.view.ToData(b);
        ExpectNear(w.view.ToPixels(da), a, 1e-12);
        // A click or a thin drag zooms nothing.
        EXPECT_FALSE(w.view.ZoomToRectangle(a, {a.x + 3, b.y}));
        // The refused drag was 3 pixels wide but 200 high, so one thin side is enough to refuse
        // it.
        EXPECT_FALSE(w.view.Zoom().has_value());

        ASSERT_TRUE(w.view.ZoomToRectangle(b, a));  // dragged either way
        const DataRange z = *w.view.Zoom();
        EXPECT_DOUBLE_EQ(z.xmin, std::min(da.x, db.x));
        EXPECT_DOUBLE_EQ(z.xmax, std::max(da.x, db.x));
        EXPECT_DOUBLE_EQ(z.ymin, std::min(da.y, db.y));
        EXPECT_DOUBLE_EQ(z.ymax, std::max(da.y, db.y));

        w.Draw();
        EXPECT_TRUE(w.frame.complete);
        EXPECT_EQ(w.options.Limits.Xmin, own.Xmin);  // the Option dialog's limits are untouched
        EXPECT_EQ(w.options.Limits.Ymax, own.Ymax);
        // Index 0 is the frame of the second drawing, which holds because plotting again starts
        // the recording afresh.
        const DrawCall frame = w.surface.Of(Kind::kRectangle).at(0);
        EXPECT_EQ(frame.a, z.xmin);
        EXPECT_EQ(frame.b, z.ymin);
        EXPECT_EQ(frame.c, z.xmax);
        EXPECT_EQ(frame.d, z.ymax);
        // The curve is cut at the frame: every segment lies between the clip and its end.
        const std::vector<DrawCall>& calls = w.surface.Calls();
        // Starting clip at calls.size() means "not found", which the ASSERT_LT below turns into a
        // failure.
        std::size_t clip = calls.size(), unclip = calls.size(), firstSegment = calls.size(),
                    lastSegment = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind == Kind::kClip) clip = i;
            if (calls[i].kind == Kind::kUnclip) unclip = i;
            // A line that changes in both x and y is taken for a piece of the curve; horizontal
            // and vertical lines are passed over.
            if (calls[i].kind == Kind::kLine && calls[i].a != calls[i].c &&
                calls[i].b != calls[i].d) {
                firstSegment = std::min(firstSegment, i);
                lastSegment = i;
            }
        }
        ASSERT_LT(clip, calls.size());
        EXPECT_EQ(calls[clip].a, z.xmin);
        EXPECT_EQ(calls[clip].d, z.ymax);
        EXPECT_LT(clip, firstSegment);
        EXPECT_LT(lastSegment, unclip);
    }
}

TEST(PlotView, ZoomedTicksFallOnRoundSteps) {
    Window w;
    w.options.CheckXdir.SetValue(false);  // the y labels beside Xmin
    struct Case {
        DataRange zoom;
        std::vector<std::string> xLabels, yLabels;
        // The power of ten taken out of the y labels: 2e-6 with a decade of 1e-6 is labelled
        // "2.0". The x labels are plain volts.
        double decade;
    };
    // The first range starts and ends on ticks, so both ends are labelled. The second does not:
    // from -0.0123 to 0.0277 the steps of 0.01 begin at -0.01 and stop at 0.02.
    const Case cases[] = {
        {{0.1, 0.2, 2e-6, 4e-6},
         {"0.10", "0.11", "0.12", "0.13", "0.14", "0.15", "0.16", "0.17", "0.18", "0.19", "0.20"},
         {"2.0", "2.2", "2.4", "2.6", "2.8", "3.0", "3.2", "3.4", "3.6", "3.8", "4.0"},
         1e-6},
        {{-0.0123, 0.0277, -3.1e-7, 4.4e-7},
         {"-0.01", "0.00", "0.01", "0.02"},
         {"-3", "-2", "-1", "0", "1", "2", "3", "4"},
         1e-7},
    };
    for (const Case& k : cases) {
        RecordingSurface surface;
        Messages messages;
        PlotFrame frame = PlotCurves(*w.store, w.options, surface, messages, &k.zoom);
        EXPECT_TRUE(frame.complete);
        EXPECT_DOUBLE_EQ(frame.Decade, k.decade);
        std::vector<std::string> x, y;
        for (const PlacedText& t : surface.Texts()) {
            // Labels are told apart by position: x labels are placed at the lower edge, from xmin
            // rightwards, and y labels 0.04 of XRange to the left of xmin. An XRange of 0.1 puts
            // them at 0.096 for the first case.
            if (t.y == k.zoom.ymin && t.x >= k.zoom.xmin - 1e-12) x.push_back(t.text);
            if (std::fabs(t.x - (k.zoom.xmin - 0.04 * frame.XRange)) < 1e-12) y.push_back(t.text);
        }
        EXPECT_EQ(x, k.xLabels);
        EXPECT_EQ(y, k.yLabels);
    }
}

TEST(PlotView, WheelKeepsTheCursorsPointAndPanFollowsThePointer) {
    Window w;
    w.Draw();
    ASSERT_TRUE(w.view.ZoomToRectangle({150, 80}, {500, 400}));
    w.Draw();
    const DataRange start = *w.view.Zoom();
    const PlotPoint cursor{233, 171};
    const PlotPoint under = w.view.ToData(cursor);

    ASSERT_TRUE(w.view.ZoomAbout(cursor, 2.0));  // two notches in
    w.Draw();
    // One notch scales the span by 0.8, so two give 0.8 * 0.8 = 0.64, and two notches back divide
    // by the same factor.
    EXPECT_NEAR(w.view.Zoom()->xmax - w.view.Zoom()->xmin, 0.64 * (start.xmax - start.xmin),
                1e-12);
    ExpectNear(w.view.ToData(cursor), under, 1e-9);
    ASSERT_TRUE(w.view.ZoomAbout(cursor, -2.0));  // and out again
    w.Draw();
    EXPECT_NEAR(w.view.Zoom()->xmin, start.xmin, 1e-12);
    EXPECT_NEAR(w.view.Zoom()->ymax, start.ymax, 1e-18);

    // Moving by +57 and -31 pixels must carry the data point that was under the cursor to this new
    // position.
    const PlotPoint to{cursor.x + 57, cursor.y - 31};
    ASSERT_TRUE(w.view.Pan(to.x - cursor.x, to.y - cursor.y));
    w.Draw();
    ExpectNear(w.view.ToData(to), under, 1e-9);

    // Display > Plot's reset: the own limits again.
    w.view.Reset();
    w.Draw();
    // No clip is recorded once the zoom is gone, which also shows that the calls of the zoomed
    // drawings were dropped.
    EXPECT_EQ(w.surface.Count(Kind::kClip), 0);
    EXPECT_EQ(w.frame.Shown.xmin, w.options.Limits.Xmin);
}

TEST(PlotView, RefusesWithoutADrawingAndBeyondResolvableRanges) {
    PlotView view;
    // A new view has had no SetMapping call, so there is nothing to convert the pixels with.
    EXPECT_FALSE(view.ZoomToRectangle({0, 0}, {100, 100}));
    EXPECT_FALSE(view.ZoomAbout({10, 10}, 1.0));
    EXPECT_FALSE(view.Pan(5, 5));

    Window w;
    w.Draw();
    ASSERT_TRUE(w.view.ZoomAbout({320, 240}, 1.0));
    // A billion times in or out from the own limits is as far as it goes: the last zoom stays.
    for (double notches : {10.0, -10.0}) {
        // Ten notches scale by 0.8^10, about 0.107, so zooming in stops after about nine steps.
        // Zooming out begins at that innermost zoom and takes about twice as many. The steps add
        // up without a redraw, and the cap of 1000 ends the loop if the limit fails.
        int accepted = 0;
        while (w.view.ZoomAbout({320, 240}, notches) && accepted < 1000) ++accepted;
        EXPECT_GT(accepted, 5);
        EXPECT_LT(accepted, 1000);
        const double span = w.view.Zoom()->xmax - w.view.Zoom()->xmin;
        // 0.6 V is the width of the stored curve, from 0.3 to -0.3 V.
        EXPECT_GE(span, 1e-9 * 0.6);
        EXPECT_LE(span, 1e9 * 0.6);
    }
    // A drawing without a range maps nothing.
    w.view.ClearMapping();
    EXPECT_FALSE(w.view.Pan(5, 5));
}

TEST(PlotView, ReadoutNamesTheQuantityWithItsUnit) {
    struct Case {
        const char* quantity;
        PlotPoint at;
        double voltsPerPixel;
        const char* text;
    };
    // The decimals of E follow the size of a pixel: 0.01 V gives two, 0.0011 V three and 2e-5 V
    // five. The last word of the quantity is the symbol, and an empty quantity falls back to y
    // without a unit. 1234.5 lies halfway and rounds to the even digit, 1.234e+03.
    const Case cases[] = {
        {"current I", {0.12345, 1.23456e-6}, 0.0011, "E = 0.123 V   I = 1.235e-06 A"},
        {"current I", {-0.2, -4e-9}, 2e-5, "E = -0.20000 V   I = -4.000e-09 A"},
        {"resistance R", {0.5, 1234.5}, 0.01, "E = 0.50 V   R = 1.234e+03 Ohm"},
        {"conductance Cond", {0.0, 2e-3}, 0.001, "E = 0.000 V   Cond = 2.000e-03 1/Ohm"},
        {"surface concentration C", {0.1, 1e-3}, 0.001, "E = 0.100 V   C = 1.000e-03 M"},
        {"", {0.1, 1.0}, 0.001, "E = 0.100 V   y = 1.000e+00"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ReadoutText(k.at, k.voltsPerPixel, k.quantity), k.text) << k.quantity;
}

}  // namespace
}  // namespace quelm
