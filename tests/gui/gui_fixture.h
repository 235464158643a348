// What the Qt tests of the desktop program share: the program made with headless services the
// test can read (messages, file answers, pointer changes) in place of the Qt ones; its windows,
// widgets and menu items found by object name; the keys and clicks a person uses on a form; the
// answer to a modal box; and pixel counts of a drawn image. A name that is not there ends the
// test program naming it, so a renamed widget is reported as such, not as a null pointer.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/headless_platform.h"
#include "app/program_state.h"
#include "gui/desktop.h"
#include "gui/mdi_form1.h"

namespace quelm::gui {

// The child of `parent` with that object name and type.
template <class T>
T* Child(QObject* parent, const char* name) {
    T* child = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!child) qFatal("no widget %s in %s", name, parent ? qPrintable(parent->objectName()) : "");
    return child;
}

// The desktop program a QtTest class drives: the class derives from this one, and every test
// function starts with a fresh program whose main window is shown, made with the services
// given to the constructor. A class with an init() of its own calls Start() there.
class DesktopTest : public QObject {
    Q_OBJECT
  public:
    // Which services the test reads instead of the Qt ones (a flag each).
    enum Service { kQtOnly = 0, kMessages = 1, kFiles = 2, kCursor = 4 };
    explicit DesktopTest(int services = kMessages) : services_(services) {}

  private slots:
    void init() { Start(services_); }
    void cleanup() { Stop(); }

  protected:
    // The program afresh, with fresh services, its main window shown and exposed.
    void Start(int services);
    void Start() { Start(services_); }
    void Stop() { desktop_.reset(); }
    // The program closed and started again with the settings it left (the next run).
    void Restart();

    MDIForm1& Main() { return desktop_->Window(); }
    ProgramState& State() { return desktop_->State(); }
    // A window of the main window: a dialog ("FormIns"), the plot, the Curve List.
    QWidget* Dialog(const char* name);
    template <class T>
    T* Find(const char* dialog, const char* name) {
        return Child<T>(Dialog(dialog), name);
    }
    QAction* Item(const char* name);
    void Menu(const char* item) { Item(item)->trigger(); }
    // Chooses the item from its menu and waits for the run it starts on the worker.
    void RunToEnd(const char* item);
    // Techniques dialog: the technique's option and OK.
    void ChooseTechnique(int technique);
    // No message was shown; a failure names the first one.
    void NoMessages();

    std::unique_ptr<MessageLog> messages_;
    std::unique_ptr<ScriptedFileDialog> files_;
    std::unique_ptr<CountingCursor> cursor_;
    std::unique_ptr<Desktop> desktop_;  // last: it uses the services above

  private:
    void Launch(int services);

    int services_;
};

// A person's hands on a form. A stretched check box or option button may miss a click in its
// middle, so those are pressed with the space key.
void Choose(QAbstractButton* button);
void Click(QAbstractButton* button);
// Replaces the field's text key by key, as typing over a selection does.
void Type(QLineEdit* edit, const char* text);

// Answers every modal box that opens while it lives: `look` sees the box first, then the box
// is closed unless `look` closed it. Boxes() counts them.
class ModalBoxes : public QObject {
  public:
    explicit ModalBoxes(std::function<void(QWidget*)> look = {});
    int Boxes() const { return boxes_; }

  private:
    std::function<void(QWidget*)> look_;
    QTimer poll_;
    int boxes_ = 0;
};

// Pixels within 40 of the colour in each channel.
int PixelsOf(const QImage& image, const QColor& colour);
// Pixels darker than middle grey, in `area` (the whole image when it is empty).
int DarkPixels(const QImage& image, const QRect& area = {});
// Writes the text to the file; false when it cannot.
bool WriteText(const QString& path, const QString& text);

}  // namespace quelm::gui
