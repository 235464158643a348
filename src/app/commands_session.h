// The File menu's session commands: Open Session and Save Session.
#pragma once

namespace quelm {

class ProgramState;

// Registers mnuOpenSession and mnuSaveSession with the program state.
void RegisterSessionCommands(ProgramState& state);

}  // namespace quelm
