// The whole program on a test platform, and the commands' hooks (app/program_host.h) as a test
// watches or replaces them. Each hook object puts itself in place while it lives and puts back
// what was there before, so a test cannot leave the state pointing at a hook that is gone.
#pragma once

#include <functional>
#include <utility>

#include "app/program_state.h"

namespace quelm {

// Advances 1.5 s at each reading, from 100 s after midnight: a command that reads the clock
// at its start and at its end took 1.5 s.
class StepClock : public Clock {
  public:
    double SecondsSinceMidnight() override { return now += 1.5; }
    double now = 100;
};

// A program whose message boxes are kept, whose file dialogs answer what the test queued, whose
// clock steps and whose pointer counts its waits; the rest is headless.
struct TestProgram {
    MessageLog log;
    ScriptedFileDialog files;
    StepClock clock;
    CountingCursor cursor;
    ProgramState state{Platform{&log, &files, &clock, &cursor}};
};

// The Simulate command's simulation is `run` while this lives: a stand-in for the engine, or a
// watch on the command's frame. It gets the run's records (the program state's copy) to write.
class SimulationBy final : public CurveSimulator {
  public:
    SimulationBy(ProgramState& state, std::function<void(SimulationRun&)> run)
        : state_(state), previous_(&state.Simulator()), run_(std::move(run)) {
        state.SetSimulator(this);
    }
    SimulationBy(ProgramState& state, std::function<void()> run)
        : SimulationBy(state, [watch = std::move(run)](SimulationRun&) { watch(); }) {}
    ~SimulationBy() override { state_.SetSimulator(previous_); }
    SimulationBy(const SimulationBy&) = delete;
    SimulationBy& operator=(const SimulationBy&) = delete;

    void Simulate(SimulationRun& run) override { run_(run); }

  private:
    ProgramState& state_;
    CurveSimulator* previous_;
    std::function<void(SimulationRun&)> run_;
};

// Counts the plots, exits and manual openings while it lives. A plot is only counted (nothing
// is drawn) unless `plot` is given, which runs instead; the curve menus are enabled as ever.
class CountingHost final : public ProgramHost {
  public:
    explicit CountingHost(ProgramState& state, std::function<void()> onPlot = {})
        : plot(std::move(onPlot)), state_(state), previous_(&state.Host()) {
        state.SetHost(this);
    }
    ~CountingHost() override { state_.SetHost(previous_); }
    CountingHost(const CountingHost&) = delete;
    CountingHost& operator=(const CountingHost&) = delete;

    void PlotCurves(ProgramState&) override {
        ++plots;
        if (plot) plot();
    }
    void ExitProgram(ProgramState&) override { ++exits; }
    void ShowManual(ProgramState&) override { ++manuals; }

    std::function<void()> plot;
    int plots = 0;
    int exits = 0;
    int manuals = 0;

  private:
    ProgramState& state_;
    ProgramHost* previous_;
};

}  // namespace quelm
