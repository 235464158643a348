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
        // The currents in the sign the plot shows them in (a resistance has no convention).
        const bool iupac = s->formOption.Settings().YSign() < 0.0;
        ExportCurve(*s->store, *s->platform.files, *s->platform.messages,
                    iupac ? SignConvention::kIupac : SignConvention::kReductionPositive);
    });
    s->RegisterCommand("mnuExportPlot", [s] {
        const std::string path = s->platform.files->SaveFileName(kPlotFilter);
        if (path.empty()) return;
        if (!s->Host().AskPictureSize(*s)) return;
        if (std::string fault = s->pictureSize.Check(); !fault.empty()) {
            s->platform.messages->Show(fault);
            return;
        }
        const PictureSize size = s->pictureSize.Size(s->plotView.Width(), s->plotView.Height());
        // A plot without data has shown its message and writes no file.
        std::string reason;
        const PlotExport done = ExportPlot(*s, path, size, &reason);
        if (done == PlotExport::kWriteFailed)
            s->platform.messages->Show(WriteErrorMessage("Export Plot", path, reason));
        if (done == PlotExport::kWritten)
            s->Host().ShowStatus(*s, "Plot exported: " + path + " (" + std::to_string(size.width) +
                                         " x " + std::to_string(size.height) + " at " +
                                         std::to_string(size.dpi) + " dpi)");
    });
    s->RegisterCommand("mnuCopyto", [s] {
        s->platform.plotOutput->CopyPlot();
        s->Host().ShowStatus(*s, "Plot copied to the clipboard");
    });
    s->RegisterCommand("mnuPrint", [s] {
        std::string printer;
        switch (s->platform.plotOutput->PrintPlot(&printer)) {
            case PrintResult::kPrinted:
                s->Host().ShowStatus(*s, "Plot printed on " + printer);
                break;
            case PrintResult::kCancelled:
                s->Host().ShowStatus(*s, "Print cancelled");
                break;
            case PrintResult::kNoPrinter:
                s->platform.messages->Show(kNoPrinterMessage);
                s->Host().ShowStatus(*s, "Nothing printed: no printer is set up");
                break;
            case PrintResult::kFailed:
                s->platform.messages->Show("Print Error: the printer could not print the plot.");
                s->Host().ShowStatus(*s, "Nothing printed");
                break;
        }
    });
    s->RegisterCommand("mnuExit", [s] { s->Host().ExitProgram(*s); });
}

}  // namespace quelm
