// The whole state of one run of the program, and the commands that act on it, headless.
//
// One object owns the records (parameter set, mechanism tables, curve store, Result text),
// the form models (the four input dialogs and the plot options, whose Limits are the plot
// limits) and the platform services. The desktop layer and the batch runner hold one
// ProgramState and drive it through the form models and RunCommand.
//
// Commands are kept by menu item name ("mnuSimulate", "mnuTech", ...). Other subsystems add
// theirs with RegisterCommand; a later registration under the same name replaces the earlier.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "analytic/simulate_curve.h"
#include "app/curve_history.h"
#include "app/headless_platform.h"
#include "app/long_run.h"
#include "app/menu_bar.h"
#include "app/program_host.h"
#include "dialogs/dialog_context.h"
#include "dialogs/form_baseline.h"
#include "dialogs/form_curve_list.h"
#include "dialogs/form_expr.h"
#include "dialogs/form_import.h"
#include "dialogs/form_ins.h"
#include "dialogs/form_mech.h"
#include "dialogs/form_option.h"
#include "dialogs/form_picture_size.h"
#include "dialogs/form_tech.h"
#include "digital/time_stepping.h"
#include "display/drawing_surface.h"
#include "display/plot_output.h"
#include "display/plot_view.h"
#include "display/recording_surface.h"
#include "display/text_output.h"
#include "model/curve_store.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/plot_limits.h"

namespace quelm {

// The platform services; any left null is replaced by a headless one owned by the state
// (MessageLog, ScriptedFileDialog, SystemClock, CountingCursor, RecordingSurface,
// CountingPlotOutput).
struct Platform {
    MessageBox* messages = nullptr;
    FileDialog* files = nullptr;
    Clock* clock = nullptr;
    Cursor* cursor = nullptr;
    DrawingSurface* plot = nullptr;    // the plot window's drawing surface
    PlotOutput* plotOutput = nullptr;  // clipboard and printer
    Progress* progress = nullptr;      // the long runs' progress and Stop; headless: never stops
};

struct PeakTables;
struct PlotFrame;
struct FitRun;

inline constexpr const char* kSimulationStopped =
    "Simulation stopped: the curves are as they were before it.";

class ProgramState {
  public:
    using Command = std::function<void()>;

    // Start-up: the forms are loaded, `Digital` is copied from the Mechanism dialog's box and
    // `Electrode` is 1; the commands of the input dialogs and the Simulate command are
    // registered.
    explicit ProgramState(Platform platform = {});
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

  private:
    // The headless services stand behind `platform` when none was given (declared first so
    // they outlive everything that points at them).
    MessageLog headlessMessages_;
    ScriptedFileDialog headlessFiles_;
    SystemClock headlessClock_;
    CountingCursor headlessCursor_;
    RecordingSurface headlessPlot_;
    CountingPlotOutput headlessPlotOutput_;
    NoProgress headlessProgress_;
    ProgramHost headlessHost_;
    CurveSimulator ownSimulator_;
    ProgramHost* host_ = &headlessHost_;
    CurveSimulator* simulator_ = &ownSimulator_;

  public:
    Platform platform;  // never null after construction

    // Records.
    ParameterSet params;
    MechanismTables tables;
    std::unique_ptr<CurveStore> store;
    ResultText resultText;

    // The input dialogs and what they reach.
    DialogContext dialogs;
    FormTech formTech;
    FormMech formMech;
    FormIns formIns;
    FormExpr formExpr;
    // The plot options; formOption.Limits are the plot limits.
    FormOption formOption;
    // The Import Data dialog (File > Import Data...).
    FormImport formImport;
    // The Peak Baseline dialog (Analysis > Peak Baseline...), read by Find Peak.
    FormBaseline formBaseline;
    // The Curve List window (Display > Curve List), over the store.
    FormCurveList formCurveList;
    PlotLimits& Limits() { return formOption.Limits; }

    // The main window's menus with their enabled states; the About window's text.
    MenuBar menuBar;
    ResultText aboutText;

