// Initial concentrations: the captions Cinit(1..6) of the Chemicals dialog, which the
// parameter transfer reads back as the concentrations a simulation starts from.
//
// FormExpr::C_Change recomputes them from the typed concentrations C(1..6): first each in the
// display format "0.###e-#"; with pre-equilibration, each charge-transfer couple brought to
// its Nernst ratio at the starting potential, then each X = Y and each W + X = Y + Z reaction
// to its equilibrium constant (one pass each, every step reading the rounded captions the
// previous one left); with preconcentration, species 2 = C(1) x PreconcentrationFactor.
//
// Every number a step reads (typed texts and captions) must be a whole number text; a step
// that cannot be computed (a text that is not a number, a division by zero, a negative
// discriminant, a link to no species) leaves the captions it would have written as they are.
#pragma once

#include <string>

#include "model/constants.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/tables.h"

namespace quelm {

// A concentration text as the caption shows it: a number in "0.###e-#"; a text that is not
// a number is shown unchanged.
std::string DisplayedConcentration(const std::string& text);

// Extent x of the forward reaction W + X = Y (+ Z) that brings the concentrations to the
// equilibrium constant K; fourSpecies tells whether Z takes part. Root: x2 when x1 < 0,
// else x1 when x2 < 0, else the smaller. Raises RunError when it cannot be solved (K = 1
// with four species, a negative discriminant).
double EquilibriumExtent(double K, double cW, double cX, double cY, double cZ, bool fourSpecies);

// What the initial state of a simulation is computed from, besides the parameter set: the
// dialog's switches and the typed (analytical) concentrations, read once, so that a fit can
// recompute the state for every parameter vector it tries, on any thread.
struct InitialStateRule {
    bool preEquilibration = false;
    bool preconcentration = false;
    Table1<double, kMaxSpecies> analytical{};     // typed C(1..6)
    Table1<bool, kMaxChem2> fourSpecies{};        // W + X = Y + Z row j has its Z
    double ePre = 0.0, rStir = 0.0, pConst = 0.0, tPre = 0.0;  // preconcentration fields

    bool Active() const { return preEquilibration || preconcentration; }
};

// The initial concentrations p.C[1..6] from rule.analytical and the parameter set's E0, n,
// Estart, f, kf / kb (or Keq where kb is 0), D(1), Area, Viscosity and ElectrodeVolume: the
// steps of C_Change without the captions' display rounding. A step that cannot be computed
// leaves the concentrations it would have written as they are, as C_Change does.
void ApplyInitialState(const InitialStateRule& rule, const MechanismTables& mech, ParameterSet& p);

}  // namespace quelm
