#include "app/program_state.h"

#include <new>
#include <optional>
#include <set>

#include "analytic/output_quantity.h"
#include "app/commands.h"
#include "app/commands_session.h"
#include "app/program_session.h"
#include "dialogs/parameter_transfer.h"
#include "dialogs/physical_checks.h"
#include "digital/digital_engines.h"
#include "display/plot_curves.h"
#include "files/session.h"
#include "model/number_text.h"

namespace quelm {

void ProgramHost::EnableCurveMenus(ProgramState& state) {
    state.menuBar.SetEnabled("mnuDisplay", true);
    state.menuBar.SetEnabled("mnuData", true);
}

void ProgramHost::PlotCurves(ProgramState& state) {
    state.DrawPlotOn(*state.platform.plot);
}

void CurveSimulator::Simulate(SimulationRun& run) {
    SimulateCurve(run.params, run.tables, run.store, run.limits, run.services);
}

ProgramState::ProgramState(Platform given)
    : platform(given),
      store(std::make_unique<CurveStore>()),
      formTech(dialogs),
      formMech(dialogs),
      formIns(dialogs),
      formExpr(dialogs),
      formImport(platform.messages, platform.files) {
    if (!platform.messages) platform.messages = &headlessMessages_;
    if (!platform.files) platform.files = &headlessFiles_;
    if (!platform.clock) platform.clock = &headlessClock_;
    if (!platform.cursor) platform.cursor = &headlessCursor_;
    if (!platform.plot) platform.plot = &headlessPlot_;
    if (!platform.plotOutput) platform.plotOutput = &headlessPlotOutput_;
    if (!platform.progress) platform.progress = &headlessProgress_;

    dialogs.params = &params;
    dialogs.tables = &tables;
    dialogs.messages = platform.messages;
    dialogs.formTech = &formTech;
    dialogs.formMech = &formMech;
    dialogs.formIns = &formIns;
    dialogs.formExpr = &formExpr;
    dialogs.flipTheoPeak = [this] { menuBar.FlipEnabled("mnuTheoPeak"); };
    formOption.ShowCurves = [this] {
        plotView.Reset();  // the limits just chosen are what the plot shows
        ShowCurves();
    };

    // Start-up: the Mechanism dialog is loaded so that Digital can be copied from its box.
    formMech.Form_Load();
    formIns.Form_Load();
    formExpr.Form_Load();
    params.Digital = formMech.CheckDigital.Value();
    params.FixedGrid = formMech.CheckFixedGrid.Value();
    params.EarlierJumpSteps = formMech.CheckEarlierSteps.Value();
    params.Electrode = ElectrodeId::kPlanar;

    RegisterCommand("mnuTech", [this] { formTech.Show(); });
    // The name scripts use, spelling kept: docs/naming.md.
    RegisterCommand("mnuMechamism", [this] { formMech.Show(); });
    RegisterCommand("mnuInstrument", [this] { formIns.Show(); });
    RegisterCommand("mnuExperimental", [this] {
        formMech.CompileMechanism();
        formExpr.Show();
    });
    RegisterCommand("mnuSimulate", [this] { Simulate(); });
    RegisterCommand("mnuStop", [] {});
    const auto undoRedo = [this](bool undo) {
        const std::optional<std::string> what =
            undo ? curveHistory.Undo(*store) : curveHistory.Redo(*store);
        menuBar.SetEnabled("mnuUndo", curveHistory.CanUndo());
        menuBar.SetEnabled("mnuRedo", curveHistory.CanRedo());
        if (!what) return;
        resultText.PrintResults({PrintItem::Text((undo ? "Undone: " : "Redone: ") + *what)});
        host_->PlotCurves(*this);
        host_->EnableCurveMenus(*this);
    };
    RegisterCommand("mnuUndo", [undoRedo] { undoRedo(true); });
    RegisterCommand("mnuRedo", [undoRedo] {
        undoRedo(false);
    });  // the desktop stops its run through platform.progress
    RegisterMenuCommands(*this);
    RegisterSessionCommands(*this);
}

PlotFrame ProgramState::DrawPlotOn(DrawingSurface& surface, bool window) {
    formOption.Area = EngineArea(params);
    // A zoom belongs to the axes it was made on: switching a log axis or the density on
    // draws the whole plot again.
    const PlotSettings next = formOption.Settings();
    const PlotView::Axes& shown = plotView.AxesShown();
    if ((next.XLog != shown.xLog || next.YLog != shown.yLog ||
         (next.YUnit == CurrentUnit::kDensity) != (shown.ySymbol == "j")) &&
        plotView.Zoom())
        plotView.Reset();
    const std::optional<DataRange>& zoom = plotView.Zoom();
    PlotFrame frame =
        PlotCurves(*store, formOption, surface, *platform.messages, zoom ? &*zoom : nullptr);
    if (!window) return frame;
    plotView.SetAxes({!formOption.CheckLayout.Value(), frame.XLog, frame.YLog, frame.YDivisor,
                      frame.YFactor, frame.YSymbol, frame.YUnit});
    if (frame.ranged)
        plotView.SetMapping(frame.Left, frame.Top, frame.Right, frame.Bottom, frame.Shown,
                            frame.Own);
    else
        plotView.ClearMapping();
    return frame;
}

void ProgramState::NoteRecentFile(const std::string& path, RecentKind kind) {
    if (path.empty()) return;
    const RecentFile file{path, kind};
    std::erase(recentFiles, file);
    recentFiles.insert(recentFiles.begin(), file);
    if (recentFiles.size() > kRecentFiles) recentFiles.resize(kRecentFiles);
}

bool ProgramState::OpenRecentFile(std::size_t index) {
    if (index >= recentFiles.size()) return false;
    const RecentFile file = recentFiles[index];
    if (file.kind == RecentKind::kData)
        OpenDataFile(file.path);
    else
        OpenSession(file.path);
    return true;
}

void ProgramState::OpenDataFile(const std::string& path) {
    formImport.Show();
    if (formImport.txtFile.Text() == path)
        formImport.Load(path);  // read anew
    else
        formImport.txtFile.SetText(path);
    host_->ShowStatus(*this, formImport.Table() && formImport.txtFile.Text() == path
                                 ? "Import Data: " + path + " read; choose the columns and Import"
                                 : "Import Data: " + path + " could not be read");
}

void ProgramState::OpenSession(const std::string& path) {
    if (auto fault = OpenSessionFile(*this, path)) {
        platform.messages->Show("Open Session Error: " + path + ", " + DescribeFault(*fault) +
                                ". Nothing was changed.");
        host_->ShowStatus(*this, "Open Session failed: nothing was changed");
        return;
    }
    NoteRecentFile(path, RecentKind::kSession);
    savedVersion = changes_;
    host_->ShowStatus(*this, "Session opened: " + path);
}

void ProgramState::RegisterCommand(const std::string& item, Command command) {
    commands_[item] = std::move(command);
}

bool ProgramState::IsCurveCommand(const std::string& item) {
    static const std::set<std::string> items = {
        "mnuSimulate",     "mnuImport",    "mnuManualFit", "mnuAutoFit",  "mnuManualSeparate",
        "mnuAutoSeparate", "mnuGlobalFit", "mnuSemi",      "mnuSemiInte", "mnuDerivative",
        "mnuIntegral",     "mnu1000X",     "mnu10X",       "mnu01X",      "mnu0001X",
        "mnuMinusX",       "mnu1000Y",     "mnu10Y",       "mnu01Y",      "mnu0001Y",
        "mnuMinusY"};
    return items.count(item) > 0;
}

void ProgramState::CurveChange(const std::string& what, const std::function<void()>& change) {
    std::unique_ptr<CurveSnapshot> before = TakeSnapshot(*store);
    // The change is kept whether the command ended normally or not: what it wrote is undone.
    struct Keep {
        ProgramState& s;
        std::unique_ptr<CurveSnapshot>& before;
        const std::string& what;
        ~Keep() {
            if (s.curveHistory.Record(std::move(before), *s.store, what)) ++s.changes_;
            s.menuBar.SetEnabled("mnuUndo", s.curveHistory.CanUndo());
            s.menuBar.SetEnabled("mnuRedo", s.curveHistory.CanRedo());
        }
    } keep{*this, before, what};
    change();
}

std::string ProgramState::CurveChangeName(const std::string& item) const {
    const MenuItem* menuItem = menuBar.Find(item);
    std::string what = menuItem ? menuItem->caption : item;
    std::erase(what, '&');
    return what;
}

std::string ProgramState::ShowFailure(std::exception_ptr failure) {
    std::string description;
    try {
        std::rethrow_exception(failure);
    } catch (const RunStopped&) {
        return {};  // a stopped run has said so where it stopped
    } catch (const std::bad_alloc&) {
        description = "not enough memory for this command";
    } catch (const std::exception& error) {
        description = error.what();
    } catch (...) {
        description = "the command failed for a reason it could not name";
    }
    platform.messages->Show("Error: " + description + ".");
    return description;
}

bool ProgramState::RunCommand(const std::string& item) {
    auto found = commands_.find(item);
    if (found == commands_.end() || !found->second) return false;
    DialogAction action(dialogs);
    // The last net under every menu command of the window and of scripts: each engine reports
    // its own failures, and whatever still arrives here is shown instead of ending the program.
    try {
        if (IsCurveCommand(item))
            CurveChange(CurveChangeName(item), found->second);
        else
            found->second();
    } catch (...) {
        ShowFailure(std::current_exception());
    }
    return true;
}

RunServices ProgramState::PlatformServices() const {
    return RunServices{*platform.messages, *platform.cursor, *platform.clock, *platform.progress};
}

void ProgramState::RunLong(RunKind kind) {
    std::unique_ptr<LongRun> run = LongRun::Prepare(*this, kind);
    if (!run) return;
    struct Finish {
        ProgramState& state;
        LongRun& run;
        ~Finish() { run.Finish(state); }
    } finish{*this, *run};
    run->Work(PlatformServices());
    run->Apply(*this);
}

std::unique_ptr<ProgramState::StartedRun> ProgramState::BeginLongRun(RunKind kind) {
    auto started = std::make_unique<StartedRun>();
    started->what_ = CurveChangeName(MenuItemOf(kind));
    started->before_ = TakeSnapshot(*store);
    DialogAction action(dialogs);
    try {
        started->run_ = LongRun::Prepare(*this, kind);
    } catch (...) {
        ShowFailure(std::current_exception());
    }
    if (started->run_) return started;
    if (curveHistory.Record(std::move(started->before_), *store, started->what_)) ++changes_;
    menuBar.SetEnabled("mnuUndo", curveHistory.CanUndo());
    menuBar.SetEnabled("mnuRedo", curveHistory.CanRedo());
    return nullptr;
}

RunOutcome ProgramState::EndLongRun(std::unique_ptr<StartedRun> started,
                                    std::exception_ptr failure) {
    LongRun& run = *started->run_;
    RunOutcome outcome{run.Kind(), RunEnd::kFinished, {}};
    DialogAction action(dialogs);
    try {
        if (failure) std::rethrow_exception(failure);
        run.Apply(*this);
    } catch (...) {
        outcome.failure = ShowFailure(std::current_exception());
        if (!outcome.failure.empty()) outcome.end = RunEnd::kFailed;
    }
    try {
        run.Finish(*this);
    } catch (...) {
        if (outcome.end != RunEnd::kFailed) {
            outcome.failure = ShowFailure(std::current_exception());
            if (!outcome.failure.empty()) outcome.end = RunEnd::kFailed;
        }
    }
    if (outcome.end != RunEnd::kFailed && run.Stopped()) outcome.end = RunEnd::kStopped;
    if (curveHistory.Record(std::move(started->before_), *store, started->what_)) ++changes_;
    menuBar.SetEnabled("mnuUndo", curveHistory.CanUndo());
    menuBar.SetEnabled("mnuRedo", curveHistory.CanRedo());
    return outcome;
}

bool ProgramState::ConfirmForRun() {
    if (!formExpr.OK()) {
        runRefused = true;
        return false;
    }
    const std::string fault = PhysicalValueFault(dialogs);
    if (fault.empty()) return true;
    platform.messages->Show(fault);
    runRefused = true;
    return false;
}

bool ProgramState::TransferParameters() {
    return quelm::TransferParameters(dialogs);
}

bool ProgramState::ConvertOutputQuantity() {
    if (!TransferParameters()) return false;
    try {
        quelm::ConvertOutputQuantity(formOption.ComboY.Text(), ReadNumber(formIns.TextDis.Text()),
                                     params, tables, *store);
        return true;
    } catch (const RunError& error) {
        platform.messages->Show(OutputQuantityErrorMessage(error.Description()));
        return false;
    }
}

void ProgramState::ConvertOutputQuantityInSimulation(CurveStore& target) {
    if (!TransferParameters()) return;
    quelm::ConvertOutputQuantity(formOption.ComboY.Text(), ReadNumber(formIns.TextDis.Text()),
                                 params, tables, target);
}

SimulationServices ProgramState::Services(MessageBox& messages) {
    SimulationServices services;
    services.messages = &messages;
    services.overlap = formOption.overlap.Value();
    Progress* progress = platform.progress;
    services.progress = progress;
    services.simulateDigital = [this, progress](const ParameterSet& p, const MechanismTables& t,
                                                CurveStore& s) {
        DigitalOutcome outcome = RunDigitalSimulation(p, t, s, progress);
        if (!p.FixedGrid && outcome.Simulated()) lastRunCounters = outcome.counters;
        return outcome;
    };
    services.convertOutputQuantity = [this](CurveStore& s) {
        ConvertOutputQuantityInSimulation(s);
    };
    return services;
}

void ProgramState::SimulateProgramCurve(MessageBox& messages) {
    SimulateCurve(params, tables, *store, Limits(), Services(messages));
}

ProgramState::PrivateSimulation ProgramState::MakePrivateSimulation() const {
    return PrivateSimulationOf(formOption.ComboY.Text(), ReadNumber(formIns.TextDis.Text()),
                               formOption.overlap.Value(), platform.progress);
}

ProgramState::PrivateSimulation PrivateSimulationOf(std::string quantity, double distance,
                                                    bool overlap, Progress* progress) {
    // The progress only for its stop: the parallel copies' points would jumble the report.
    return [quantity, distance, overlap, progress](const ParameterSet& p, const MechanismTables& t,
                                                   CurveStore& s, PlotLimits& l,
                                                   MessageBox& messages) {
        StopOnly stopOnly(progress);
        SimulationServices services;
        services.messages = &messages;
        services.overlap = overlap;
        services.progress = &stopOnly;
        services.simulateDigital = [&stopOnly](const ParameterSet& pp, const MechanismTables& tt,
                                               CurveStore& ss) {
            return RunDigitalSimulation(pp, tt, ss, &stopOnly);
        };
        services.convertOutputQuantity = [&p, &t, quantity, distance](CurveStore& ss) {
            quelm::ConvertOutputQuantity(quantity, distance, p, t, ss);
        };
        SimulateCurve(p, t, s, l, services);
    };
}

void ProgramState::ShowCurves() {
    ConvertOutputQuantity();
    host_->PlotCurves(*this);
}

void ProgramState::Simulate() {
    RunLong(RunKind::kSimulate);
}

}  // namespace quelm