    // What the commands ask of their surroundings (enable the curve menus, plot, exit, show
    // the manual) and the Simulate command's simulation: app/program_host.h. Not owned: the
    // desktop, the batch runner or a test sets its own and puts back what was there before it
    // goes; null means the interfaces' own defaults (headless: plot on platform.plot, no exit, no
    // manual; SimulateCurve on the run's records).
    void SetHost(ProgramHost* host) { host_ = host ? host : &headlessHost_; }
    void SetSimulator(CurveSimulator* simulator) {
        simulator_ = simulator ? simulator : &ownSimulator_;
    }
    ProgramHost& Host() const { return *host_; }
    CurveSimulator& Simulator() const { return *simulator_; }

    // The plot window's zoom, size and mapping (the desktop feeds it the mouse); Display >
    // Plot and the Option dialog's OK return to the plot's own limits.
    PlotView plotView;
    // PlotCurves of the store onto `surface` inside plotView's zoom; the drawing's mapping
    // goes into plotView unless it is not the window's (a picture or a printed page).
    PlotFrame DrawPlotOn(DrawingSurface& surface, bool window = true);
    // Export Plot's picture size (the desktop asks for it after the file name).
    FormPictureSize pictureSize;

    // What the last Find Peak and the last Auto Fit or Auto Separate found, kept by their
    // commands (for the results file of a batch run).
    std::shared_ptr<PeakTables> lastPeaks;
    std::shared_ptr<FitRun> lastFit;

    // Undo and redo of the curve changes (Edit > Undo, Redo). CurveChange runs `change` and
    // keeps the curves as they were before it under `what` when it changed them; RunCommand
    // does so for every menu command that changes curves (IsCurveCommand).
    CurveHistory curveHistory;
    void CurveChange(const std::string& what, const std::function<void()>& change);
    static bool IsCurveCommand(const std::string& item);

    // Whether curves or fit results changed since the last Open or Save Session (a curve
    // command that changed curves counts): the desktop asks before closing over them.
    long ChangeCount() const { return changes_; }
    long savedVersion = 0;
    bool Unsaved() const { return changes_ != savedVersion && store->CurveCount > 0; }

    // The files opened or saved lately, newest first, at most kRecentFiles, each path once:
    // sessions and data files, for the File menu's list. The desktop keeps the list between
    // runs.
    enum class RecentKind { kSession, kData };
    struct RecentFile {
        std::string path;
        RecentKind kind = RecentKind::kSession;
        bool operator==(const RecentFile&) const = default;
    };
    static constexpr std::size_t kRecentFiles = 8;
    std::vector<RecentFile> recentFiles;
    void NoteRecentFile(const std::string& path, RecentKind kind);
    // Opens a file of the list: a session as Open Session does, a data file in the Import
    // Data dialog (previewed, ready to import). False for an index beyond the list.
    bool OpenRecentFile(std::size_t index);
    // A data file into the Import Data dialog, read and previewed at once (a file dropped on
    // the window, a recent one); a session file as Open Session opens it, saying how it went.
    void OpenDataFile(const std::string& path);
    void OpenSession(const std::string& path);

    // Commands by menu item name: the one dispatcher of the window's menus and of scripts.
    void RegisterCommand(const std::string& item, Command command);
    // Runs the command; false when no command has that name. A failure that reaches this
    // point ("Error: " and its description) is shown in the message box, never passed on.
    bool RunCommand(const std::string& item);

    // A long command (app/long_run.h) on this thread: prepared, worked with the platform's
    // services, applied. The command registered for its menu item.
    void RunLong(RunKind kind);
    // The same in two halves for a caller that runs the work on a worker (the desktop):
    // BeginLongRun prepares it as RunCommand would run it (the undo entry's curves taken, a
    // failure shown); null when nothing is to run, and then the command has ended.
    // EndLongRun, after the work returned or raised `failure` (shown like RunCommand's), applies
    // its result, keeps the undo entry and says how the run ended.
    class StartedRun {
      public:
        LongRun& Run() const { return *run_; }

