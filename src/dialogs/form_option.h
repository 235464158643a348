// The Option dialog (formOption, caption "Option") as a form model: the plot's display
// settings and the module state they are copied into.
//
// The controls keep their names and hold their state; ApplyOptions copies them into the
// display settings, and Settings() hands the renderer what it draws with as a value. Edits go
// through the controls' setters, which run the same handlers as the user's clicks.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "display/drawing_surface.h"
#include "display/plot_curves.h"
#include "display/plot_settings.h"
#include "model/curve_store.h"
#include "model/form_controls.h"
#include "model/platform.h"
#include "model/plot_limits.h"
#include "model/tables.h"

namespace quelm {

class FormOption : public FormModel {
  public:
    static constexpr int kStyledCurves = 5;  // curves with a line-style control

    FormOption();

    // Controls.
    CheckBox CheckGrid;
    CheckBox overlap;
    CheckBox CheckXdir;
    CheckBox Xauto;
    CheckBox Yauto;
    TextBox XminText, XmaxText, YminText, YmaxText;
    Label Label2, Label3, Label4, Label5;
    Frame axis;
    ComboBox ComboY;
    // The plot's layout: log axes, the current's unit, the legend, and the earlier layout.
    CheckBox CheckXlog, CheckYlog, CheckLegend, CheckLayout;
    ComboBox ComboUnit;
    // The sign convention the currents are drawn and exported in (SignConvention's numbers);
    // choosing one sets the X direction to the convention's, which the user may still change.
    ComboBox ComboSign;
    ControlArray<Frame, 0, kStyledCurves - 1> Frame1;     // "Curve 1" .. "Curve 5"
    ControlArray<Frame, 0, kStyledCurves - 1> Linestyle;  // "Line style" inside each
    ControlArray<OptionButton, 0, kStyledCurves - 1> linestyle1, linestyle2, linestyle3;
    CommandButton cmdOK;

    // The option group in the frame Linestyle(c): 1 "...........", 2 "oooooo", 3 "______".
    OptionGroup<3>& LinestyleGroup(int c) { return lineStyles_[Curve(c)]; }
    const OptionGroup<3>& LinestyleGroup(int c) const { return lineStyles_[Curve(c)]; }
    // Selects the line style of curve (1..5).
    void SelectLineStyle(int curve, int style) { LinestyleGroup(curve - 1).Select(style); }

    // The display settings the dialog is applied to.
    bool Grid = false;
    bool Overlap = false;
    PlotLimits Limits;
    Table1<CurveStyle, 6> LineStyle{};  // per curve; entry 6 stays kNone (not drawn)

    // The electrode's area in cm2 for a current density; the program sets it before a drawing.
    double Area = 0.0;

    // Redraw behind "OK": the output-quantity conversion, then the plot. Set by the program.
    std::function<void()> ShowCurves;

    // Event handlers.
    void Form_Load();
    void Xauto_Click();
    void Yauto_Click();
    void ComboSign_Change();
    // The convention chosen in ComboSign.
    SignConvention Sign() const;
    void cmdOK_Click();
    // Applies the controls to the display settings. When a limit field of a hand-scaled axis
    // is not a number as a whole, nothing is applied and the result is the message naming the
    // field and what was typed; empty when everything applied.
    std::string ApplyOptions();
    // "the mininum X value X min": a limit field named by its label, as messages name it.
    static std::string LimitFieldName(const Label& label);
    // What the plot is drawn with: the applied settings and the axis boxes and y quantity as
    // they stand.
    PlotSettings Settings() const;
    // The reference electrode of the last imported file that records one (the x title then
    // names it); not a control and not kept in sessions.
    std::string PotentialReference;

  private:
    static std::size_t Curve(int c) {
        if (c < 0 || c >= kStyledCurves) throw RunError(failure::kSubscript);
        return static_cast<std::size_t>(c);
    }
    std::array<OptionGroup<3>, kStyledCurves> lineStyles_{};
};

// Redraws the plot with the dialog's settings (PlotCurves of display/plot_curves.h): applies the
// options first and writes the plot limits of the automatic axes back into options.Limits. A
// typed limit beyond the range of numbers shows the options' message and draws nothing.
PlotFrame PlotCurves(const CurveStore& store, FormOption& options, DrawingSurface& surface,
                     MessageBox& messages, const DataRange* zoom = nullptr);

}  // namespace quelm
