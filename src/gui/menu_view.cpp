#include "gui/menu_view.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace quelm::gui {

MenuView::MenuView(const MenuBar& model, QMenuBar* bar, Dispatch dispatch)
    : QObject(bar), model_(model), dispatch_(std::move(dispatch)) {
    for (const MenuItem& menuItem : model_.Menus()) {
        if (menuItem.items.empty()) {
            QAction* action = bar->addAction(QString::fromStdString(menuItem.caption));
            action->setObjectName(QString::fromStdString(menuItem.name));
            actions_[menuItem.name] = action;
            ConnectCommand(action, menuItem.name);
            continue;
        }
        QMenu* menu = bar->addMenu(QString::fromStdString(menuItem.caption));
        menu->setObjectName(QString::fromStdString(menuItem.name));
        menu->menuAction()->setObjectName(QString::fromStdString(menuItem.name));
        actions_[menuItem.name] = menu->menuAction();
        AddItems(menu, menuItem.items);
    }
    Refresh();
}

void MenuView::AddItems(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (!item.items.empty()) {
            QMenu* sub = menu->addMenu(QString::fromStdString(item.caption));
            sub->setObjectName(QString::fromStdString(item.name));
            sub->menuAction()->setObjectName(QString::fromStdString(item.name));
            actions_[item.name] = sub->menuAction();
            AddItems(sub, item.items);
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(item.caption));
        action->setObjectName(QString::fromStdString(item.name));
        actions_[item.name] = action;
        ConnectCommand(action, item.name);
    }
}

void MenuView::ConnectCommand(QAction* action, const std::string& name) {
    // Esc stops a run only from the main window, through the window's own key (it may ask
    // first); the menu item itself stops at once.
    if (const MenuItem* item = model_.Find(name); item && !item->shortcut.empty()) {
        action->setShortcut(QKeySequence(QString::fromStdString(item->shortcut)));
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, [this, name] { dispatch_(name); });
}

void MenuView::SetRunning(bool running) {
    running_ = running;
    Refresh();
}

void MenuView::Refresh() {
    for (auto& [name, action] : actions_) {
        const MenuItem* item = running_ ? nullptr : model_.Find(name);
        const bool enabled = running_ ? name == "mnuStop" : item != nullptr && item->enabled;
        if (action->isEnabled() != enabled) action->setEnabled(enabled);
    }
}

QAction* MenuView::Action(const std::string& name) const {
    auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

}  // namespace quelm::gui
