#include "gui/qt_platform.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTime>
#include <algorithm>

#include "files/file_names.h"
#include "gui/gui_thread.h"

namespace quelm::gui {

QString QtFilter(const std::string& filter) {
    const QStringList fields = QString::fromStdString(filter).split('|');
    QStringList entries;
    for (qsizetype k = 0; k + 1 < fields.size(); k += 2) {
        QString patterns = fields[k + 1];
        patterns.replace(';', ' ');
        entries << fields[k] + " (" + patterns.simplified() + ")";
    }
    // A lone description without a pattern still shows, matching everything.
    if (fields.size() % 2 == 1 && !fields.last().isEmpty()) entries << fields.last() + " (*)";
    return entries.join(";;");
}

namespace {

QElapsedTimer& ModalClosed() {
    static QElapsedTimer timer;
    return timer;
}

constexpr qint64 kModalSettleMilliseconds = 500;

// Runs a modal window and notes when it closed.
template <class Run>
auto RunModal(Run run) {
    struct Mark {
        ~Mark() { ModalClosed().start(); }
    } mark;
    return run();
}

}  // namespace

bool ReturningFromModal() {
    if (QApplication::activeModalWidget()) return true;
    return ModalClosed().isValid() && ModalClosed().elapsed() < kModalSettleMilliseconds;
}

QString ApplicationTitle() {
    QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Quelm") : name;
}

void QtMessageBox::Show(const std::string& text) {
    if (!OnWindowThread()) {
        RunOnWindowThread([&] { Show(text); });
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    // Messages quote files (a section name, a line, a file name): never as rich text, where
    // "<img width=30000 height=30000>" would make a box of 32767 pixels.
    box.setTextFormat(Qt::PlainText);
    // A box that comes up during a long command shows the ordinary pointer, not the hourglass.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    RunModal([&box] { return box.exec(); });
    if (waiting) QApplication::restoreOverrideCursor();
}

bool QtMessageBox::Ask(const std::string& text) {
    if (!OnWindowThread()) {
        bool yes = false;
        RunOnWindowThread([&] { yes = Ask(text); });
        return yes;
    }
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const int answer = RunModal([&box] { return box.exec(); });
    if (waiting) QApplication::restoreOverrideCursor();
    return answer == QMessageBox::Yes;
}

QtFileDialog::Kind QtFileDialog::KindOf(const std::string& filter, bool save) {
    if (filter.find("*.qss") != std::string::npos) return Kind::kSessions;
    return save ? Kind::kExports : Kind::kData;
}

QString QtFileDialog::FolderKey(Kind kind) {
    switch (kind) {
        case Kind::kSessions:
            return QStringLiteral("folders/sessions");
        case Kind::kData:
            return QStringLiteral("folders/data");
        case Kind::kExports:
            break;
    }
    return QStringLiteral("folders/exports");
}

namespace {

QString LastFolder(QtFileDialog::Kind kind) {
    const QString folder = QSettings(QStringLiteral("Quelm"), QStringLiteral("Quelm"))
                               .value(QtFileDialog::FolderKey(kind))
                               .toString();
    // None yet: the folder the program started in, not the one another kind was last in.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::currentPath();
}

// The chosen file's folder, for the next dialog of its kind.
std::string Remembered(QtFileDialog::Kind kind, const std::string& chosen) {
    if (!chosen.empty())
        QSettings(QStringLiteral("Quelm"), QStringLiteral("Quelm"))
            .setValue(QtFileDialog::FolderKey(kind),
                      QFileInfo(QString::fromStdString(chosen)).absolutePath());
    return chosen;
}

}  // namespace

std::string QtFileDialog::OpenFileName(const std::string& filter) {
    if (!OnWindowThread()) {
        std::string name;
        RunOnWindowThread([&] { name = OpenFileName(filter); });
        return name;
    }
    const Kind kind = KindOf(filter, false);
    return Remembered(kind, RunModal([&] {
                          return QFileDialog::getOpenFileName(parent_, QString(), LastFolder(kind),
                                                              QtFilter(filter))
                              .toStdString();
                      }));
}

std::string QtFileDialog::SaveFileName(const std::string& filter) {
    if (!OnWindowThread()) {
        std::string name;
        RunOnWindowThread([&] { name = SaveFileName(filter); });
        return name;
    }
    // A name typed without an extension gets the filter's (s1 -> s1.qss), before the dialog
    // asks whether to replace an existing file of that name, so the open dialog shows it.
    const Kind kind = KindOf(filter, true);
    return Remembered(
        kind, RunModal([&] {
            QFileDialog dialog(parent_, QString(), LastFolder(kind), QtFilter(filter));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // The extension follows the file type picked (Export Plot: svg or png).
            const QStringList types = QtFilter(filter).split(QStringLiteral(";;"));
            auto chosen = [&] {
                return static_cast<int>(types.indexOf(dialog.selectedNameFilter()));
            };
            auto suffix = [&] {
                const std::string probe = WithDefaultExtension("x", filter, std::max(chosen(), 0));
                dialog.setDefaultSuffix(probe.size() > 2 ? QString::fromStdString(probe.substr(2))
                                                         : QString());
            };
            suffix();
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffix);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::string();
            return WithDefaultExtension(dialog.selectedFiles().first().toStdString(), filter,
                                        std::max(chosen(), 0));
        }));
}

double QtClock::SecondsSinceMidnight() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

QtCursor::~QtCursor() {
    while (depth_ > 0) Restore();
}

void QtCursor::ShowWait() {
    // A command on a worker leaves the window usable: the pointer says busy, not wait.
    const Qt::CursorShape shape = OnWindowThread() ? Qt::WaitCursor : Qt::BusyCursor;
    RunOnWindowThread([this, shape] {
        QApplication::setOverrideCursor(QCursor(shape));
        ++depth_;
    });
}

void QtCursor::ShowBusy() {
    RunOnWindowThread([this] {
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        ++depth_;
    });
}

void QtCursor::Restore() {
    if (!OnWindowThread()) {
        RunOnWindowThread([this] { Restore(); });
        return;
    }
    if (depth_ == 0) return;
    QApplication::restoreOverrideCursor();
    --depth_;
}

}  // namespace quelm::gui
