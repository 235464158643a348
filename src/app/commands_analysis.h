// The Analysis menu's curve analyses: Find Peak, Find Halfwave E and Theoretical Peak.
#pragma once

namespace quelm {

class ProgramState;

// Registers mnuFindPeak, mnuFindHalfwaveE and mnuTheoPeak with the program state. The peak
// tables live with the registered command for the life of the state.
void RegisterAnalysisCommands(ProgramState& state);

}  // namespace quelm
