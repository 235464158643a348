// What the plot renderer is told to draw: the display settings of the plot, as a plain value.
// The Option dialog (dialogs/form_option.h) is where the user edits them.
#pragma once

#include <string>

#include "model/plot_limits.h"
#include "model/tables.h"

namespace quelm {

// How a curve is drawn, by the numbers of the Option dialog's option buttons (1 "...........",
// 2 "oooooo", 3 "______"); kNone draws nothing (the sixth curve has no control).
enum class CurveStyle { kNone = 0, kDots = 1, kSquares = 2, kLine = 3 };

// The unit the y axis of a current is drawn in: chosen by the largest value shown, one of A,
// mA, µA and nA, or the current density over the electrode's area (PlotSettings::Area).
enum class CurrentUnit { kAuto = 0, kA = 1, kMilli = 2, kMicro = 3, kNano = 4, kDensity = 5 };

// The sign convention currents are shown and exported in. Quelm computes and keeps reduction
// (cathodic) current positive, drawn classically with the potential decreasing to the right;
// IUPAC counts oxidation (anodic) current positive with the potential increasing to the right
// (IUPAC, "Electrochemical nomenclature", Pure Appl. Chem. 37 (1974) 499; Compendium of
// Chemical Terminology, "anodic current"). The numbers of the Option dialog's list.
enum class SignConvention { kReductionPositive = 0, kIupac = 1 };

// The convention in words, as exports, reports and results files state it.
inline const char* SignConventionText(SignConvention sign) {
    return sign == SignConvention::kIupac ? "oxidation (anodic) current positive (IUPAC)"
                                          : "reduction (cathodic) current positive";
}

struct PlotSettings {
    bool Grid = false;
    bool XAuto = true;      // the x range from the curves; else Limits.Xmin..Xmax
    bool YAuto = true;      // the y range from the curves; else Limits.Ymin..Ymax
    bool XReversed = true;  // x runs from positive to negative
    PlotLimits Limits;      // the limits of a hand-scaled axis
    std::string YQuantity = "current I";  // the y quantity, as the Option dialog names it
    Table1<CurveStyle, 6> LineStyle{};    // per curve; entry 6 stays kNone (not drawn)
    // The layout of the earlier versions: x ticks every tenth of a volt from Xmin, y labels
    // in units of the decade, margins as shares of the ranges, no legend. Otherwise the
    // layout is measured in pixels (display/plot_layout.h).
    bool EarlierLayout = false;
    bool XLog = false;  // log10 axes (|y| for the y axis); not with the earlier layout
    bool YLog = false;
    CurrentUnit YUnit = CurrentUnit::kAuto;  // for the y quantity "current I"
    double Area = 0.0;   // cm2, the electrode's area for a current density; 0 when unknown
    bool Legend = true;  // the legend with each curve's number and origin
    // The reference electrode the potentials are measured against, where an imported file
    // records it; the x title then reads "E /V vs Ag/AgCl".
    std::string PotentialReference;
    // The sign the currents are drawn with; the curves keep Quelm's own.
    SignConvention Sign = SignConvention::kReductionPositive;
    // The factor a stored y value is drawn with: -1 for a current shown in IUPAC's sign, else 1
    // (the other quantities have no sign convention).
    double YSign() const {
        return Sign == SignConvention::kIupac && YQuantity == "current I" ? -1.0 : 1.0;
    }
};

}  // namespace quelm
