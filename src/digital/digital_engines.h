// The digital simulation the driver calls: the accurate engine by default, the fixed-grid
// engine of the earlier versions when the parameter set asks for it (FixedGrid), and the
// choice of solver by electrode geometry.
#pragma once

#include <string>

#include "model/curve_store.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/platform.h"

namespace quelm {

// The fixed-grid engine reproduces the earlier curves of the linear ramp in the scan modes only.
inline constexpr const char* kFixedGridProgrammeMessage =
    "Error: the staircase, a programme of segments and a rest run on the accurate engine; "
    "please clear \"fixed grid (earlier results)\" in the Mechanism dialog.";

// Same contract as SimulateDigital (digital/simulate_digital.h): fills W(., 1..NCharge) and
// Csurf; a refused scheme or programme shows its message and returns false (nothing
// simulated); a run-time failure shows the "CV Error: " message and returns true. A stop
// asked through `progress` (may be null) ends the run by raising RunStopped.
bool RunDigitalSimulation(const ParameterSet& params, const MechanismTables& mech,
                          CurveStore& store, MessageBox& messages, Progress* progress = nullptr);

}  // namespace quelm
