// The main window's menu bar as data: every menu and item with its name, caption (the &
// marks the access key) and enabled state. The Qt main window builds its menus from it and
// follows its changes; the commands enable and disable through it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quelm {

struct MenuItem {
    std::string name;     // "mnuSimulate"
    std::string caption;  // "&Simulate"
    bool enabled = true;
    std::vector<MenuItem> items;  // a menu or submenu; empty for a command
    // The standard key that also chooses the item ("Ctrl+O", "F5"), in Qt's portable text;
    // the access keys of the captions stay as they are.
    std::string shortcut;
};

class MenuBar {
  public:
    // The program's menus in their start-up state.
    MenuBar();

    const std::vector<MenuItem>& Menus() const { return menus_; }
    // The menu or item of that name; nullptr when there is none.
    const MenuItem* Find(const std::string& name) const;
    // True when the item and every menu above it are enabled: the user can choose it.
    bool Available(const std::string& name) const;
    // The item's own enabled state. An unknown name raises RunError.
    bool Enabled(const std::string& name) const;
    void SetEnabled(const std::string& name, bool enabled);
    void FlipEnabled(const std::string& name) { SetEnabled(name, !Enabled(name)); }
    // Every command item (menus and submenus left out), in menu order.
    std::vector<std::string> CommandNames() const;

    int Version() const { return version_; }
    std::function<void()> OnChange;

  private:
    MenuItem& Item(const std::string& name);
    std::vector<MenuItem> menus_;
    int version_ = 0;
};

}  // namespace quelm
