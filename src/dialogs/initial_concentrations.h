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

namespace quelm {

// A concentration text as the caption shows it: a number in "0.###e-#"; a text that is not
// a number is shown unchanged.
std::string DisplayedConcentration(const std::string& text);

// Extent x of the forward reaction W + X = Y (+ Z) that brings the concentrations to the
// equilibrium constant K; fourSpecies tells whether Z takes part. Root: x2 when x1 < 0,
// else x1 when x2 < 0, else the smaller. Raises RunError when it cannot be solved (K = 1
// with four species, a negative discriminant).
double EquilibriumExtent(double K, double cW, double cX, double cY, double cZ, bool fourSpecies);

}  // namespace quelm
