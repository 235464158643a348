#include "display/plot_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quelm {
namespace {

// A span narrower than this share of its largest end would leave too few digits to tell
// the ticks apart.
constexpr double kNarrowest = 1e-12;

bool Spans(double lo, double hi, double own) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo)) return false;
    const double span = hi - lo;
    own = std::fabs(own);
    if (span * PlotView::kFarthest < own || span > own * PlotView::kFarthest) return false;
    return span > kNarrowest * std::max(std::fabs(lo), std::fabs(hi)) && span > 0.0;
}

std::string Fixed(double v, int decimals) {
    if (v == 0.0) v = 0.0;  // no "-0"
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return res.ec == std::errc{} ? std::string(buf, res.ptr) : std::string("?");
}

std::string Scientific(double v) {
    if (v == 0.0) v = 0.0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 3);
    return res.ec == std::errc{} ? std::string(buf, res.ptr) : std::string("?");
}

}  // namespace

void PlotView::SetSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void PlotView::SetMapping(double left, double top, double right, double bottom,
                          const DataRange& shown, const DataRange& own) {
    mapped_ = left != right && top != bottom && std::isfinite(right - left) &&
              std::isfinite(bottom - top);
    if (!mapped_) return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    shown_ = shown;
    own_ = own;
}

PlotPoint PlotView::ToData(PlotPoint p) const {
    return {left_ + p.x / width_ * (right_ - left_), top_ + p.y / height_ * (bottom_ - top_)};
}

PlotPoint PlotView::ToPixels(PlotPoint d) const {
    return {(d.x - left_) / (right_ - left_) * width_, (d.y - top_) / (bottom_ - top_) * height_};
}

bool PlotView::Accept(const DataRange& range) {
    if (!Spans(range.xmin, range.xmax, own_.xmax - own_.xmin) ||
        !Spans(range.ymin, range.ymax, own_.ymax - own_.ymin))
        return false;
    zoom_ = range;
    return true;
}

bool PlotView::ZoomToRectangle(PlotPoint from, PlotPoint to) {
    if (!mapped_) return false;
    if (std::fabs(to.x - from.x) < kMinDrag || std::fabs(to.y - from.y) < kMinDrag) return false;
    const PlotPoint a = ToData(from), b = ToData(to);
    return Accept({std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
}

bool PlotView::ZoomAbout(PlotPoint at, double notches) {
    if (!mapped_ || notches == 0.0 || !std::isfinite(notches)) return false;
    const DataRange old = zoom_.value_or(shown_);
    const PlotPoint c = ToData(at);
    const double f = std::pow(kWheelFactor, notches);
    // The cursor's data point stays where it is: every edge moves towards (or away from) it
    // by the same factor.
    return Accept({c.x + (old.xmin - c.x) * f, c.x + (old.xmax - c.x) * f,
                   c.y + (old.ymin - c.y) * f, c.y + (old.ymax - c.y) * f});
}

bool PlotView::Pan(double dx, double dy) {
    if (!mapped_ || (dx == 0.0 && dy == 0.0)) return false;
    const DataRange old = zoom_.value_or(shown_);
    // The data moves with the pointer: the range moves the other way.
    const double ex = dx / width_ * (right_ - left_);
    const double ey = dy / height_ * (bottom_ - top_);
    return Accept({old.xmin - ex, old.xmax - ex, old.ymin - ey, old.ymax - ey});
}

bool PlotView::SetAxes(const Axes& axes) {
    const bool dropped = zoom_ && (axes.xLog != axes_.xLog || axes.yLog != axes_.yLog ||
                                   axes.yDivisor != axes_.yDivisor);
    if (dropped) zoom_.reset();
    axes_ = axes;
    return dropped;
}

PlotPoint PlotView::ValueAt(PlotPoint pixels) const {
    PlotPoint p = ToData(pixels);
    if (axes_.xLog) p.x = std::pow(10.0, p.x);
    if (axes_.yLog) p.y = std::pow(10.0, p.y);
    p.y *= axes_.yDivisor;
    return p;
}

std::string PlotView::Readout(PlotPoint pixels, const std::string& quantity) const {
    const PlotPoint data = ToData(pixels);
    const double voltsPerPixel = std::fabs(ToData({pixels.x + 1.0, 0.0}).x - data.x);
    if (!axes_.measured) return ReadoutText(data, voltsPerPixel, quantity);
    const PlotPoint v = ValueAt(pixels);
    int decimals = 3;
    if (axes_.xLog) {
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(
                                  std::fabs(v.x * (std::pow(10.0, voltsPerPixel) - 1.0))))),
                              0, 9);
    } else if (std::isfinite(voltsPerPixel) && voltsPerPixel > 0.0) {
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(voltsPerPixel))), 0, 9);
    }
    const double shown = v.y / axes_.yDivisor / axes_.yFactor;
    char number[64];
    std::snprintf(number, sizeof number, "%.4g", shown == 0.0 ? 0.0 : shown);
    std::string text = "E = " + Fixed(v.x, decimals) + " V   " + axes_.ySymbol + " = " + number;
    if (!axes_.yUnit.empty()) text += " " + axes_.yUnit;
    return text;
}

std::string ReadoutText(PlotPoint data, double volts_per_pixel, const std::string& quantity) {
    int decimals = 3;
    if (std::isfinite(volts_per_pixel) && volts_per_pixel > 0.0)
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(volts_per_pixel))), 0, 9);
    std::string symbol = "y", unit;
    if (quantity == "current I") symbol = "I", unit = " A";
    if (quantity == "resistance R") symbol = "R", unit = " Ohm";
    if (quantity == "conductance Cond") symbol = "Cond", unit = " 1/Ohm";
    if (quantity == "surface concentration C") symbol = "C", unit = " M";
    if (quantity == "coverage Γ") symbol = "Γ", unit = " mol/cm²";
    return "E = " + Fixed(data.x, decimals) + " V   " + symbol + " = " + Scientific(data.y) + unit;
}

}  // namespace quelm
