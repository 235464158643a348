/*
 * Checks the SVG text that a surface produces, first from direct drawing calls, then from a
 * recording replayed on it, and last from a whole plot made by PlotCurves. The tests search the
 * finished document for exact attributes or count its elements, so they depend on attribute order
 * and number format as well as on geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "dialogs/form_option.h"
#include "display/plot_curves.h"
#include "display/plot_legend.h"
#include "display/recording_surface.h"
#include "display/svg_surface.h"

namespace quelm {
namespace {

// The search resumes one character after the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa".
int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SvgSurface, MapsUserCoordinatesOntoThePage) {
    SvgSurface svg(200, 100);
    svg.SetScale(-1.0, 10.0, 1.0, -10.0);  // y grows upwards
    svg.Line(-1.0, 10.0, 1.0, -10.0);
    // The new scale applies to later calls; the line already drawn keeps its place from corner to
    // corner.
    svg.SetScale(1.0, 10.0, -1.0, -10.0);  // x reversed
    // With x = 1 at the left edge, 0.5 lies at (1 - 0.5) / 2 * 200 = 50, so the box spans 0 to 50.
    // Its top, y = 5, lies at (10 - 5) / 20 * 100 = 25 and its bottom at 50.
    svg.Rectangle(0.5, 0.0, 1.0, 5.0);
    svg.Pixel(-1.0, -10.0);
    std::string doc = svg.Svg();
    EXPECT_NE(doc.find("<line x1=\"0\" y1=\"0\" x2=\"200\" y2=\"100\""), std::string::npos) << doc;
    EXPECT_NE(doc.find("<rect x=\"0\" y=\"25\" width=\"50\" height=\"25\" fill=\"none\""),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("<rect x=\"200\" y=\"100\" width=\"1\" height=\"1\""), std::string::npos)
        << doc;
    EXPECT_NE(doc.find("width=\"200\" height=\"100\" viewBox=\"0 0 200 100\""), std::string::npos);
}

TEST(SvgSurface, DrawsWhatWasRecordedWithDashesEscapedTextAndClear) {
    RecordingSurface rec;
    rec.Line(0, 0, 1, 1);  // before a Clear: dropped
    rec.Clear();
    rec.SetScale(0, 1, 1, 0);
    rec.SetLineStyle(LineDash::kDashed);
    rec.Line(0, 0.5, 1, 0.5);
    rec.SetLineStyle(LineDash::kSolid);
    rec.Line(0, 0, 1, 1);
    rec.MoveTo(0.5, 0.5);
    // The two items must come out as one text element, with the markup characters of the second
    // escaped.
    rec.Print({PrintItem::Text("I /A  "), PrintItem::Text("<&\">")});
    SvgSurface svg(100, 100);
    rec.ReplayOn(svg);
    std::string doc = svg.Svg();
    EXPECT_EQ(Occurrences(doc, "<line "), 2);
    EXPECT_EQ(Occurrences(doc, "stroke-dasharray"), 1);
    EXPECT_NE(doc.find(">I /A  &lt;&amp;&quot;&gt;</text>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<text x=\"50\" y=\""), std::string::npos);
    // "</svg>\n" has seven characters, so this position means that nothing follows the closing
    // tag.
    EXPECT_EQ(doc.rfind("</svg>\n"), doc.size() - 7);
}

// Turns a message from the plot into a test failure that shows its text.
struct NoMessages : MessageBox {
    void Show(const std::string& text) override { ADD_FAILURE() << text; }
};

// Three curves in the three line styles, of `points` points each.
std::string PlotSvg(int points, const DataRange* zoom = nullptr) {
    CurveStore store;
    store.NP = store.LastPoint = points;
    store.FirstPoint = 1;
    store.CurveCount = store.StoredCurveCount = 3;
    for (int i = 1; i <= points; ++i) {
        // Spreads the points from 0.3 to -0.3 V whatever their number, which must be at least two
        // because of the division by points - 1.
        store.X(i) = 0.3 - 0.6 * (i - 1) / (points - 1);
        for (int c = 1; c <= 3; ++c) store.Y(i, c) = 1e-6 * c * std::sin(10.0 * store.X(i));
    }
    FormOption options;
    options.SelectLineStyle(1, 3);  // line
    options.SelectLineStyle(2, 1);  // dots
    options.SelectLineStyle(3, 2);  // squares
    options.CheckGrid.SetValue(true);
    options.CheckLegend.SetValue(false);  // its swatches are paths of their own
    SvgSurface svg(800, 450);
    NoMessages messages;
    EXPECT_TRUE(PlotCurves(store, options, svg, messages, zoom).complete);
    return svg.Svg();
}

TEST(SvgSurface, EachCurveIsOnePathInItsColourWhateverItsPoints) {
    const std::string few = PlotSvg(41), many = PlotSvg(801);
    for (const std::string* doc : {&few, &many}) {
        EXPECT_EQ(Occurrences(*doc, "<path "), 3);
        for (int c = 1; c <= 3; ++c) {
            char colour[32];
            // Pads to six hex digits, so a colour with no red part keeps its leading zeros.
            std::snprintf(colour, sizeof colour, "stroke=\"#%06x\"", CurveRgb(c));
            EXPECT_EQ(Occurrences(*doc, colour), 1) << colour;
        }
        EXPECT_GT(Occurrences(*doc, "stroke=\"#d0d0d0\""), 0);  // the lighter grid
    }
    // Twenty times the points, the same elements: the points are inside the paths.
    EXPECT_EQ(Occurrences(few, "\n"), Occurrences(many, "\n"));
    // A zoomed plot clips its paths at the frame.
    const DataRange zoom{-0.1, 0.1, -1e-6, 1e-6};
    // At 0.1 V the second curve reaches 2e-6 * sin(1), about 1.7e-6, so it crosses the zoom's
    // upper edge as well as its sides.
    const std::string zoomed = PlotSvg(41, &zoom);
    EXPECT_EQ(Occurrences(zoomed, "<clipPath "), 1);
    EXPECT_EQ(Occurrences(zoomed, "<path clip-path=\"url(#clip1)\""), 3);
}

}  // namespace
}  // namespace quelm
