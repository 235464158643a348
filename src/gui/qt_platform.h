// Qt implementations of the platform services the commands use.
#pragma once

#include <QString>
#include <string>

#include "model/platform.h"

class QWidget;

namespace quelm::gui {

// "description|pattern|description|pattern" -> "description (pattern);;description (pattern)".
// Several patterns in one field ("*.csv;*.txt") become Qt's blank-separated list.
QString QtFilter(const std::string& filter);

// True while a modal window (a message box, a file dialog) is open or has just closed: the
// activation that follows is focus coming back, not the user switching windows.
bool ReturningFromModal();

// The title every message box carries: the application's name.
QString ApplicationTitle();

class QtMessageBox : public MessageBox {
  public:
    explicit QtMessageBox(QWidget* parent) : parent_(parent) {}
    void Show(const std::string& text) override;
    // Yes and No, No the default button: a question asked before data would go.
    bool Ask(const std::string& text) override;
    void SetParent(QWidget* parent) { parent_ = parent; }

  private:
    QWidget* parent_;
};

// Each kind of file starts in the folder the last one of its kind was chosen in, in this run
// and the next: sessions, data files opened, files written by an export.
class QtFileDialog : public FileDialog {
  public:
    enum class Kind { kSessions, kData, kExports };
    static Kind KindOf(const std::string& filter, bool save);
    // The settings key of a kind's folder ("folders/data").
    static QString FolderKey(Kind kind);

    explicit QtFileDialog(QWidget* parent) : parent_(parent) {}
    std::string OpenFileName(const std::string& filter) override;
    std::string SaveFileName(const std::string& filter) override;
    void SetParent(QWidget* parent) { parent_ = parent; }

  private:
    QWidget* parent_;
};

class QtClock : public Clock {
  public:
    double SecondsSinceMidnight() override;
};

// The hourglass while a long command runs. Nested waits are counted so that an inner
// command's Restore does not end an outer command's hourglass.
class QtCursor : public Cursor {
  public:
    ~QtCursor() override;
    void ShowWait() override;
    void Restore() override;
    void ShowBusy() override;

  private:
    int depth_ = 0;
};

}  // namespace quelm::gui
