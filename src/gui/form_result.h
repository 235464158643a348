// The Result window: the lines of the Result text model in a fixed-pitch font, so that the
// 14-column print zones line up, in a read-only view that scrolls to every line.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace quelm {
class ResultText;
}

namespace quelm::gui {

class FormResult : public QWidget {
    Q_OBJECT
  public:
    explicit FormResult(QWidget* parent = nullptr);

    // Shows the model's present lines and follows its prints, clears and shows from now on.
    void Bind(ResultText& text);

    QString Text() const;
    QPlainTextEdit* View() const { return view_; }

  signals:
    void showRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void AppendLine(const QString& line);

    QPlainTextEdit* view_;
};

// A font whose characters are all as wide as each other, so print zones line up.
QFont FixedPitchFont();

}  // namespace quelm::gui
