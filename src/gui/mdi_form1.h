// The main window: a multiple-document frame with the menu bar of every command, hosting the
// plot window and the Result window as child windows, with the dialogs as modeless windows.
//
// It only shows the program state and forwards events: a menu item runs the state's command
// of that name, and after every event the menus and dialogs re-read their models.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "app/long_run.h"
#include "app/menu_bar.h"

class QLabel;
class QMenu;
class QMdiArea;
class QMdiSubWindow;

namespace quelm {
class MessageBox;
class PlotOutput;
class ProgramHost;
class ProgramState;
}  // namespace quelm

namespace quelm::gui {

class BackgroundRun;
class FormAbout;
class FormCurveListView;
class FormManual;
class FormExprView;
class FormInsView;
class FormMechView;
class FormOptionView;
class FormPlot;
class FormResult;
class FormTechView;
class MenuView;
class QtDrawingSurface;

class MDIForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit MDIForm1(ProgramState& state, QWidget* parent = nullptr);
    ~MDIForm1() override;

    // Runs the command of a menu item as choosing it does: nothing when the item or a menu
    // above it is disabled. Simulate, the fits and the separations start on a worker
    // (BackgroundRun) and the call returns at once; Stop asks the run to end.
    void Dispatch(const std::string& item);
    BackgroundRun& Run() const { return *run_; }
    // The status bar's text: a run's progress, how it ended, the plot cursor's readout.
    QString StatusText() const;
    // The status bar's text until the next run or command (kept when the pointer leaves the
    // plot).
    void SetStatus(const QString& text);
    // Every menu and dialog re-reads its model.
    void RefreshAll();

    FormPlot* Plot() const { return plot_; }
    FormResult* Result() const { return result_; }
    FormAbout* About() const { return about_; }
    FormManual* Manual() const { return manual_; }
    class FormCurveTable* CurveTable() const {
        return curveTable_;
    }
    // Display > Curve Table: the table of the curves as they stand, kept up to date while open.
    void ShowCurveTable();
    FormCurveListView* CurveList() const { return curveListView_; }
    QMdiArea* Area() const { return area_; }
    const MenuBar& Menus() const { return menus_; }

    void ShowPlot();
    void ShowResult();

    // What closing the window asks when curves or fit results are not saved.
    // A fit that has run this long is worth a question before Esc throws it away.
    static constexpr double kAskBeforeStoppingAfter = 3.0;
    void SetStopQuestionAfter(double seconds) { askBeforeStoppingAfter_ = seconds; }
    static constexpr const char* kCloseQuestion =
        "The curves and fit results made since the session was last saved will be lost. Close "
        "Quelm anyway?";
    // A file dropped on the window: a session (.qss) opens, any other file goes to Import
    // Data, read and previewed.
    void OpenDroppedFile(const QString& path);
    // Esc in the main window: stops the run, asking first when a fit has run a while.
    void EscapePressed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    class DesktopHost;

    QMdiSubWindow* AddChild(QWidget* child, const QRect& geometry);
    void RegisterWindowCommands();
    void DrawPlot();
    void StartRun(RunKind kind);
    void RunEnded();
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    void BuildRecentMenu();
    void OpenRecent(std::size_t index);

    ProgramState& state_;
    MenuBar& menus_;  // the state's menu bar
    QMdiArea* area_;
    FormPlot* plot_;
    FormResult* result_;
    FormAbout* about_;
    FormManual* manual_;
    class FormCurveTable* curveTable_ = nullptr;
    void LoadCurveTable();
    QMdiSubWindow* plotWindow_ = nullptr;
    QMdiSubWindow* resultWindow_ = nullptr;
    double askBeforeStoppingAfter_ = kAskBeforeStoppingAfter;
    std::unique_ptr<QtDrawingSurface> surface_;
    std::unique_ptr<PlotOutput> plotOutput_;
    PlotOutput* previousPlotOutput_ = nullptr;
    std::unique_ptr<ProgramHost> host_;  // the state's host while the window lives
    ProgramHost* previousHost_ = nullptr;
    MenuView* menuView_ = nullptr;
    FormTechView* techView_ = nullptr;
    FormMechView* mechView_ = nullptr;
    FormInsView* insView_ = nullptr;
    class FormImportView* importView_ = nullptr;
    class FormBaselineView* baselineView_ = nullptr;
    FormExprView* exprView_ = nullptr;
    FormOptionView* optionView_ = nullptr;
    FormCurveListView* curveListView_ = nullptr;
    bool plotted_ = false;
    BackgroundRun* run_ = nullptr;
    QLabel* status_ = nullptr;
    QString runStatus_;  // the run's last status, shown again when the pointer leaves the plot
    bool closeAfterRun_ = false;
    bool statusSet_ = false;
    std::unique_ptr<class WatchedMessages> watched_;  // the messages of a run, passed on
    QMenu* recentMenu_ = nullptr;                     // the command running now said what it did
};

}  // namespace quelm::gui
