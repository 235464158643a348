// The program itself set up for fits: a cyclic voltammogram, analytic or digital, whose
// E0, ks and C are ticked for fitting. Shared by the fit tests and benchmarks.
#pragma once

#include <initializer_list>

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
void EnterWave(ProgramState& s, const Wave& w);

// A cyclic sweep of `points` points (half of them per sweep) from 0.5 V to -0.5 V and back
// at 0.1 V/s, where a ks of 0.03 cm/s makes the wave quasi-reversible; analytic simulation
// of mechanism `mechanism`, or digital simulation of the start-up scheme A + e = B.
void ConfigureCyclic(ProgramState& s, int points, bool digital, int mechanism = 1);

// A fit slot of the Chemicals dialog ticked with the bounds `lo` to `hi`.
struct SlotBounds {
    int code;
    const char* lo;
    const char* hi;
};
void TickSlots(ProgramState& s, std::initializer_list<SlotBounds> slots);

// Ticks the three fit slots of the wave (C of species 1, ks and E0 of reaction 1) with
// bounds that hold both the start and the generating values.
void TickWave(ProgramState& s);

// C, D (of species 1), ks and E0 ticked with bounds wide enough for the global fits.
void TickWaveAndD(ProgramState& s);

// Simulates the dialogs as they stand into curve 1, as the measured curve of a fit.
void SimulateMeasured(ProgramState& s);

}  // namespace quelm::fit_program
