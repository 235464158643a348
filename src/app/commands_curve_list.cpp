#include "app/commands_curve_list.h"

#include "app/program_state.h"
#include "display/text_output.h"

namespace quelm {
namespace {

// The curve number a command was given must name a curve on the plot.
bool Exists(ProgramState& s, int curve) {
    if (curve >= 1 && curve <= s.store->CurveCount) return true;
    s.platform.messages->Show("Error: there is no curve " + std::to_string(curve) + ".");
    return false;
}

void Redraw(ProgramState& s) {
    s.Host().PlotCurves(s);
    s.formCurveList.Reload();
}

}  // namespace

bool DeleteCurve(ProgramState& s, int curve) {
    if (!Exists(s, curve)) return false;
    if (s.store->CurveCount == 1) {
        s.platform.messages->Show(
            "Curve 1 is the only curve and is kept: a new simulation or import replaces it.");
        return false;
    }
    RemoveCurve(*s.store, curve);
    Redraw(s);
    return true;
}

bool RenameCurve(ProgramState& s, int curve, const std::string& name) {
    if (!Exists(s, curve)) return false;
    std::string label = name;
    for (char& c : label)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    const std::size_t from = label.find_first_not_of(' ');
    label = from == std::string::npos ? std::string{}
                                      : label.substr(from, label.find_last_not_of(' ') - from + 1);
    s.store->Info(curve).Label = label;
    Redraw(s);
    return true;
}

bool MakeCurrentCurve(ProgramState& s, int curve) {
    if (!Exists(s, curve)) return false;
    s.store->CurrentCurve = curve;
    s.resultText.ShowResults();
    s.resultText.PrintResults({PrintItem::Text("Curve Number is "), PrintItem::Number(curve)});
    s.formCurveList.Reload();
    return true;
}

bool SetCurveVisible(ProgramState& s, int curve, bool visible) {
    if (!Exists(s, curve)) return false;
    s.store->Info(curve).Hidden = !visible;
    Redraw(s);
    return true;
}

void RegisterCurveListCommands(ProgramState& state) {
    ProgramState* s = &state;
    FormCurveList& form = s->formCurveList;
    form.store = s->store.get();
    form.commands.remove = [s](int c) {
        bool done = false;
        s->CurveChange("Delete curve " + std::to_string(c), [&] { done = DeleteCurve(*s, c); });
        return done;
    };
    form.commands.rename = [s](int c, const std::string& name) {
        bool done = false;
        s->CurveChange("Rename curve " + std::to_string(c),
                       [&] { done = RenameCurve(*s, c, name); });
        return done;
    };
    form.commands.makeCurrent = [s](int c) { return MakeCurrentCurve(*s, c); };
    form.commands.setVisible = [s](int c, bool v) { return SetCurveVisible(*s, c, v); };
    s->RegisterCommand("mnuCurveList", [s] { s->formCurveList.Show(); });
}

}  // namespace quelm
