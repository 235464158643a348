#include <string>

#include "app/commands.h"
#include "app/commands_fit.h"
#include "app/plot_svg.h"
#include "app/program_state.h"
#include "files/csv.h"
#include "files/report.h"
#include "files/safe_file.h"

namespace quelm {

void RegisterFileCommands(ProgramState& state) {
    ProgramState* s = &state;
    s->RegisterCommand("mnuImport", [s] {
        ImportContext context{*s->platform.files,
                              *s->platform.messages,
                              s->resultText,
                              s->params.FitMode,
                              s->formOption.overlap.Value(),
                              [s](const std::string& estart, const std::string& estep) {
                                  s->formIns.Estart.SetText(estart);
                                  s->formIns.Estep.SetText(estep);
                              }};
        if (!ImportCurve(*s->store, context)) return;
        s->Host().PlotCurves(*s);
        s->resultText.ShowResults();
        s->Host().EnableCurveMenus(*s);
    });
    s->RegisterCommand("mnuSave", [s] {
        const std::optional<ReportFit> fit = ReportFitOf(s->lastFit.get());
        SaveReport({s->params, s->tables, s->store->NP, s->dialogs.transferred,
                    fit ? &*fit : nullptr},
                   *s->platform.files, *s->platform.messages);
    });
    s->RegisterCommand("mnuExport", [s] {
        ExportCurve(*s->store, *s->platform.files, *s->platform.messages);
    });
    s->RegisterCommand("mnuExportPlot", [s] {
        const std::string path = s->platform.files->SaveFileName(kPlotFilter);
        if (path.empty()) return;
        // A plot without data has shown its message and writes no file.
        std::string reason;
        if (ExportPlot(*s, path, &reason) == PlotExport::kWriteFailed)
            s->platform.messages->Show(WriteErrorMessage("Export Plot", path, reason));
    });
    s->RegisterCommand("mnuCopyto", [s] { s->platform.plotOutput->CopyPlot(); });
    s->RegisterCommand("mnuPrint", [s] { s->platform.plotOutput->PrintPlot(); });
    s->RegisterCommand("mnuExit", [s] { s->Host().ExitProgram(*s); });
}

}  // namespace quelm
