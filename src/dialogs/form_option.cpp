#include "dialogs/form_option.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "dialogs/field_check.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {

FormOption::FormOption() : FormModel("Option") {
    for (Control* c : std::initializer_list<Control*>{
             &CheckGrid,   &overlap,   &CheckXdir, &Xauto,     &Yauto,     &XminText,
             &XmaxText,    &YminText,  &YmaxText,  &Label2,    &Label3,    &Label4,
             &Label5,      &axis,      &ComboY,    &CheckXlog, &CheckYlog, &CheckLegend,
             &CheckLayout, &ComboUnit, &ComboSign, &cmdOK})
        c->Attach(this);
    for (auto* array : {&Frame1, &Linestyle}) array->Attach(this);
    for (auto* array : {&linestyle1, &linestyle2, &linestyle3}) array->Attach(this);

    auto check = [](CheckBox& box, const char* caption, const char* tip, bool ticked) {
        box.SetCaption(caption);
        box.SetToolTip(tip);
        box.SetValue(ticked);
    };
    check(CheckGrid, "Grid", "", false);
    check(overlap, "Overlap", "overlap plot", false);
    check(CheckXdir, "X direction: + -> -", "X axis Direction from positive to negative", true);
    check(Xauto, "X auto", "auto scale of X axis ", true);
    check(Yauto, "Y auto", "auto scale of Y axis ", true);
    XminText.SetText("-0.3");
    XmaxText.SetText("0.3");
    YminText.SetText("-1e-3");
    YmaxText.SetText("1e-3");
    auto label = [](Label& l, const char* caption, const char* tip) {
        l.SetCaption(caption);
        l.SetToolTip(tip);
    };
    // The tool tips name the fields in messages; "mininum"/"maxinum" stay: docs/naming.md.
    label(Label2, "X min", "mininum X value");
    label(Label3, "X max", "maxinum X value");
    label(Label4, "Y min", "mininum Y value");
    label(Label5, "Y max", "maxinum Y value");
    axis.SetCaption("Axis");
    ComboY.SetItems(
        {"current I", "resistance R", "conductance Cond", "surface concentration C", "coverage Γ"});
    check(CheckXlog, "log X", "logarithmic X axis (positive values only)", false);
    check(CheckYlog, "log Y", "logarithmic Y axis of the magnitude |Y|", false);
    check(CheckLegend, "Legend", "the legend with each curve's number and origin", true);
    check(CheckLayout, "earlier layout",
          "the plot as the earlier versions drew it: x ticks every 0.1 V, y in decades, no legend",
          false);
    // The current's unit; the density divides by the electrode's area (Instrument dialog).
    ComboUnit.SetItems({"auto", "A", "mA", "µA", "nA", "current density"});
    ComboUnit.SetToolTip("unit of the current axis");
    ComboUnit.SetListIndex(0);
    ComboSign.SetItems({"Quelm: reduction current +", "IUPAC: anodic current +"});
    ComboSign.SetToolTip(
        "sign of the plotted and exported currents: Quelm's own (reduction positive, E falling to "
        "the right) or IUPAC's (oxidation positive, E rising to the right)");
    ComboSign.SetListIndex(0);
    ComboSign.OnChange([this] { ComboSign_Change(); });
    for (int c = 0; c < kStyledCurves; ++c) {
        Frame1(c).SetCaption("Curve " + std::to_string(c + 1));
        Linestyle(c).SetCaption("Line style");
        linestyle1(c).SetCaption("...........");
        linestyle2(c).SetCaption("oooooo");
        linestyle3(c).SetCaption("______");
        lineStyles_[Curve(c)].Bind({&linestyle1(c), &linestyle2(c), &linestyle3(c)});
        // Curve 1 starts with squares, curve 2 with a line, the others with dots.
        lineStyles_[Curve(c)].Select(c == 0 ? 2 : c == 1 ? 3 : 1);
    }
    cmdOK.SetCaption("OK");
    Xauto.OnClick([this] { Xauto_Click(); });
    Yauto.OnClick([this] { Yauto_Click(); });
    // The limit fields show only while their axis is scaled by hand.
    Xauto_Click();
    Yauto_Click();
    Form_Load();
}

