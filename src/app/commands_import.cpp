// Import Data: an instrument's file through the Import Data dialog into the curve store, with
// its programme written into the Instrument dialog.
#include <cmath>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/program_state.h"
#include "files/csv.h"
#include "files/measured_curve.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {

bool ImportMeasuredCurve(ProgramState& s, const DataTable& table, const CurveChoice& choice,
                         const std::string& path) {
    PreparedCurve m;
    try {
        m = PrepareMeasuredCurve(table, choice, kMaxPoints);
    } catch (const RunError& e) {
        s.platform.messages->Show(ImportDataErrorMessage(e.Description()));
        return false;
    }
    CurveStore& store = *s.store;
    const std::string drop =
        SlotDropQuestion(store, s.params.FitMode, s.formOption.overlap.Value(), "Import");
    if (!drop.empty() && !s.platform.messages->Ask(drop)) return false;  // No: nothing changes
    const CurveExperiment& x = m.experiment;
    const int np = static_cast<int>(m.x.size());

    // Curves kept beside the new one (Overlap) keep the potentials they were recorded on
    // when the shared axis changes under them.
    const std::vector<double> oldX = SharedPotentials(store);
    SelectCurveSlot(store, s.params.FitMode, s.formOption.overlap.Value());
    const int column = store.StoredCurveCount;
    for (int k = 1; k <= np; ++k) {
        store.X(k) = m.x[static_cast<std::size_t>(k - 1)];
        store.Y(k, column) = m.y[static_cast<std::size_t>(k - 1)];
    }
    store.NP = np;
    store.FirstPoint = 1;
    store.LastPoint = np;
    KeepOwnPotentials(store, column, oldX, 0.5 * x.Estep);
    store.PointsPerSweep = x.PointsPerSweep;
    store.ScanSign = x.Eend > x.Estart ? 1 : -1;
    store.Origin(column) = CurveOrigin::kImported;
    std::string name = FileNameOf(path);
    if (table.segments.size() > 1) name += ", " + table.segments[choice.segment].name;
    store.Info(column) = {name, x, {}, {}, false};

    // The experiment into the Instrument dialog, as the next transfer will read it.
    FormIns& ins = s.formIns;
    ins.Estart.SetNumber(x.Estart);
    ins.Eend.SetNumber(x.Eend);
    ins.Estep.SetNumber(x.Estep);
    ins.ComboScan.SetListIndex(x.ScanMode == 1.0 ? 1 : 0);
    const std::string keptRate = ins.V.Text();
    if (m.scanRateKnown) ins.V.SetNumber(x.ScanRate);

    ResultText& r = s.resultText;
    auto line = [&](const char* label, double value) {
        r.PrintResults({PrintItem::Text(label, ','), PrintItem::Number(value)});
    };
    r.PrintResults({PrintItem::Text("Imported " + name + " (" + table.format + ")")});
    line("Number of data point = ", np);
    line("E start = ", x.Estart);
    line("E end = ", x.Eend);
    line("E step = ", x.Estep);
    r.PrintResults({PrintItem::Text("Scan mode = ", ','),
                    PrintItem::Text(x.ScanMode == 1.0 ? "cycle" : "single")});
    if (m.scanRateKnown)
        line("v (V/s) = ", x.ScanRate);
    else
        r.PrintResults({PrintItem::Text("The file gives no scan rate: v = " + keptRate +
                                        " V/s is kept; set it in the Instrument dialog.")});
    r.PrintResults({PrintItem::Text(std::string("Set in the Instrument dialog: E start, E end, "
                                                "E step, scan mode") +
                                    (m.scanRateKnown ? ", v." : "."))});
    std::string told;
    for (const std::string& note : m.notes) {
        r.PrintResults({PrintItem::Text(note)});
        told += (told.empty() ? "" : "\n") + note;
    }
    if (m.cut || m.shrunk) s.platform.messages->Show(told);

    s.Host().PlotCurves(s);
    r.ShowResults();
    s.Host().EnableCurveMenus(s);
    return true;
}

void RegisterImportCommands(ProgramState& state) {
    ProgramState* s = &state;
    s->formImport.onImport = [s](const DataTable& t, const CurveChoice& c, const std::string& p) {
        return ImportMeasuredCurve(*s, t, c, p);
    };
    s->RegisterCommand("mnuImportData", [s] { s->formImport.Show(); });
}

}  // namespace quelm
