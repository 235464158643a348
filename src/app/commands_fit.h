// The fit and separation commands of the Run menu over the program state.
#pragma once

#include <optional>
#include <vector>

#include "files/report.h"
#include "fit/fit_commands.h"

namespace quelm {

class ProgramState;

// What a fit command needs, taken from the program state: its records, the Chemicals
// dialog's fit slots and step rule, the plot options and the platform. threads 0 uses every
// core; progress (null: the platform's) is told of each iteration and may stop the fit.
FitEnvironment FitEnvironmentOf(ProgramState& state, int threads = 0, Progress* progress = nullptr);

// What the fit reads of the Chemicals dialog: its fit slots (tick, bounds, caption) and the
// switches of the initial state.
FitSlots FitSlotsOf(const ProgramState& state);
InitialStateRule InitialStateRuleOf(const ProgramState& state);
// What the report says of the experiment and of the data's provenance, for the fit of the
// store's columns `columns`.
FitContext ContextOf(const ProgramState& state, const std::vector<int>& columns);

// "Appl&y Fitted Values": the fitted values of the last completed Auto Fit into the entry
// fields they came from (the Chemicals dialog, Ru and Cd of the Instrument dialog), so the
// next fit or simulation starts there. Without a completed fit a message says so; false.
bool ApplyFittedValues(ProgramState& state, const FitRun& run);

// The uncertainties of a completed fit of the projected rule for the parameter report;
// nothing for no fit, a failed one or one without uncertainties.
std::optional<ReportFit> ReportFitOf(const FitRun* run);

// "&Global Fit": one parameter set, the ticked fit slots, fitted to every measured (imported)
// curve of the store at once, each simulated with its own experiment (its technique, programme
// and scan rate, as far as its file told them; the rest from the dialogs, and a curve without
// a scan rate is said so in the report). Every curve must match its programme point for point.
// The report is Auto Fit's, with the uncertainties. Afterwards the measured curves are curves
// 1..k in their order and each one's fitted curve follows them (k + 1 .. 2k, as far as the
// store's six columns go; a line says which are not kept); every curve's residual is kept for
// the plot. False when nothing ran (no measured curve, a rejected dialog, a mismatch).
bool GlobalFitOfMeasuredCurves(ProgramState& state, FitRun& run, int threads = 0,
                               Progress* progress = nullptr);
// The same after the measured curves were found (their columns) and the dialogs confirmed, on
// the records and services of `env`.
bool GlobalFitOfColumns(FitEnvironment& env, FitRun& run, const std::vector<int>& columns);

// Registers mnuManualFit, mnuAutoFit, mnuManualSeparate, mnuAutoSeparate, mnuGlobalFit and
// mnuApplyFit. The values of the last automatic or global fit live with the registered
// commands for the life of the state.
void RegisterFitCommands(ProgramState& state);

}  // namespace quelm
