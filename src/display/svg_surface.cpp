#include "display/svg_surface.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "display/plot_legend.h"

namespace quelm {
namespace {

constexpr int kFontSize = 12;

// Locale-independent, short: pixel positions need no more than two decimals.
std::string Num(double v) {
    if (!std::isfinite(v)) v = 0.0;
    v = std::round(v * 100.0) / 100.0;
    if (v == 0.0) v = 0.0;  // no "-0"
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
    return std::string(buf, res.ptr);
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters are not allowed in XML text.
                if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t') out += ch;
                break;
        }
    }
    return out;
}

std::string Colour(unsigned rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xFFFFFFu);
    return buf;
}

}  // namespace

SvgSurface::SvgSurface(int width, int height)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {
    SetScale(0.0, 0.0, width_, height_);
}

void SvgSurface::Clear() {
    elements_.clear();
    legend_.clear();
    path_.clear();
    dash_ = LineDash::kSolid;
    ink_ = Ink::kFrame;
    clipped_ = false;
}

std::string SvgSurface::Clipped(std::string element) const {
    if (clipped_)
        element.insert(element.find(' '),
                       " clip-path=\"url(#clip" + std::to_string(clips_) + ")\"");
    return element;
}

void SvgSurface::Add(std::string element) {
    elements_.push_back(Clipped(std::move(element)));
}

std::string SvgSurface::PathElement() const {
    std::string a = " fill=\"none\" stroke=\"" + Colour(CurveRgb(curve_)) +
                    "\" stroke-width=\"1.5\" stroke-linejoin=\"round\"";
    if (dash_ == LineDash::kDashed) a += " stroke-dasharray=\"4,3\"";
    return Clipped("<path d=\"" + path_ + "\"" + a + "/>");
}

void SvgSurface::EndPath() {
    if (path_.empty()) return;
    elements_.push_back(PathElement());
    path_.clear();
    pathEnd_.clear();
}

void SvgSurface::SetInk(Ink ink, int curve) {
    EndPath();
    ink_ = ink;
    curve_ = curve;
}

void SvgSurface::Clip(double x1, double y1, double x2, double y2) {
    EndPath();
    double a = Px(x1), b = Px(x2), c = Py(y1), d = Py(y2);
    ++clips_;
    elements_.push_back("<clipPath id=\"clip" + std::to_string(clips_) + "\"><rect x=\"" +
                        Num(std::min(a, b)) + "\" y=\"" + Num(std::min(c, d)) + "\" width=\"" +
                        Num(std::fabs(b - a)) + "\" height=\"" + Num(std::fabs(d - c)) +
                        "\"/></clipPath>");
    clipped_ = true;
}

void SvgSurface::Unclip() {
    EndPath();
    clipped_ = false;
}

