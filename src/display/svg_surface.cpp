#include "display/svg_surface.h"

#include <charconv>
#include <cmath>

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

}  // namespace

SvgSurface::SvgSurface(int width, int height)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {
    SetScale(0.0, 0.0, width_, height_);
}

void SvgSurface::Clear() {
    elements_.clear();
    dash_ = LineDash::kSolid;
}

void SvgSurface::SetScale(double left, double top, double right, double bottom) {
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

void SvgSurface::SetLineStyle(LineDash dash) {
    dash_ = dash;
}

double SvgSurface::Px(double x) const {
    return right_ == left_ ? 0.0 : (x - left_) / (right_ - left_) * width_;
}

double SvgSurface::Py(double y) const {
    return bottom_ == top_ ? 0.0 : (y - top_) / (bottom_ - top_) * height_;
}

std::string SvgSurface::StrokeAttributes() const {
    std::string a = " fill=\"none\" stroke=\"black\" stroke-width=\"1\"";
    if (dash_ == LineDash::kDashed) a += " stroke-dasharray=\"4,3\"";
    return a;
}

void SvgSurface::Pixel(double x, double y) {
    elements_.push_back("<rect x=\"" + Num(std::floor(Px(x))) + "\" y=\"" + Num(std::floor(Py(y))) +
                        "\" width=\"1\" height=\"1\" fill=\"black\"/>");
}

void SvgSurface::Line(double x1, double y1, double x2, double y2) {
    elements_.push_back("<line x1=\"" + Num(Px(x1)) + "\" y1=\"" + Num(Py(y1)) + "\" x2=\"" +
                        Num(Px(x2)) + "\" y2=\"" + Num(Py(y2)) + "\"" + StrokeAttributes() + "/>");
}

void SvgSurface::Rectangle(double x1, double y1, double x2, double y2) {
    double a = Px(x1), b = Px(x2), c = Py(y1), d = Py(y2);
    elements_.push_back("<rect x=\"" + Num(std::min(a, b)) + "\" y=\"" + Num(std::min(c, d)) +
                        "\" width=\"" + Num(std::fabs(b - a)) + "\" height=\"" +
                        Num(std::fabs(d - c)) + "\"" + StrokeAttributes() + "/>");
}

void SvgSurface::MoveTo(double x, double y) {
    textX_ = x;
    textY_ = y;
}

void SvgSurface::Text(const std::string& text) {
    // The position is the text's top-left corner; SVG places the baseline.
    elements_.push_back("<text x=\"" + Num(Px(textX_)) + "\" y=\"" +
                        Num(Py(textY_) + kFontSize * 0.85) + "\" xml:space=\"preserve\">" +
                        Escape(text) + "</text>");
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
    out += "</svg>\n";
    return out;
}

}  // namespace quelm
