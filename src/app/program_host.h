// What the commands ask of the program's surroundings (the desktop's window, the batch
// runner, a test) and of the simulation, as interfaces in the manner of model/platform.h.
//
// Each hook has a default that is right for a headless run, so a batch run and most tests
// set nothing: the desktop overrides the plot, Exit and Help > Contents; a test overrides
// what it watches or replaces. ProgramState holds them (SetHost, SetSimulator).
#pragma once

#include <string>

#include "analytic/simulate_curve.h"

namespace quelm {

class ProgramState;

class ProgramHost {
  public:
    virtual ~ProgramHost() = default;
    // After a simulation or an import, when there are curves: enables mnuDisplay and mnuData
    // of state.menuBar.
    virtual void EnableCurveMenus(ProgramState& state);
    // The store as the plot options show it (display/plot_curves.h). The default draws on
    // state.platform.plot, a recording surface when nobody gave one; the desktop draws on its
    // plot window, from the window's thread.
    virtual void PlotCurves(ProgramState& state);
    // File > Exit: ends the program at once, without a question. The default does nothing
    // (a batch run notes it and stops reading its script).
    virtual void ExitProgram(ProgramState& state) { (void)state; }
    // Help > Contents: opens the manual in a window. The default does nothing.
    virtual void ShowManual(ProgramState& state) { (void)state; }
    // Display > Curve Table: the curves' points in a table. The default does nothing (a
    // script writes curves with Export Data).
    virtual void ShowCurveTable(ProgramState& state) { (void)state; }
    // Export Plot's picture size: the desktop asks for it (state.pictureSize); false when the
    // user cancelled. The default keeps the values as they are.
    virtual bool AskPictureSize(ProgramState& state) {
        (void)state;
        return true;
    }
    // A finished command says what it did in the status bar ("Session saved: s1.qss"). The
    // default shows nothing (a script's log says it).
    virtual void ShowStatus(ProgramState& state, const std::string& text) {
        (void)state;
        (void)text;
    }
};

// What the simulation of the Simulate command works on: the program's records, lent to the run
// once the dialogs were confirmed (nothing else touches them until the run's result is
// applied), and the services it may use from the thread it runs on.
struct SimulationRun {
    const ParameterSet& params;
    const MechanismTables& tables;
    CurveStore& store;
    PlotLimits& limits;
    SimulationServices services;  // messages, Overlap, progress, digital engine, output quantity
};

// The simulation of the Simulate command, run once the dialogs are confirmed and before the
// redraw; a RunStopped or any failure it raises leaves the program's store and limits as
// they were (app/long_run.h). A test replaces it to watch the command's frame or to run a
// simulation of its own.
class CurveSimulator {
  public:
    virtual ~CurveSimulator() = default;
    // The default: SimulateCurve on the run's records with its services.
    virtual void Simulate(SimulationRun& run);
};

}  // namespace quelm
