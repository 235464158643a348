// Help > Contents opens the manual QuelmDoc.htm in a window of the program; without a
// manual the user is told where it was looked for.
#include <QAction>
#include <QMenu>
#include <QTextBrowser>
#include <QtTest>

#include "gui/form_manual.h"
#include "gui_fixture.h"

using namespace quelm;
using namespace quelm::gui;

class GuiManualTest : public DesktopTest {
    Q_OBJECT
  private slots:
    void cleanup() {
        Stop();
        qunsetenv("QUELM_MANUAL");
    }

    void ContentsOpensTheManualFromTheHelpMenu() {
        QMenu* help = Child<QMenu>(&Main(), "mnuHelp");
        QAction* contents = Item("mnuContents");
        QCOMPARE(help->actions().first(), contents);

        contents->trigger();
        FormManual* manual = Main().Manual();
        QVERIFY(manual->isVisible());
        QVERIFY(manual->Browser()->source().toLocalFile().endsWith("QuelmDoc.htm"));
        const QString text = manual->Browser()->toPlainText();
        QVERIFY2(text.contains("Quelm Manual"), qPrintable(text.left(200)));
        QVERIFY(text.contains("Contents"));
        QVERIFY(messages_->messages.empty());
    }

    void AMissingManualIsReported() {
        qputenv("QUELM_MANUAL", "/nonexistent/QuelmDoc.htm");
        Menu("mnuContents");
        QVERIFY(!Main().Manual()->isVisible());
        QCOMPARE(messages_->messages.size(), 1u);
        QVERIFY(messages_->messages[0].find("/nonexistent/QuelmDoc.htm") != std::string::npos);
    }
};

QTEST_MAIN(GuiManualTest)
#include "gui_manual_test.moc"
