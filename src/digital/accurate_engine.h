// The accurate one-dimensional digital engine: conservative finite volumes on an exponentially
// expanding grid (Feldberg, J. Electroanal. Chem. 127 (1981) 1) with the true face areas and
// volumes of the plane, sphere and cylinder; each species with its own diffusion coefficient;
// convection with the Levich velocity profile at the rotating disk (Levich, Physicochemical
// Hydrodynamics, 1962); a closed layer for the thin film; second-order variable-step BDF
// time integration (Britz, Digital Simulation in Electrochemistry, 3rd ed., Springer 2005,
// ch. 6) restarted with expanding sub-steps after every potential jump (Feldberg and
// Goldstein, J. Electroanal. Chem. 397 (1995) 1); the ohmic drop solved together with the
// concentrations in every step.
//
// The grid node 0 lies on the electrode: its value is the surface concentration that the
// current, the Butler-Volmer rates and Csurf use; every other node holds its box's value.
// Species on the surface (model/surface.h) are unknowns of that node's system beside its
// concentrations: their amounts' balances (surface couples, surface chemistry, adsorption
// from the solution at x = 0, Langmuir or Frumkin) stepped with the same BDF.
#pragma once

#include "digital/digital_scheme.h"
#include "digital/time_stepping.h"
#include "model/curve_store.h"
#include "model/platform.h"

namespace quelm {

// How finely the engine resolves space and time. The defaults meet the closed forms of the
// cross-check suite; tests/digital_accuracy_test.cpp tightens them to show convergence (the
// DC plateau against Cottrell: 6e-5 with the defaults, 4e-4 with the earlier jump steps).
struct DigitalAccuracy {
    // Largest n f dE of one sub-step of a sweep (dimensionless potential change).
    double sweepStep = 0.1;
    // First sub-step after a potential jump, as a fraction of the stage it starts.
    double firstStepFraction = 3e-3;
    // Ratio of consecutive sub-steps after a jump.
    double stepGrowth = 1.04;
    // The sub-steps after a jump (a pulse, a square-wave half-period, a drop, a staircase
    // step): `evenSteps` equal ones (time_stepping.h: PlanEvenSteps), or the earlier plan of
    // ExpandingStepCount(stepGrowth, firstStepFraction) steps growing by stepGrowth (68 at
    // the defaults), whose curves it reproduces bit for bit. Schemes with an ohmic drop and
    // the hold before a sweep keep the expanding steps with either.
    enum class JumpSteps { kEven, kExpanding };
    JumpSteps jumpSteps = JumpSteps::kEven;
    int evenSteps = 20;
    // The same for the one step's hold at the start of a sweep.
    double sweepStartGrowth = 1.25;
    // First box over the shortest diffusion (or reaction) length of the run.
    double firstBox = 0.05;
    // Ratio of neighbouring box widths.
    double gridExpansion = 1.05;
    // Beyond nearRegion diffusion lengths of the shortest time, the ratio grows to this.
    double farExpansion = 1.2;
    double nearRegion = 3.0;
    // Outer boundary in diffusion lengths sqrt(D t) of the whole run.
    double extent = 6.0;
};

// Writes W(p, 1..chargeCount) (A, reduction positive) and Csurf(p, 1..speciesCount) (mol/L;
// an adsorbed species' amount Γ in mol/cm2)
// for every point of the programme already in the store. The scheme and programme must have
// passed SchemeRefusal and ProgrammeRefusal. Raises RunError on a numerical failure and
// RunStopped when `progress` (may be null) asks to stop between points. Returns what the run
// did (steps, factorisations, Newton iterations).
StepCounters SimulateAccurate(const DigitalScheme& scheme, const PotentialProgramme& programme,
                              CurveStore& store, Progress* progress,
                              const DigitalAccuracy& accuracy = DigitalAccuracy{});

}  // namespace quelm
