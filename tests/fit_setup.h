// A small stand-in program for the fit tests: two sigmoidal waves whose height, position and
// steepness follow C, E0 and ks, simulated into the store the way the program's simulation
// does it (slot rule, components in W, total in the current curve, dialog values back into
// the parameter set at the end). Cheap, so the fit machinery is tested on its own.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_platform.h"
#include "display/text_output.h"
#include "fit/fit_commands.h"
#include "model/constants.h"
#include "model/curve_store.h"

namespace quelm::fit_test {

// The toy's failure: a first wave beyond 0.25 V is reported like a failed simulation and
// leaves the store's curve as it was.
inline constexpr double kFailingE0 = 0.25;

inline bool SimulateWaves(const ParameterSet& p, const MechanismTables& mech, CurveStore& s,
                          PlotLimits& limits, MessageBox& box) {
    SelectCurveSlot(s, p.FitMode, false);
    s.NP = 200;
    for (int i = 1; i <= s.NP; ++i) s.X(i) = 0.3 - 0.003 * (i - 1);
    if (p.E0[1] > kFailingE0) {
        box.Show(
            "Analytical simulation Error: Overflow! Please try again by other initial values.");
        return false;
    }
    limits.Ymax = 0.0;
    for (int i = 1; i <= s.NP; ++i) {
        double total = 0.0;
        for (int j = 1; j <= mech.NCharge; ++j) {
            const double steep = 0.5 + 3.0 * p.ks[j];
            const double w =
                0.01 * p.C[2 * j - 1] / (1.0 + std::exp(p.f * steep * (s.X(i) - p.E0[j])));
            s.W(i, j) = w;
            total += w;
        }
        s.W(i, mech.NCharge + 1) = total;
        s.Y(i, s.CurrentCurve) = total;
        limits.Ymax = std::max(limits.Ymax, total);
    }
    s.FirstPoint = 1;
    s.LastPoint = s.NP;
    return true;
}

class FakeClock : public Clock {
  public:
    explicit FakeClock(std::vector<double> readings) : readings_(std::move(readings)) {}
    double SecondsSinceMidnight() override {
        const double t = readings_[next_ < readings_.size() - 1 ? next_ : readings_.size() - 1];
        ++next_;
        return t;
    }

  private:
    std::vector<double> readings_;
    std::size_t next_ = 0;
};

using quelm::CountingCursor;

// The program: records, "dialog" values that the transfer puts back, fit slots, platform.
struct ToyProgram {
    ParameterSet params;
    ParameterSet dialog;  // what the dialogs hold; the transfer copies it into params
    MechanismTables mech;
    std::unique_ptr<CurveStore> store = std::make_unique<CurveStore>();
    PlotLimits limits;
    FitSlots slots;
    ResultText results;
    RecordingMessageBox messages;
    FakeClock clock{{100.0, 102.5}};
    CountingCursor cursor;
    bool overlapBox = true;
    bool overlap = false;
    bool rejectDialogs = false;
    int plots = 0;
    int transfers = 0;
    std::unique_ptr<FitRun> run = std::make_unique<FitRun>();

    ToyProgram() {
        mech.NSpecies = 4;
        mech.NCharge = 2;
        dialog.f = kFaraday / kGasConstant / dialog.Temperature;
        dialog.C[1] = 1e-3;
        dialog.C[3] = 5e-4;
        dialog.E0[1] = 0.0;
        dialog.E0[2] = -0.15;
        dialog.ks[1] = 0.01;
        dialog.ks[2] = 1.0;
        Transfer();
    }

    void Transfer() {
        const bool fitMode = params.FitMode;
        const auto elapsed = params.ElapsedTime;
        params = dialog;
        params.FitMode = fitMode;
        params.ElapsedTime = elapsed;
        ++transfers;
    }

    // Simulates the dialog values as curve 1, the measured curve of a fit.
    void Measure() {
        Transfer();
        SimulateWaves(params, mech, *store, limits, messages);
    }

    void Tick(int code, const std::string& lo, const std::string& hi) {
        slots[code].ticked = slots[code].visible = true;
        slots[code].minText = lo;
        slots[code].maxText = hi;
    }

    FitEnvironment Environment(int threads) {
        FitEnvironment env(FitRecords{params, mech, *store, limits}, results, messages, clock,
                           cursor);
        env.chemicalsOK = [this] {
            Transfer();
            return !rejectDialogs;
        };
        env.readFitSlots = [this] { return slots; };
        env.setFitCaption = [this](int code, const std::string& text) {
            slots[code].caption = text;
        };
        env.untickOverlap = [this] { overlapBox = false; };
        env.overlap = [this] { return overlap; };
        env.plotCurves = [this] { ++plots; };
        env.simulate = [this](MessageBox& box) {
            // A failed simulation ends before the transfer: the trial values stay.
            if (SimulateWaves(params, mech, *store, limits, box)) Transfer();
        };
        env.simulatePrivate = [](const ParameterSet& p, const MechanismTables& t, CurveStore& s,
                                 PlotLimits& l,
                                 MessageBox& box) { SimulateWaves(p, t, s, l, box); };
        env.threads = threads;
        return env;
    }
};

}  // namespace quelm::fit_test
