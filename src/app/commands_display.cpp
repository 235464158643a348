#include "app/commands.h"
#include "app/commands_analysis.h"
#include "app/commands_curve_list.h"
#include "app/commands_fit.h"
#include "app/program_state.h"

namespace quelm {

namespace {
constexpr int kMajorVersion = 4;
constexpr int kMinorVersion = 0;
}  // namespace

void RegisterMenuCommands(ProgramState& state) {
    RegisterDisplayCommands(state);
    RegisterCurveCommands(state);
    RegisterFileCommands(state);
    RegisterImportCommands(state);
    RegisterAnalysisCommands(state);
    RegisterFitCommands(state);
    RegisterCurveListCommands(state);
}

std::vector<std::string> AboutLines() {
    const std::string stars(56, '*');
    return {stars, "Quelm " + std::to_string(kMajorVersion) + "." + std::to_string(kMinorVersion),
            "Simulation of voltammograms and separation of overlapped peaks.",
            "Please read document QuelmDoc.htm for help.", stars};
}

void RegisterDisplayCommands(ProgramState& state) {
    ProgramState* s = &state;
    s->RegisterCommand("mnuOption", [s] { s->formOption.Show(); });
    s->RegisterCommand("mnuPlot", [s] {
        s->plotView.Reset();  // the plot's own limits again after a zoom or pan
        s->Host().PlotCurves(*s);
    });
    s->RegisterCommand("mnuCurveTable", [s] { s->Host().ShowCurveTable(*s); });
    s->RegisterCommand("mnuNextCurve", [s] {
        CurveStore& store = *s->store;
        store.CurrentCurve = store.CurrentCurve < store.CurveCount ? store.CurrentCurve + 1 : 1;
        s->resultText.ShowResults();
        s->resultText.PrintResults(
            {PrintItem::Text("Curve Number is "), PrintItem::Number(store.CurrentCurve)});
    });
    s->RegisterCommand("mnuTime", [s] {
        s->resultText.ShowResults();
        // Before any timed command the time is empty: nothing stands between "time = " and "s".
        PrintItem time = s->params.ElapsedTime ? PrintItem::Number(*s->params.ElapsedTime)
                                               : PrintItem::Empty(';');
        s->resultText.PrintResults({PrintItem::Text("time = "), time, PrintItem::Text("s")});
        // The digital engines' work behind the time.
        if (const auto& c = s->lastRunCounters)
            s->resultText.PrintResults(
                {PrintItem::Text("steps = " + std::to_string(c->steps) +
                                 ", factorisations = " + std::to_string(c->factorisations) +
                                 ", Newton iterations = " + std::to_string(c->newtonIterations) +
                                 ", rejected steps = " + std::to_string(c->rejectedSteps))});
    });
    s->RegisterCommand("mnuClear", [s] { s->resultText.ClearResults(); });
    s->RegisterCommand("mnuContents", [s] { s->Host().ShowManual(*s); });
    s->RegisterCommand("mnuAbout", [s] {
        s->aboutText.ShowResults();
        s->aboutText.ClearResults();
        for (const std::string& line : AboutLines())
            s->aboutText.PrintResults({PrintItem::Text(line)});
    });
}

}  // namespace quelm
