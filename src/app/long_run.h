// The long commands (Simulate, the fits, the separations) as a hand-off in three steps, so a
// window can run the middle one on a worker while its own thread goes on:
//
//   Prepare  on the state's thread: the dialogs' confirmations and questions; then the records
//            the run works on are lent to it (parameter set, mechanism tables, curve store,
//            plot limits, the last fit result: the window's thread leaves them alone until
//            Apply), and what it reads of the dialogs is copied (the fit slots and switches,
//            the plot options' ticks, the output quantity);
//   Work     on any thread: only those records, its copies and the services it was given
//            (messages, pointer, clock, progress), each of them safe to call from there;
//   Apply    on the state's thread: the result (curves, limits, report lines, fit result,
//            tick captions) into the program state, the redraw and the menus.
//
// RunCommand runs the three in a row (ProgramState::BeginLongRun / EndLongRun), so a script,
// the Python module and the desktop's worker give the same results. Progress and outcome are
// typed values: the run's kind, its points or iterations (model/platform.h), and how it ended.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/platform.h"

namespace quelm {

class ProgramState;

enum class RunKind { kSimulate, kManualFit, kAutoFit, kManualSeparate, kAutoSeparate, kGlobalFit };

// The long command of a menu item; nothing for the others.
std::optional<RunKind> LongRunOf(const std::string& item);
const char* MenuItemOf(RunKind kind);
// A stopped fit keeps the best point it had reached (Auto Fit, Auto Separate, Global Fit); a
// stopped simulation (Simulate, Manual Fit, Manual Separate) leaves the curves as they were.
bool KeepsBestPoint(RunKind kind);

enum class RunEnd { kFinished, kStopped, kFailed };

struct RunOutcome {
    RunKind kind = RunKind::kSimulate;
    RunEnd end = RunEnd::kFinished;
    std::string failure;  // kFailed: the description the message box showed
};

// What Work may use. The desktop's worker gets a message box and a pointer that carry their
// calls to the window's thread and wait there; RunCommand gives the platform's own.
struct RunServices {
    MessageBox& messages;
    Cursor& cursor;
    Clock& clock;
    Progress& progress;
};

class LongRun {
  public:
    virtual ~LongRun() = default;
    LongRun(const LongRun&) = delete;
    LongRun& operator=(const LongRun&) = delete;

    // On the state's thread. Null when nothing is to run: a dialog refused, No to a question,
    // no measured curve (each has said so); the command has then ended.
    static std::unique_ptr<LongRun> Prepare(ProgramState& state, RunKind kind);
    // On any thread, once. Ends normally when the run completed or was stopped (Stopped());
    // a failure it raises leaves the program state as it was before Work.
    virtual void Work(const RunServices& services) = 0;
    // On the state's thread, after Work returned.
    virtual void Apply(ProgramState& state) = 0;
    // On the state's thread, last, whether Work and Apply ended normally or not.
    virtual void Finish(ProgramState& state) { (void)state; }

    RunKind Kind() const { return kind_; }
    bool Stopped() const { return stopped_; }

  protected:
    explicit LongRun(RunKind kind) : kind_(kind) {}
    bool stopped_ = false;

  private:
    RunKind kind_;
};

}  // namespace quelm
