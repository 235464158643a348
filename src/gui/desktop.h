// The desktop program as one object: the Qt platform services, the program state that uses
// them and the main window over it, made and destroyed in that order.
#pragma once

#include <memory>

#include "app/program_state.h"
#include "gui/qt_platform.h"

namespace quelm::gui {

class MDIForm1;

class Desktop {
  public:
    // Any service given replaces the Qt one (tests answer file dialogs and message boxes).
    explicit Desktop(Platform overrides = {});
    ~Desktop();

    ProgramState& State() { return *state_; }
    MDIForm1& Window() { return *window_; }

  private:
    QtMessageBox messages_{nullptr};
    QtFileDialog files_{nullptr};
    QtClock clock_;
    QtCursor cursor_;
    std::unique_ptr<ProgramState> state_;
    std::unique_ptr<MDIForm1> window_;
};

}  // namespace quelm::gui
