// The Result window: the lines of the Result text model as shown (units, aligned tables) in a
// fixed-pitch font, in a read-only view that scrolls to every line. The window grows to its
// widest line, as far as the space it lives in allows (the main window's area or the screen).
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
    // The width the widest line needs inside the view's frame, in pixels.
    int ContentWidth() const;

  signals:
    void showRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void AppendLine(const QString& line);
    void FitLater();
    void FitToContent();

    QPlainTextEdit* view_;
    int widest_ = 0;  // the widest line's advance
    bool fitPending_ = false;
};

// A font whose characters are all as wide as each other, so print zones line up.
QFont FixedPitchFont();

}  // namespace quelm::gui
