#include "app/commands_analysis.h"

#include <memory>
#include <optional>

#include "analysis/half_wave.h"
#include "analysis/peaks.h"
#include "analysis/theoretical_peaks.h"
#include "app/program_state.h"
#include "model/run_error.h"

namespace quelm {

void RegisterAnalysisCommands(ProgramState& state) {
    ProgramState* s = &state;
    auto peaks = std::make_shared<PeakTables>();
    s->lastPeaks = peaks;

    s->RegisterCommand("mnuFindPeak", [s, peaks] {
        s->resultText.ShowResults();
        // Two points at each end of the plotted range stay out of the search.
        const CurveStore& store = *s->store;
        std::optional<PeakBaseline> baseline;
        try {
            baseline = s->formBaseline.Baseline();
        } catch (const RunError& e) {
            s->platform.messages->Show("Find Peak Error: " + e.Description() + ".");
            return;
        }
        FindPeaks(store.FirstPoint + 2, store.LastPoint - 2, store, s->params, s->Limits(), *peaks,
                  s->resultText, *s->platform.messages, baseline ? &*baseline : nullptr,
                  QuantityUnit(s->formOption.ComboY.Text()));
    });
    s->RegisterCommand("mnuPeakBaseline", [s] { s->formBaseline.Show(); });
    s->RegisterCommand("mnuFindHalfwaveE", [s] {
        s->resultText.ShowResults();
        FindHalfWave(*s->store, s->resultText, QuantityUnit(s->formOption.ComboY.Text()));
    });
    s->RegisterCommand("mnuTheoPeak", [s] {
        // The values come from the dialogs as they stand now.
        if (!s->TransferParameters()) return;
        TheoreticalPeaks(s->params, s->tables, s->resultText, *s->platform.messages);
    });
}

}  // namespace quelm
