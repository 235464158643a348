// Closed forms the simulated curves are checked against, shared by the tests of both
// simulators and the benchmarks; the source of each is named beside it.
#pragma once

#include <cmath>
#include <vector>

#include "model/parameters.h"

namespace quelm::reference {

// n F A C of species `species` (C in mol/cm3, from the dialog's mol/L), with the n of
// charge reaction 1.
double Faradaic(const ParameterSet& p, int species = 1);

// Randles-Sevcik: ip = 0.4463 n F A C sqrt(n f v D) (Randles, Trans. Faraday Soc. 44 (1948)
// 327; Sevcik, Collect. Czech. Chem. Commun. 13 (1948) 349; Nicholson and Shain, Anal. Chem.
// 36 (1964) 706).
double RandlesSevcik(const ParameterSet& p);

// Cottrell, Z. Phys. Chem. 42 (1903) 385: i = n F A C sqrt(D / (pi t)).
double Cottrell(const ParameterSet& p, double t);

// Reversible A + ne = B with equal D and no B at the start: the surface concentration of A
// follows the potential, C / (1 + exp(-n f (E - E0))), and the current is the superposition of
// Cottrell responses to its changes (Duhamel's theorem; Bard and Faulkner, Electrochemical
// Methods, 2nd ed. 2001, ch. 5.8 and 7.3). Potential E[m] holds from t = starts[m]; the
// result is the current at time t.
double SuperposedCurrent(const ParameterSet& p, const std::vector<double>& E,
                         const std::vector<double>& starts, double t);

// A peak read off a curve: its current and potential.
struct Reading {
    double current = NAN;
    double potential = NAN;
};

// The largest value, refined by the parabola through it and its neighbours so the potential
// is not tied to the grid.
Reading PeakOf(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace quelm::reference
