#include "app/long_run.h"

#include <tuple>
#include <utility>
#include <vector>

#include "analytic/output_quantity.h"
#include "app/commands_fit.h"
#include "app/program_state.h"
#include "digital/digital_engines.h"
#include "fit/fit_commands.h"
#include "fit/programme_match.h"
#include "model/number_text.h"

namespace quelm {
namespace {

constexpr std::pair<RunKind, const char*> kItems[] = {
    {RunKind::kSimulate, "mnuSimulate"},         {RunKind::kManualFit, "mnuManualFit"},
    {RunKind::kAutoFit, "mnuAutoFit"},           {RunKind::kManualSeparate, "mnuManualSeparate"},
    {RunKind::kAutoSeparate, "mnuAutoSeparate"}, {RunKind::kGlobalFit, "mnuGlobalFit"},
};

// The services of a simulation on a run's records: the output-quantity step is `convert`; what
// the digital engine did goes into `counters` (for the Time report; the fixed grid counts
// nothing).
SimulationServices RunSimulationServices(MessageBox& messages, bool overlap, Progress* progress,
                                         std::function<void(CurveStore&)> convert,
                                         std::optional<StepCounters>& counters) {
    SimulationServices services;
    services.messages = &messages;
    services.overlap = overlap;
    services.progress = progress;
    services.simulateDigital = [progress, &counters](const ParameterSet& p,
                                                     const MechanismTables& t, CurveStore& s) {
        DigitalOutcome outcome = RunDigitalSimulation(p, t, s, progress);
        if (!p.FixedGrid && outcome.Simulated()) counters = outcome.counters;
        return outcome;
    };
    services.convertOutputQuantity = std::move(convert);
    return services;
}

// Simulate: the simulation on the program's records, lent to the run (the window's thread
// leaves them alone until Apply); a stopped or failed run puts back the store's points and the
// limits.
class SimulateRun final : public LongRun {
  public:
    explicit SimulateRun(ProgramState& state)
        : LongRun(RunKind::kSimulate),
          params_(state.params),
          tables_(state.tables),
          store_(*state.store),
          limits_(state.Limits()),
          rows_(state.RowsBeforeRun()) {}

    static std::unique_ptr<LongRun> Make(ProgramState& state) {
        auto run = std::make_unique<SimulateRun>(state);
        run->start_ = state.platform.clock->SecondsSinceMidnight();
        state.runNote.clear();
        if (!state.ConfirmForRun()) return nullptr;
        state.lastRunCounters.reset();
        // Five curves under Overlap: the next one would drop them; No leaves them and runs
        // nothing.
        if (const std::string drop = SlotDropQuestion(*state.store, state.params.FitMode,
                                                      state.formOption.overlap.Value(), "Simulate");
            !drop.empty() && !state.platform.messages->Ask(drop))
            return nullptr;
        run->overlap_ = state.formOption.overlap.Value();
        run->quantity_ = state.formOption.ComboY.Text();
        run->distance_ = ReadNumber(state.formIns.TextDis.Text());
        run->simulator_ = &state.Simulator();
        // What a stopped or failed run puts back: the store's points (a simulation writes no
        // row beyond its own NP, and those rows hold no curve) and the limits.
        SaveRows(run->store_, run->rows_);
        run->limitsBefore_ = run->limits_;
        return run;
    }

    void Work(const RunServices& services) override {
        // The output-quantity step's transfer has nothing to bring: the parameter set holds
        // the dialogs' values, confirmed when the run was prepared.
        SimulationRun run{params_, tables_, store_, limits_,
                          RunSimulationServices(
                              services.messages, overlap_, &services.progress,
                              [this](CurveStore& s) {
                                  ConvertOutputQuantity(quantity_, distance_, params_, tables_, s);
                              },
                              counters_)};
        // The pointer waits while the simulation works, however it ends.
        struct Wait {
            Cursor& cursor;
            explicit Wait(Cursor& c) : cursor(c) { cursor.ShowWait(); }
            ~Wait() { cursor.Restore(); }
            Wait(const Wait&) = delete;
            Wait& operator=(const Wait&) = delete;
        } wait(services.cursor);
        try {
            simulator_->Simulate(run);
        } catch (const RunStopped&) {
            stopped_ = true;
        }
    }

    void Apply(ProgramState& state) override {
        applied_ = true;
        if (counters_) state.lastRunCounters = counters_;
        if (stopped_) {
            PutBack();
            state.runNote = kSimulationStopped;
            return;
        }
        state.ShowCurves();
        state.Host().EnableCurveMenus(state);
        state.params.ElapsedTime =
            ElapsedSeconds(start_, state.platform.clock->SecondsSinceMidnight());
    }

