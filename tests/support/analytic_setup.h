// Hand-built records of an analytic run for tests and benchmarks: the parameter set as the
// dialogs transfer it with "Digital simulation" clear, and the tables of A + e = B as the
// mechanism compiler leaves them for the built-in mechanism 1.
#pragma once

#include "model/mechanism.h"
#include "model/parameters.h"

namespace quelm::analytic_setup {

// The dialogs' initial values for case `caseCode` (10 * technique + electrode) and built-in
// mechanism `mechanism`, with f and RT/F from the temperature.
ParameterSet AnalyticParams(int caseCode, int mechanism = 1);

// A + e = B with its species names and reaction text; `nCharge` and `nSpecies` widen the
// counts for the built-in mechanisms with more steps.
MechanismTables SimpleCharge(int nCharge = 1, int nSpecies = 2);

}  // namespace quelm::analytic_setup
