// The fit commands of the Run menu: Auto Fit with its report, Manual Fit, and the two peak
// separations. Each takes what it needs from the program through FitEnvironment, so every
// command runs headless.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/text_output.h"
#include "files/report.h"
#include "fit/fit_statistics.h"
#include "fit/fit_vector.h"
#include "fit/marquardt.h"
#include "fit/multi_start.h"
#include "fit/simulation_objective.h"
#include "model/platform.h"

namespace quelm {

// What a fit report says besides its numbers: the experiment (technique, programme, scan rate,
// temperature, electrode, area, Ru, Cd, the scheme as typed) and the provenance (the data file
// and its SHA-256, the program's version, the engine and waveform, the date).
struct FitContext {
    std::vector<ReportEntry> experiment;
    std::vector<ReportEntry> provenance;
};

struct FitEnvironment {
    FitEnvironment(FitRecords r, ResultText& text, MessageBox& box, Clock& c, Cursor& pointer)
        : records(r), results(text), messages(box), clock(c), cursor(pointer) {}

    FitRecords records;
    ResultText& results;
    MessageBox& messages;
    Clock& clock;
    Cursor& cursor;

    // The Chemicals dialog's OK: all dialog contents into the records; false when the dialogs
    // rejected it (they report why), and the command is then abandoned.
    std::function<bool()> chemicalsOK;
    // The state of the fit slots now, and the caption of a slot's tick box.
    std::function<FitSlots()> readFitSlots;
    std::function<void(int code, const std::string& caption)> setFitCaption;
    // The plot options: untick the overlap box; the confirmed Overlap setting.
    std::function<void()> untickOverlap;
    std::function<bool()> overlap;
    std::function<void()> plotCurves;

    // Before a fit or a separation: what differs between the programme the simulation will
    // run and the measured curve 1 (nothing when they match); empty = not checked.
    std::function<std::optional<std::string>()> programmeMismatch;

    ProgramSimulation simulate;
    PrivateSimulation simulatePrivate;  // may be empty: then every simulation runs serially
    int threads = 0;                    // 0: all cores

    // The Chemicals dialog's "earlier step rule" box. Empty: the earlier rule, so callers that
    // do not read the dialog keep the earlier results.
    std::function<bool()> earlierStepRule;
    // Told of each iteration and asked whether to stop; may be null.
    Progress* progress = nullptr;

    // How the initial state follows the parameters (the Chemicals dialog's switches and typed
    // concentrations); empty: the parameter set's concentrations as they are.
    std::function<InitialStateRule()> initialStateRule;
    // The Chemicals dialog's "profile intervals" box: every parameter gets its profile
    // interval (empty: only those whose linear interval is not trustworthy).
    std::function<bool()> profileIntervals;
    // The Chemicals dialog's "multi-start" box and its number of starts as typed: nothing
    // when the box is clear (empty: no multi-start).
    std::function<std::optional<std::string>()> multiStart;
    // The experiment and provenance of the fit, read when it starts (may be empty).
    std::function<FitContext()> describe;
};

// The values of the last automatic fit. About 100 KB: keep it on the heap.
struct FitRun {
    FitVector vector;
    FitState state;
    CurveVector yobs{};
    CurveVector ycalc{};
    int m = 0;
    double mean = 0.0;
    double V = 0.0;
    double DataSigma = 0.0;
    bool completed = false;  // the last Auto Fit ended with its report
    // The last fit was stopped by the user; x holds the best point it had reached.
    bool stopped = false;
    // ycalc is the curve of x (not so after a stop before the first iteration ended).
    bool curveOfX = false;
    // How the fit ended and its counters, the one record the report, the results file and the
    // callers read: summary.S the least square at x, iterations (a multi-start's continued fit
    // added to the entered start's), objectiveEvaluations (the fit's own, without the
    // multi-start's starts and the profiles), marquardCount, ConvergenceFlag.
    FitSummary summary;
    FitStatistics statistics;  // the projected rule's fits only
    // "Termination: ..." with the parameters' names; empty before a completed fit.
    std::string termination;
    // The ticked slots that were hidden, so not fitted ("" when none).
    std::string hiddenTicks;
    // What the simulation said of the trial points it refused (the projected rule).
    std::vector<std::string> refusals;
    bool profileStopped = false;     // a stop came while the profile intervals were taken
    std::vector<std::string> units;  // FitCodeUnit of each fitted parameter, 0-based
    // The multi-start of the last fit, when one ran.
    std::optional<MultiStartResult> multiStart;
    FitContext context;
    // What the residual says the fit leaves out (a charging current Cd is not fitted for).
    std::vector<std::string> warnings;
};

// The label and value lines of the .par report's fit details (ReportFit::details): the least
// square, iterations, quality, each parameter's unit, start, bounds, relative error and interval,
// the one-sided statements, the multi-start, the experiment and the provenance.
std::vector<std::pair<std::string, std::string>> FitReportDetails(const FitRun& run);

// "ks(1) > .31 cm/s at 95 % (one-sided: ...)" for each parameter with an open side.
std::vector<std::string> OneSidedStatements(const FitRun& run);

// The report's termination text: the summary's message, with bound parameters named.
std::string TerminationText(const FitSummary& summary, const FitVector& vector);

inline constexpr const char* kFitStopped =
    "Fit stopped by the user: the best point so far is kept.";
inline constexpr const char* kSeparationStopped =
    "The components are not separated: the fit was stopped.";
inline constexpr const char* kManualFitStopped =
    "Simulation stopped: the curves are as they were before it.";

// Forgets every curve but the current one, which becomes curve 1, unless overlap is on.
void ResetCurves(CurveStore& store, bool overlap);

// The fit procedure proper, on run.yobs[1..run.m]: builds the vector, runs the optimiser,
// prints the report and writes the fitted values into the tick boxes' captions. A failure
// is reported as "Fit Error: ..." and abandons the rest.
void AutoFit(FitEnvironment& env, FitRun& run);

// AutoFit with the model made by makeModel(vector, threads) instead of the simulation of the
// program's records (a global fit's curve set); such a fit always takes the projected rule.
// A multi-start runs its starts on models from makePrivate (each over private records, on the
// worker threads); without one, one after another on the fit's own model.
using ModelFactory = std::function<std::unique_ptr<FitModel>(const FitVector&, int threads)>;
void AutoFitOf(FitEnvironment& env, FitRun& run, const ModelFactory& makeModel,
               const PrivateModelFactory& makePrivate = {});

// The number of starts of a multi-start as typed ("" when it is one): a whole number from 1 to
// kMaxStarts, or the refusal's text naming the rule.
int ParseStarts(const std::string& text, std::string& fault);

// The commands return false when they were abandoned because the dialogs were rejected.
bool AutoFitCommand(FitEnvironment& env, FitRun& run);
bool ManualFitCommand(FitEnvironment& env);
void ManualSeparateCommand(FitEnvironment& env);
void AutoSeparateCommand(FitEnvironment& env, FitRun& run);

}  // namespace quelm
