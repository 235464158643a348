// The inlaid microdisc simulated in two dimensions: diffusion in the half-space above a disc of
// radius Radius in an insulating plane, for the user's reaction scheme under every technique.
//
// The half-space is mapped onto a rectangle by oblate spheroidal coordinates with the
// arctangent stretch of Amatore and Fosset (J. Electroanal. Chem. 328 (1992) 21), which
// removes the edge singularity and makes the steady state linear in the mapped coordinate;
// finite volumes on that rectangle, fully implicit steps (backward Euler, then second-order
// backward differences). The electrode equations of every disc cell are solved through a
// Schur complement of the factorised diffusion matrix, so a potential step costs one sparse
// solve, one small dense solve and the disc cells' response. The linear algebra (Eigen) lives in
// disc2d.cpp only. Species on the surface (model/surface.h) have an amount on every disc cell,
// solved in that dense system with the cell's surface concentrations (no diffusion along the
// surface).
#pragma once

#include "digital/digital_scheme.h"
#include "digital/time_stepping.h"
#include "model/curve_store.h"
#include "model/platform.h"

namespace quelm {

// Grid and time-step refinement: 1 is the default accuracy, 2 roughly halves every spacing.
struct DiscAccuracy {
    double refine = 1.0;
};

// What one simulation used: grid cells, time steps and matrix factorisations.
struct DiscRunInfo {
    int Cells = 0;
    int TimeSteps = 0;
    int Factorisations = 0;
    StepCounters counters;  // the same, with the Newton iterations
};

// Writes W(p, 1..chargeCount) (A, reduction positive) and Csurf(p, 1..speciesCount) (mol/L,
// averaged over the disc) for every point of the programme already in the store, the point's
// stages as ProgrammeAt gives them; an adsorbed species' Csurf is its mean amount Γ (mol/cm2). The
// current is the flux over the disc of the scheme's radius. With Ru > 0 the interfacial potential E
// = Eapp + Ru I is solved implicitly in every step; the charging current is the driver's. The
// scheme and programme must have passed SchemeRefusal and ProgrammeRefusal. Raises RunError for a
// failure and RunStopped when progress (may be null) asks to stop between points. All state is
// local to the call, so simulations may run in parallel threads.
DiscRunInfo SimulateMicrodisc(const DigitalScheme& scheme, const PotentialProgramme& programme,
                              CurveStore& store, Progress* progress,
                              const DiscAccuracy& accuracy = DiscAccuracy{});

}  // namespace quelm