    // A failure of the work (no memory, a fault of the window's side while it waited) also
    // leaves the curves as they were.
    void Finish(ProgramState&) override {
        if (!applied_) PutBack();
    }

  private:
    void PutBack() {
        RestoreRows(rows_, store_);
        limits_ = limitsBefore_;
    }

    const ParameterSet& params_;
    const MechanismTables& tables_;
    CurveStore& store_;
    PlotLimits& limits_;
    StoreRows& rows_;
    PlotLimits limitsBefore_;
    double start_ = 0.0;
    bool applied_ = false;
    std::optional<StepCounters> counters_;
    bool overlap_ = false;
    std::string quantity_;
    double distance_ = 0.0;
    CurveSimulator* simulator_ = nullptr;
};

// The fits and separations: the fit command of fit/fit_commands.h on the program's records and
// its last fit result, lent to the run (the window's thread leaves them alone until Apply),
// with what it would have read from the dialogs read when the run was prepared, and what it
// would have written to them and to the Result window (report lines, tick captions, plots)
// kept for Apply.
class FitCommandRun final : public LongRun {
  public:
    FitCommandRun(ProgramState& state, RunKind kind)
        : LongRun(kind),
          params_(state.params),
          tables_(state.tables),
          store_(*state.store),
          limits_(state.Limits()),
          fit_(*state.lastFit) {}

    static std::unique_ptr<LongRun> Make(ProgramState& state, RunKind kind) {
        auto run = std::make_unique<FitCommandRun>(state, kind);
        FitCommandRun& r = *run;
        // The parallel copies' simulation takes the Overlap tick as the command found it.
        r.overlapBefore_ = state.formOption.overlap.Value();
        r.quantity_ = state.formOption.ComboY.Text();
        r.distance_ = ReadNumber(state.formIns.TextDis.Text());
        if (kind == RunKind::kGlobalFit) {
            const CurveStore& store = *state.store;
            for (int c = 1; c <= store.CurveCount; ++c)
                if (store.Origin(c) == CurveOrigin::kImported) r.columns_.push_back(c);
            if (r.columns_.empty()) {
                state.platform.messages->Show(
                    "Error: No measured curve! Import the curves to fit first.");
                return nullptr;
            }
            if (!state.ConfirmForRun()) return nullptr;
        } else {
            // The dialogs are confirmed in fit mode, as the commands do.
            const bool automatic = kind == RunKind::kAutoFit || kind == RunKind::kAutoSeparate;
            state.params.FitMode = true;
            if (automatic) state.formOption.overlap.SetValue(false);
            r.overlap_ = state.formOption.Overlap;
            const bool confirmed = state.ConfirmForRun();
            state.params.FitMode = false;
            if (!confirmed) {
                // An automatic fit has made curve 1 the fitted one before it asked.
                if (automatic) {
                    state.lastFit->stopped = false;
                    state.store->CurrentCurve = 1;
                    ResetCurves(*state.store, r.overlap_);
                }
                return nullptr;
            }
        }
        r.transferred_ = state.params;
        if (state.formExpr.CheckMultiStart.Value())
            r.multiStart_ = state.formExpr.TextStarts.Text();
        r.overlapBox_ = state.formOption.overlap.Value();
        r.slots_ = FitSlotsOf(state);
        r.earlierStep_ = state.formExpr.CheckEarlierStep.Value();
        r.profile_ = state.formExpr.CheckProfile.Value();
        r.initialState_ = InitialStateRuleOf(state);
        r.context_ =
            ContextOf(state, kind == RunKind::kGlobalFit ? r.columns_ : std::vector<int>{1});
        r.results_.SetListener({[&r](const std::string& line, const std::string& shown) {
                                    r.Keep(Kept::kLine, line, shown);
                                },
                                [&r] { r.Keep(Kept::kClear); }, [&r] { r.Keep(Kept::kShow); }});
        return run;
    }