      private:
        friend class ProgramState;
        std::unique_ptr<LongRun> run_;
        std::unique_ptr<CurveSnapshot> before_;
        std::string what_;
    };
    std::unique_ptr<StartedRun> BeginLongRun(RunKind kind);
    RunOutcome EndLongRun(std::unique_ptr<StartedRun> started, std::exception_ptr failure);
    // The platform's services for a long run's work on this thread.
    RunServices PlatformServices() const;
    // What a stopped or failed simulation puts back (SaveRows), kept between runs so a run
    // allocates nothing for it.
    StoreRows& RowsBeforeRun() { return beforeSimulation_; }
    const std::map<std::string, Command>& Commands() const { return commands_; }

    // What a simulation or a fit confirms before it runs: the Chemicals dialog's OK (rows
    // rebuilt, parameter transfer), then the physical values (dialogs/physical_checks.h).
    // False when either refused (it has shown why); then nothing may run.
    bool ConfirmForRun();
    // Set when ConfirmForRun refused (the run did nothing); whoever starts a run clears it.
    bool runRefused = false;

    // The parameter transfer from the four dialogs; false when it was rejected (reported).
    bool TransferParameters();

    // The output-quantity step as it runs outside a simulation (the Simulate command's
    // redraw, the plot options' OK): the transfer, then the conversion of the Y-quantity
    // chosen in the plot options with the cell distance of TextDis. A failure is reported
    // ("Output quantity Error: ...") and leaves the store unchanged; the result is false.
    bool ConvertOutputQuantity();
    // The same inside a simulation: a RunError goes to the simulator, which reports it.
    void ConvertOutputQuantityInSimulation(CurveStore& store);
    // ConvertOutputQuantity, then the plot (Host().PlotCurves).
    void ShowCurves();

    // The Simulate command (app/long_run.h): clock and hourglass; the Chemicals dialog's OK
    // (rows rebuilt, parameter transfer); the simulation (Simulator()) on the records lent to
    // the run; ShowCurves; the curve menus enabled; the cursor restored; ElapsedTime = the
    // seconds it took (across midnight too). A rejected transfer abandons the command before
    // anything is simulated, and ElapsedTime keeps its value; so does a No to the question whether
    // to drop five overlapped curves (SlotDropQuestion). A stopped or failed run leaves the store
    // and the plot limits as they were before it; a stopped one sets runNote.
    void Simulate();
    // How the last long run ended when that needs saying (it was stopped); empty otherwise.
    // Set by the commands, shown by the desktop's status bar.
    std::string runNote;
    // What the digital engine of the last simulation did (steps, factorisations, Newton
    // iterations, rejected steps), for the Time report; empty after an analytic one.
    std::optional<StepCounters> lastRunCounters;
    // The services of a simulation of the program's own records: the Overlap box of the plot
    // options as it stands, the digital simulator, and the output-quantity step with the
    // transfer (so after the call the parameter set holds the dialogs' values again).
    SimulationServices Services(MessageBox& messages);
    // SimulateCurve on the program's records with those services.
    void SimulateProgramCurve(MessageBox& messages);
    // A simulation of private records (a fit's parallel copies) that gives the same curve as
    // SimulateProgramCurve for the same parameter set: the output quantity, cell distance and
    // Overlap tick are taken now, and nothing but the arguments is read or written when it
    // runs.
    using PrivateSimulation = std::function<void(const ParameterSet&, const MechanismTables&,
                                                 CurveStore&, PlotLimits&, MessageBox&)>;
    PrivateSimulation MakePrivateSimulation() const;

  private:
    // The menu command's name in the undo list ("Auto Fit").
    std::string CurveChangeName(const std::string& item) const;
    // The message RunCommand shows for a failure that reached it; its description (empty for
    // a stop, which is no failure).
    std::string ShowFailure(std::exception_ptr failure);

    std::map<std::string, Command> commands_;
    // What a stopped or failed simulation puts back (kept between runs, so a run allocates
    // nothing for it).
    StoreRows beforeSimulation_;
    long changes_ = 0;
};

// MakePrivateSimulation with its settings given: the output quantity, the cell distance, the
// Overlap tick and the progress whose stop it follows.
ProgramState::PrivateSimulation PrivateSimulationOf(std::string quantity, double distance,
                                                    bool overlap, Progress* progress);

}  // namespace quelm
