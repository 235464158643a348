// The About window: a small text window that the About command clears and prints into.
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace quelm::gui {

class FormAbout : public QDialog {
    Q_OBJECT
  public:
    explicit FormAbout(QWidget* parent = nullptr);

    void Clear();
    void PrintLine(const QString& line);
    QString Text() const;

  private:
    QPlainTextEdit* view_;
};

}  // namespace quelm::gui
