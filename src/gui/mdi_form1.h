// The main window: a multiple-document frame with the menu bar of every command, hosting the
// plot window and the Result window as child windows.
#pragma once

#include <QMainWindow>
#include <memory>

class QMdiArea;
class QMdiSubWindow;

namespace quelm {
class ResultText;
}

namespace quelm::gui {

class FormPlot;
class FormResult;
class FormAbout;

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIForm1(ResultText& resultText, QWidget* parent = nullptr);
    ~MDIForm1() override;

    FormPlot* Plot() const { return plot_; }
    FormResult* Result() const { return result_; }
    FormAbout* About() const { return about_; }
    QMdiArea* Area() const { return area_; }

    void ShowPlot();
    void ShowResult();

private:
    QMdiSubWindow* AddChild(QWidget* child, const QRect& geometry);

    QMdiArea* area_;
    FormPlot* plot_;
    FormResult* result_;
    FormAbout* about_;
    QMdiSubWindow* plotWindow_;
    QMdiSubWindow* resultWindow_;
};

}  // namespace quelm::gui
