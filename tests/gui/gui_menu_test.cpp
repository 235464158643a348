// The window's menu bar is the program's menu bar model shown: every menu and item of the
// model, in its order, under its name and caption, enabled as the model says and following it.
#include <QMenu>
#include <QMenuBar>
#include <QtTest>
#include <functional>

#include "gui_fixture.h"

using namespace quelm;
using namespace quelm::gui;

class GuiMenuTest : public DesktopTest {
    Q_OBJECT
  private slots:
    void EveryModelItemIsAnActionInItsPlace();
    void ActionsFollowTheModelsEnabledState();
    void NoTwoActionsShareAShortcut();
};

void GuiMenuTest::EveryModelItemIsAnActionInItsPlace() {
    // The actions of one Qt menu (or of the bar) against the model's items, depth first.
    std::function<void(const std::vector<MenuItem>&, const QList<QAction*>&)> compare =
        [&](const std::vector<MenuItem>& items, const QList<QAction*>& actions) {
            QList<QAction*> shown;
            for (QAction* action : actions)  // Recent Files is the window's own list
                if (!action->isSeparator() && action->objectName() != "mnuRecent") shown << action;
            QCOMPARE(shown.size(), qsizetype(items.size()));
            for (std::size_t k = 0; k < items.size(); ++k) {
                const MenuItem& item = items[k];
                QAction* action = shown[qsizetype(k)];
                const QString name = QString::fromStdString(item.name);
                QCOMPARE(action->objectName(), name);
                QCOMPARE(action->text(), QString::fromStdString(item.caption));
                QVERIFY2(action->isEnabled() == item.enabled, qPrintable(name));
                QVERIFY2((action->menu() != nullptr) == !item.items.empty(), qPrintable(name));
                if (action->menu()) compare(item.items, action->menu()->actions());
                if (QTest::currentTestFailed()) return;
            }
        };
    compare(State().menuBar.Menus(), Main().menuBar()->actions());
}

void GuiMenuTest::ActionsFollowTheModelsEnabledState() {
    MenuBar& model = State().menuBar;
    for (const std::string& name : model.CommandNames()) {
        QAction* action = Item(name.c_str());
        const bool before = model.Enabled(name);
        model.FlipEnabled(name);
        QVERIFY2(action->isEnabled() == !before, name.c_str());
        model.FlipEnabled(name);
        QVERIFY2(action->isEnabled() == before, name.c_str());
    }
    // A menu disabled in the model is disabled as a whole in the window.
    QVERIFY(!Item("mnuData")->isEnabled());
    model.SetEnabled("mnuData", true);
    QVERIFY(Item("mnuData")->isEnabled());
}

void GuiMenuTest::NoTwoActionsShareAShortcut() {
    // Qt runs neither action of an ambiguous shortcut.
    QList<QAction*> actions = Main().menuBar()->actions();
    for (qsizetype k = 0; k < actions.size(); ++k)
        if (QMenu* menu = actions[k]->menu()) actions << menu->actions();
    QMap<QString, QString> owners;
    for (QAction* action : actions)
        for (const QKeySequence& key : action->shortcuts()) {
            const QString text = key.toString();
            QVERIFY2(!owners.contains(text), qPrintable(text + ": " + owners.value(text) + " and " +
                                                         action->objectName()));
            owners.insert(text, action->objectName());
        }
    QVERIFY(!owners.contains("Esc"));  // the main window's own key: a dialog's Esc is the dialog's
}

QTEST_MAIN(GuiMenuTest)
#include "gui_menu_test.moc"
