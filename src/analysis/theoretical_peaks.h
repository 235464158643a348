// Textbook peak (or limiting) currents and peak (or half-wave) potentials for a reversible and
// an irreversible electron transfer of every charge-transfer reaction, from the parameter set
// alone, as a check against simulated or measured curves.
#pragma once

#include <optional>

#include "display/text_output.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/platform.h"

namespace quelm {

// The four results of one reaction; a value the selected case does not form stays empty.
struct TheoreticalValues {
    std::optional<double> IpRev;
    std::optional<double> ERev;
    std::optional<double> IpIrr;
    std::optional<double> EIrr;
};

// The values of charge reaction i (1..3) for the parameter set's mechanism, technique and
// electrode. Raises RunError on an arithmetic failure (a zero diffusion coefficient, ...).
TheoreticalValues TheoreticalValuesFor(const ParameterSet& params, int i);

// Shows the Result window and prints the heading and two lines per charge reaction. The
// parameter set must have been transferred from the dialogs before. A run-time failure is
// reported in a message box and ends the listing.
void TheoreticalPeaks(const ParameterSet& params, const MechanismTables& mech, ResultText& results,
                      MessageBox& messages);

}  // namespace quelm
