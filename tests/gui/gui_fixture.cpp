#include "gui_fixture.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include "gui/background_run.h"

namespace quelm::gui {

void DesktopTest::Start(int services) {
    desktop_.reset();
    // Every test starts with no window placed and no folder remembered.
    QSettings settings(QStringLiteral("Quelm"), QStringLiteral("Quelm"));
    settings.remove(QStringLiteral("windows"));
    settings.remove(QStringLiteral("folders"));
    Launch(services);
}

void DesktopTest::Restart() {
    desktop_.reset();
    Launch(services_);
}

void DesktopTest::Launch(int services) {
    messages_ = services & kMessages ? std::make_unique<MessageLog>() : nullptr;
    files_ = services & kFiles ? std::make_unique<ScriptedFileDialog>() : nullptr;
    cursor_ = services & kCursor ? std::make_unique<CountingCursor>() : nullptr;
    desktop_ = std::make_unique<Desktop>(
        Platform{messages_.get(), files_.get(), nullptr, cursor_.get()});
    Main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main()));
}

QWidget* DesktopTest::Dialog(const char* name) { return Child<QWidget>(&Main(), name); }

QAction* DesktopTest::Item(const char* name) { return Child<QAction>(&Main(), name); }

void DesktopTest::RunToEnd(const char* item) {
    Menu(item);
    // The command runs on a worker; the menu returns at once.
    QTRY_VERIFY_WITH_TIMEOUT(!Main().Run().Running(), 30000);
}

void DesktopTest::ChooseTechnique(int technique) {
    Menu("mnuTech");
    Choose(Find<QAbstractButton>("FormTech", qPrintable(QString("optTech_%1").arg(technique))));
    Click(Find<QAbstractButton>("FormTech", "CmdOK"));
}

void DesktopTest::NoMessages() {
    const std::string first =
        messages_ && !messages_->messages.empty() ? messages_->messages.front() : "";
    QVERIFY2(first.empty(), first.c_str());
}

void Choose(QAbstractButton* button) { QTest::keyClick(button, Qt::Key_Space); }

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

void Type(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

ModalBoxes::ModalBoxes(std::function<void(QWidget*)> look) : look_(std::move(look)) {
    connect(&poll_, &QTimer::timeout, this, [this] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        ++boxes_;
        if (look_) look_(box);
        if (box->isVisible()) box->close();
    });
    poll_.start(20);
}

int PixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

int DarkPixels(const QImage& image, const QRect& area) {
    const QRect inside = area.isEmpty() ? image.rect() : area & image.rect();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++count;
    return count;
}

bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Text) &&
           file.write(text.toUtf8()) == text.toUtf8().size();
}

}  // namespace quelm::gui
