// The fit and separation commands of the Run menu over the program state.
#pragma once

#include "fit/fit_commands.h"

namespace quelm {

class ProgramState;

// What a fit command needs, taken from the program state: its records, the Chemicals
// dialog's fit slots, the plot options and the platform. threads 0 uses every core.
FitEnvironment FitEnvironmentOf(ProgramState& state, int threads = 0);

// Registers mnuManualFit, mnuAutoFit, mnuManualSeparate and mnuAutoSeparate. The values of
// the last automatic fit live with the registered commands for the life of the state.
void RegisterFitCommands(ProgramState& state);

}  // namespace quelm