void SvgSurface::SetScale(double left, double top, double right, double bottom) {
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

void SvgSurface::SetLineStyle(LineDash dash) {
    if (dash != dash_) EndPath();
    dash_ = dash;
}

double SvgSurface::Px(double x) const {
    return right_ == left_ ? 0.0 : (x - left_) / (right_ - left_) * width_;
}

double SvgSurface::Py(double y) const {
    return bottom_ == top_ ? 0.0 : (y - top_) / (bottom_ - top_) * height_;
}

std::string SvgSurface::StrokeAttributes() const {
    const std::string colour = ink_ == Ink::kGrid ? Colour(kGridRgb) : std::string("black");
    std::string a = " fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1\"";
    if (dash_ == LineDash::kDashed) a += " stroke-dasharray=\"4,3\"";
    return a;
}

void SvgSurface::Pixel(double x, double y) {
    if (ink_ == Ink::kCurve) {
        // A dot: a pixel-long stroke; a polyline that starts here continues from it.
        pathEnd_ = Num(Px(x)) + " " + Num(Py(y));
        path_ += (path_.empty() ? "M" : " M") + pathEnd_ + "h0.01";
        return;
    }
    Add("<rect x=\"" + Num(std::floor(Px(x))) + "\" y=\"" + Num(std::floor(Py(y))) +
                        "\" width=\"1\" height=\"1\" fill=\"black\"/>");
}

void SvgSurface::Line(double x1, double y1, double x2, double y2) {
    if (ink_ == Ink::kCurve) {
        const std::string from = Num(Px(x1)) + " " + Num(Py(y1));
        const std::string to = Num(Px(x2)) + " " + Num(Py(y2));
        if (from != pathEnd_) path_ += (path_.empty() ? "M" : " M") + from;
        path_ += "L" + to;
        pathEnd_ = to;
        return;
    }
    Add("<line x1=\"" + Num(Px(x1)) + "\" y1=\"" + Num(Py(y1)) + "\" x2=\"" +
                        Num(Px(x2)) + "\" y2=\"" + Num(Py(y2)) + "\"" + StrokeAttributes() + "/>");
}

void SvgSurface::Rectangle(double x1, double y1, double x2, double y2) {
    double a = Px(x1), b = Px(x2), c = Py(y1), d = Py(y2);
    if (ink_ == Ink::kCurve) {
        path_ += (path_.empty() ? "M" : " M") + Num(std::min(a, b)) + " " + Num(std::min(c, d)) +
                 "h" + Num(std::fabs(b - a)) + "v" + Num(std::fabs(d - c)) + "h" +
                 Num(-std::fabs(b - a)) + "z";
        pathEnd_.clear();
        return;
    }
    Add("<rect x=\"" + Num(std::min(a, b)) + "\" y=\"" + Num(std::min(c, d)) +
                        "\" width=\"" + Num(std::fabs(b - a)) + "\" height=\"" +
                        Num(std::fabs(d - c)) + "\"" + StrokeAttributes() + "/>");
}

void SvgSurface::MoveTo(double x, double y) {
    textX_ = x;
    textY_ = y;
}

void SvgSurface::Text(const std::string& text) {
    // The position is the text's top-left corner; SVG places the baseline.
    Add("<text x=\"" + Num(Px(textX_)) + "\" y=\"" +
                        Num(Py(textY_) + kFontSize * 0.85) + "\" xml:space=\"preserve\">" +
                        Escape(text) + "</text>");
}

void SvgSurface::Box(double x1, double y1, double x2, double y2) {
    EndPath();
    const double a = Px(x1), b = Px(x2), c = Py(y1), d = Py(y2);
    Add("<rect x=\"" + Num(std::min(a, b)) + "\" y=\"" + Num(std::min(c, d)) + "\" width=\"" +
        Num(std::fabs(b - a)) + "\" height=\"" + Num(std::fabs(d - c)) +
        "\" fill=\"white\" stroke=\"#a0a0a0\" stroke-width=\"1\"/>");
}

double SvgSurface::TextWidth(const std::string& text) const {
    double chars = 0.0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) chars += 1.0;
    return 0.62 * kFontSize * chars;
}

double SvgSurface::TextHeight() const {
    return 1.3 * kFontSize;
}

void SvgSurface::Legend(const std::vector<LegendEntry>& entries) {
    legend_.clear();
    if (entries.empty()) return;
    // As the window draws it: a sample line and the text per entry, in a framed box at the
    // top right; the text's width is estimated at 0.6 em a character.
    std::size_t longest = 0;
    for (const LegendEntry& e : entries) longest = std::max(longest, e.text.size());
    const double lineHeight = kFontSize * 1.3, pad = 6, sample = 24;
    const double width = 0.6 * kFontSize * static_cast<double>(longest) + sample + 3 * pad;
    const double height = lineHeight * static_cast<double>(entries.size()) + 2 * pad;
    const double left = width_ - width - 8, top = 8;
    legend_.push_back("<rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" +
                      Num(width) + "\" height=\"" + Num(height) +
                      "\" fill=\"white\" fill-opacity=\"0.9\" stroke=\"#a0a0a0\"/>");
    double y = top + pad;
    for (const LegendEntry& e : entries) {
        const double mid = y + lineHeight / 2;
        legend_.push_back("<line x1=\"" + Num(left + pad) + "\" y1=\"" + Num(mid) + "\" x2=\"" +
                          Num(left + pad + sample) + "\" y2=\"" + Num(mid) + "\" stroke=\"" +
                          Colour(CurveRgb(e.curve)) + "\" stroke-width=\"2\"/>");
        legend_.push_back("<text x=\"" + Num(left + 2 * pad + sample) + "\" y=\"" +
                          Num(mid + 0.35 * kFontSize) + "\" xml:space=\"preserve\">" +
                          Escape(e.text) + "</text>");
        y += lineHeight;
    }
}

std::string SvgSurface::Svg() const {
    std::string w = std::to_string(width_), h = std::to_string(height_);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"sans-serif\" font-size=\"" +
           std::to_string(kFontSize) + "\">\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"white\"/>\n";
    for (const std::string& e : elements_) {
        out += e;
        out += '\n';
    }
    if (!path_.empty()) out += PathElement() + '\n';  // the curve still open
    for (const std::string& e : legend_) {
        out += e;
        out += '\n';
    }
    out += "</svg>\n";
    return out;
}

}  // namespace quelm
