// The digital simulation the driver calls: the accurate engine by default, the fixed-grid
// engine of the earlier versions when the parameter set asks for it (FixedGrid), and the
// choice of solver by electrode geometry.
#pragma once

#include <string>

#include "digital/digital_outcome.h"
#include "model/curve_store.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/platform.h"

namespace quelm {

// The fixed-grid engine reproduces the earlier curves of the linear ramp in the scan modes only.
inline constexpr const char* kFixedGridProgrammeMessage =
    "Error: the staircase, a programme of segments and a rest run on the accurate engine; "
    "please clear \"fixed grid (earlier results)\" in the Mechanism dialog.";

// Species on the electrode surface (model/surface.h) run on the accurate engines: not on the
// fixed grid, and on the microdisc not with W + X = Y + Z reactions (its whole-system Newton
// steps carry no amounts on the surface).
inline constexpr const char* kFixedGridSurfaceMessage =
    "Error: adsorbed species run on the accurate engine; please clear \"fixed grid (earlier "
    "results)\" in the Mechanism dialog.";
inline constexpr const char* kMicrodiscSurfaceMessage =
    "Error: the microdisc engine does not simulate adsorbed species together with W + X = Y + Z "
    "reactions yet; please choose another electrode or a scheme without one of them.";

// Same contract as SimulateDigital (digital/simulate_digital.h): fills W(., 1..NCharge) and
// Csurf, and returns what happened: simulated, refused (nothing simulated, with the message
// that says why) or failed (with the failure). It shows nothing; the caller reports the
// outcome. A stop asked through `progress` (may be null) ends the run by raising RunStopped.
DigitalOutcome RunDigitalSimulation(const ParameterSet& params, const MechanismTables& mech,
                                    CurveStore& store, Progress* progress = nullptr);

}  // namespace quelm