void FormOption::Form_Load() {
    ComboY.SetListIndex(0);
}

void FormOption::Xauto_Click() {
    const bool shown = !Xauto.Value();
    for (Control* c : std::initializer_list<Control*>{&Label2, &XminText, &Label3, &XmaxText})
        c->SetVisible(shown);
}

void FormOption::ComboSign_Change() {
    CheckXdir.SetValue(Sign() == SignConvention::kReductionPositive);
}

SignConvention FormOption::Sign() const {
    return ComboSign.ListIndex() == 1 ? SignConvention::kIupac : SignConvention::kReductionPositive;
}

void FormOption::Yauto_Click() {
    const bool shown = !Yauto.Value();
    for (Control* c : std::initializer_list<Control*>{&Label4, &YminText, &Label5, &YmaxText})
        c->SetVisible(shown);
}

std::string FormOption::ApplyOptions() {
    // The limit fields of a hand-scaled axis are read whole, like every number field: "0,2" or
    // "0.2V" is refused with the field's name rather than drawn as 0 or 0.2, and a refusal
    // applies nothing, so the plot keeps the settings it had.
    struct Limit {
        const TextBox& box;
        const Label& label;
        double& value;
    };
    std::vector<Limit> limits;
    if (!Xauto.Value()) {
        limits.push_back({XminText, Label2, Limits.Xmin});
        limits.push_back({XmaxText, Label3, Limits.Xmax});
    }
    if (!Yauto.Value()) {
        limits.push_back({YminText, Label4, Limits.Ymin});
        limits.push_back({YmaxText, Label5, Limits.Ymax});
    }
    for (const Limit& limit : limits) {
        std::string message = NumberFieldMessage(LimitFieldName(limit.label), limit.box.Text());
        if (!message.empty()) return message;
    }
    for (const Limit& limit : limits) limit.value = ReadNumberStrict(limit.box.Text());
    Grid = CheckGrid.Value();
    Overlap = overlap.Value();
    for (int c = 1; c <= kStyledCurves; ++c) {
        const int selected = LinestyleGroup(c - 1).Selected();
        LineStyle[c] = selected == 1   ? CurveStyle::kDots
                       : selected == 2 ? CurveStyle::kSquares
                                       : CurveStyle::kLine;
    }
    NotifyChanged();
    return {};
}

std::string FormOption::LimitFieldName(const Label& label) {
    return "the " + label.ToolTip() + " " + label.Caption();
}

PlotSettings FormOption::Settings() const {
    PlotSettings settings;
    settings.Grid = Grid;
    settings.XAuto = Xauto.Value();
    settings.YAuto = Yauto.Value();
    settings.XReversed = CheckXdir.Value();
    settings.Limits = Limits;
    settings.YQuantity = ComboY.Text();
    settings.LineStyle = LineStyle;
    settings.EarlierLayout = CheckLayout.Value();
    settings.XLog = CheckXlog.Value();
    settings.YLog = CheckYlog.Value();
    settings.Legend = CheckLegend.Value();
    const int unit = ComboUnit.ListIndex();
    settings.YUnit = unit >= 0 && unit <= 5 ? static_cast<CurrentUnit>(unit) : CurrentUnit::kAuto;
    settings.Area = Area;
    settings.PotentialReference = PotentialReference;
    settings.Sign = Sign();
    return settings;
}

PlotFrame PlotCurves(const CurveStore& store, FormOption& options, DrawingSurface& surface,
                     MessageBox& messages, const DataRange* zoom) {
    if (std::string fault = options.ApplyOptions(); !fault.empty()) {
        messages.Show(fault);
        return {};  // nothing drawn: the plot is not ranged
    }
    PlotFrame frame = PlotCurves(store, options.Settings(), surface, messages, zoom);
    options.Limits = frame.Limits;
    return frame;
}

void FormOption::cmdOK_Click() {
    // The dialog stays open on a limit that is not a number; the redraw names it.
    if (ApplyOptions().empty()) Hide();
    if (ShowCurves) ShowCurves();
}

}  // namespace quelm
