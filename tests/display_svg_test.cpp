#include <gtest/gtest.h>

#include <string>

#include "display/recording_surface.h"
#include "display/svg_surface.h"

namespace quelm {
namespace {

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
    svg.SetScale(1.0, 10.0, -1.0, -10.0);  // x reversed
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
    rec.Print({PrintItem::Text("I /A  "), PrintItem::Text("<&\">")});
    SvgSurface svg(100, 100);
    rec.ReplayOn(svg);
    std::string doc = svg.Svg();
    EXPECT_EQ(Occurrences(doc, "<line "), 2);
    EXPECT_EQ(Occurrences(doc, "stroke-dasharray"), 1);
    EXPECT_NE(doc.find(">I /A  &lt;&amp;&quot;&gt;</text>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<text x=\"50\" y=\""), std::string::npos);
    EXPECT_EQ(doc.rfind("</svg>\n"), doc.size() - 7);
}

}  // namespace
}  // namespace quelm