    void Work(const RunServices& services) override {
        FitEnvironment env(FitRecords{params_, tables_, store_, limits_}, results_,
                           services.messages, services.clock, services.cursor);
        env.chemicalsOK = [] { return true; };  // confirmed when the run was prepared
        env.readFitSlots = [this] { return slots_; };
        env.setFitCaption = [this](int code, const std::string& caption) {
            captions_.emplace_back(code, caption);
        };
        env.untickOverlap = [] {};
        env.overlap = [this] { return overlap_; };
        env.plotCurves = [this] { Keep(Kept::kPlot); };
        Progress* progress = &services.progress;
        env.simulate = [this, progress](MessageBox& messages) {
            SimulateCurve(params_, tables_, store_, limits_,
                          RunSimulationServices(
                              messages, overlapBox_, progress,
                              [this](CurveStore& s) {
                                  // The transfer the output-quantity step makes: the dialogs'
                                  // values come back.
                                  Retransfer();
                                  ConvertOutputQuantity(quantity_, distance_, params_, tables_, s);
                              },
                              counters_));
        };
        env.simulatePrivate = PrivateSimulationOf(quantity_, distance_, overlapBefore_, progress);
        env.programmeMismatch = [this] { return ProgrammeMismatch(params_, store_); };
        env.threads = 0;
        env.earlierStepRule = [this] { return earlierStep_; };
        env.progress = progress;
        env.profileIntervals = [this] { return profile_; };
        env.initialStateRule = [this] { return initialState_; };
        env.multiStart = [this] { return multiStart_; };
        env.describe = [this] { return context_; };
        try {
            switch (Kind()) {
                case RunKind::kManualFit:
                    ManualFitCommand(env);
                    break;
                case RunKind::kAutoFit:
                    AutoFitCommand(env, fit_);
                    break;
                case RunKind::kManualSeparate:
                    ManualSeparateCommand(env);
                    break;
                case RunKind::kAutoSeparate:
                    AutoSeparateCommand(env, fit_);
                    break;
                case RunKind::kGlobalFit:
                    GlobalFitOfColumns(env, fit_, columns_);
                    break;
                case RunKind::kSimulate:
                    break;
            }
        } catch (const RunStopped&) {
            // a command without its own stop rule: what it wrote stays as the engine left it
            stopped_ = true;
        }
        // The manual runs end a stopped simulation themselves (and say so in the report).
        if (KeepsBestPoint(Kind()) ? fit_.stopped : services.progress.StopRequested())
            stopped_ = true;
    }

    void Apply(ProgramState& state) override {
        if (counters_) state.lastRunCounters = counters_;
        for (const auto& [code, caption] : captions_)
            state.formExpr.CheckFitted(code).SetCaption(caption);
        for (const auto& [what, line, shown] : kept_) {
            switch (what) {
                case Kept::kLine:
                    state.resultText.PrintLine(line, &shown);
                    break;
                case Kept::kClear:
                    state.resultText.ClearResults();
                    break;
                case Kept::kShow:
                    state.resultText.ShowResults();
                    break;
                case Kept::kPlot:
                    state.Host().PlotCurves(state);
                    break;
            }
        }
    }

  private:
    enum class Kept { kLine, kClear, kShow, kPlot };
    void Keep(Kept what, std::string line = {}, std::string shown = {}) {
        kept_.emplace_back(what, std::move(line), std::move(shown));
    }
    // The parameter transfer writes the dialogs' values; the fit mode and the elapsed time are
    // the command's own.
    void Retransfer() {
        const bool fitMode = params_.FitMode;
        const auto elapsed = params_.ElapsedTime;
        params_ = transferred_;
        params_.FitMode = fitMode;
        params_.ElapsedTime = elapsed;
    }

    ParameterSet& params_;
    MechanismTables& tables_;
    CurveStore& store_;
    PlotLimits& limits_;
    FitRun& fit_;
    ParameterSet transferred_;  // as the dialogs' transfer wrote it when the run was prepared
    std::optional<std::string> multiStart_;
    FitContext context_;                    // what the report says of the experiment and the data
    std::optional<StepCounters> counters_;  // the last serial simulation's digital engine
    std::vector<int> columns_;
    FitSlots slots_{};
    bool earlierStep_ = false, profile_ = false;
    InitialStateRule initialState_;
    bool overlap_ = false, overlapBox_ = false, overlapBefore_ = false;
    std::string quantity_;
    double distance_ = 0.0;
    ResultText results_;
    std::vector<std::tuple<Kept, std::string, std::string>> kept_;
    std::vector<std::pair<int, std::string>> captions_;
};

}  // namespace

std::optional<RunKind> LongRunOf(const std::string& item) {
    for (const auto& [kind, name] : kItems)
        if (item == name) return kind;
    return std::nullopt;
}

const char* MenuItemOf(RunKind kind) {
    for (const auto& [k, name] : kItems)
        if (k == kind) return name;
    return "";
}

bool KeepsBestPoint(RunKind kind) {
    return kind == RunKind::kAutoFit || kind == RunKind::kAutoSeparate ||
           kind == RunKind::kGlobalFit;
}

std::unique_ptr<LongRun> LongRun::Prepare(ProgramState& state, RunKind kind) {
    if (kind == RunKind::kSimulate) return SimulateRun::Make(state);
    return FitCommandRun::Make(state, kind);
}

}  // namespace quelm
