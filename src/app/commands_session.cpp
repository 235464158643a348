#include "app/commands_session.h"

#include "app/program_session.h"
#include "app/program_state.h"
#include "files/safe_file.h"
#include "files/session.h"

namespace quelm {

void RegisterSessionCommands(ProgramState& state) {
    ProgramState* s = &state;
    s->RegisterCommand("mnuOpenSession", [s] {
        const std::string path = s->platform.files->OpenFileName(kSessionFilter);
        if (path.empty()) return;
        s->OpenSession(path);
    });
    s->RegisterCommand("mnuSaveSession", [s] {
        const std::string path = s->platform.files->SaveFileName(kSessionFilter);
        if (path.empty()) return;
        std::string reason;
        if (!SaveSessionFile(*s, path, &reason)) {
            s->platform.messages->Show(WriteErrorMessage("Save Session", path, reason));
            s->Host().ShowStatus(*s, "Save Session failed: nothing was saved");
            return;
        }
        s->NoteRecentFile(path, ProgramState::RecentKind::kSession);
        s->savedVersion = s->ChangeCount();
        s->Host().ShowStatus(*s, "Session saved: " + path);
    });
}

}  // namespace quelm
