// The program itself set up for fits: a cyclic voltammogram, analytic or digital, whose
// E0, ks and C are ticked for fitting. Shared by the fit tests and benchmarks.
#pragma once

#include <string>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "model/number_text.h"

namespace quelm::fit_program {

// Values that generate the measured curve, and the start a fit is given: E0 + 30 mV, ks a
// factor 10 off and C + 20 %. The start's ks lies below the generating one: the current
// depends on ks about as on log ks, so from above every Gauss-Newton step would take ks
// below zero, and the bounds rule keeps it where it is. A start far into the irreversible
// range would do no better: there E0 and log ks act on the curve almost as one.
struct Wave {
    double E0 = 0.1;
    double ks = 0.03;
    double C = 1e-3;
};
inline constexpr Wave kGenerating{0.1, 0.03, 1e-3};
inline constexpr Wave kStart{0.13, 0.003, 1.2e-3};

// Writes a wave into the Chemicals dialog's entries of reaction 1 and species 1.
inline void EnterWave(ProgramState& s, const Wave& w) {
    s.formExpr.Eze(1).SetText(NumberText(w.E0));
    s.formExpr.ks(1).SetText(NumberText(w.ks));
    s.formExpr.C(1).SetText(NumberText(w.C));
}

// A cyclic sweep of `points` points (half of them per sweep) from 0.5 V to -0.5 V and back
// at 0.1 V/s, where a ks of 0.03 cm/s makes the wave quasi-reversible; analytic simulation
// of mechanism `mechanism`, or digital simulation of the start-up scheme A + e = B.
inline void ConfigureCyclic(ProgramState& s, int points, bool digital, int mechanism = 1) {
    if (s.formMech.CheckDigital.Value() != digital) s.formMech.CheckDigital.SetValue(digital);
    if (!digital) s.formMech.mech.Select(mechanism);
    const int perSweep = points / 2;
    s.formIns.Estart.SetText("0.5");
    s.formIns.Eend.SetText("-0.5");
    s.formIns.V.SetText("0.1");
    s.formIns.Estep.SetText(NumberText(1.0 / (perSweep - 1)));
    s.formIns.ComboScan.SetListIndex(1);  // "cycle"
    EnterWave(s, kGenerating);
}

// Ticks the three fit slots of the wave (C of species 1, ks and E0 of reaction 1) with
// bounds that hold both the start and the generating values.
inline void TickWave(ProgramState& s) {
    const struct {
        int code;
        const char* lo;
        const char* hi;
    } slots[] = {{1, "1e-4", "1e-2"}, {7, "1e-4", "100"}, {13, "-0.2", "0.3"}};
    for (const auto& slot : slots) {
        s.formExpr.CheckFitted(slot.code).SetValue(true);
        s.formExpr.TextCmin(slot.code).SetText(slot.lo);
        s.formExpr.TextCmax(slot.code).SetText(slot.hi);
    }
}

// Simulates the dialogs as they stand into curve 1, as the measured curve of a fit.
inline void SimulateMeasured(ProgramState& s) {
    s.formExpr.OK();
    FitEnvironment env = FitEnvironmentOf(s, 1);
    env.simulate(*s.platform.messages);
}

}  // namespace quelm::fit_program
