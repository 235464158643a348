#include "gui/desktop.h"

#include "gui/mdi_form1.h"

namespace quelm::gui {

Desktop::Desktop(Platform overrides) {
    Platform platform;
    platform.messages = overrides.messages ? overrides.messages : &messages_;
    platform.files = overrides.files ? overrides.files : &files_;
    platform.clock = overrides.clock ? overrides.clock : &clock_;
    platform.cursor = overrides.cursor ? overrides.cursor : &cursor_;
    state_ = std::make_unique<ProgramState>(platform);
    window_ = std::make_unique<MDIForm1>(*state_);
    messages_.SetParent(window_.get());
    files_.SetParent(window_.get());
}

Desktop::~Desktop() {
    window_.reset();
    state_.reset();
}

}  // namespace quelm::gui
