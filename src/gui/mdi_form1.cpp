#include "gui/mdi_form1.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/program_state.h"
#include "display/plot_curves.h"
#include "display/plot_legend.h"
#include "display/text_output.h"
#include "gui/background_run.h"
#include "gui/curve_list_view.h"
#include "gui/curve_table_view.h"
#include "gui/form_about.h"
#include "gui/form_manual.h"
#include "gui/form_plot.h"
#include "gui/form_result.h"
#include "gui/gui_thread.h"
#include "gui/import_view.h"
#include "gui/input_views.h"
#include "gui/menu_view.h"
#include "gui/picture_size_dialog.h"
#include "gui/plot_export.h"
#include "gui/qt_drawing_surface.h"

namespace quelm::gui {

// Passes messages on and keeps those of a run, so a refused run can say why in the status
// bar.
class WatchedMessages final : public MessageBox {
  public:
    MessageBox* inner = nullptr;
    MessageBox* dialogs = nullptr;  // the dialogs' own pointer, put back after the run
    std::vector<std::string> shown;
    void Show(const std::string& text) override {
        shown.push_back(text);
        if (inner) inner->Show(text);
    }
    bool Ask(const std::string& text) override { return inner ? inner->Ask(text) : true; }
};

namespace {

// Copy takes the plot window's persistent image; a picture and a printed page are the plot
// drawn afresh for their size, on the window's thread.
class WindowPlotOutput : public PlotOutput {
  public:
    WindowPlotOutput(FormPlot* plot, PlotDrawing draw) : plot_(plot), draw_(std::move(draw)) {}
    void CopyPlot() override { CopyImageToClipboard(plot_->Image()); }
    PrintResult PrintPlot(std::string* printer) override {
        PrintResult result = PrintResult::kFailed;
        RunOnWindowThread([&] { result = PrintWithDialog(draw_, plot_->window(), printer); });
        return result;
    }
    std::optional<std::string> PlotPicture(PictureFormat format, const PictureSize& size) override {
        std::optional<std::string> out;
        RunOnWindowThread([&] {
            if (std::optional<QByteArray> bytes = RenderPicture(draw_, format, size))
                out = std::string(bytes->constData(), static_cast<std::size_t>(bytes->size()));
        });
        return out;
    }

  private:
    FormPlot* plot_;
    PlotDrawing draw_;
};

// The recent files between runs, as "S|path" (session) or "D|path" (data file).
constexpr const char* kRecentKey = "recentFiles";

// The program's icon: a small cyclic voltammogram, drawn rather than shipped as a file.
QIcon ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x20, 0x40, 0x90), 2.0));
    QPainterPath loop;
    loop.moveTo(3, 17);
    loop.cubicTo(12, 17, 12, 3, 17, 5);
    loop.cubicTo(21, 7, 24, 12, 29, 13);
    loop.cubicTo(24, 15, 20, 16, 16, 22);
    loop.cubicTo(12, 29, 8, 19, 3, 19);
    painter.drawPath(loop);
    painter.setPen(QPen(Qt::gray, 1.0));
    painter.drawRect(0, 0, 31, 31);
    return QIcon(pixmap);
}

}  // namespace

MDIForm1::MDIForm1(ProgramState& state, QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      menus_(state.menuBar),
      area_(new QMdiArea(this)),
      plot_(new FormPlot),
      result_(new FormResult),
      about_(new FormAbout(this)),
      manual_(new FormManual(this)) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Quelm for Windows"));
    setWindowIcon(ProgramIcon());
    area_->setObjectName(QStringLiteral("MDIClient"));
    area_->setBackground(QColor(0x80, 0x80, 0x80));
    setCentralWidget(area_);
    // The window and its two children at their usual sizes, scaled down together where the
    // screen is smaller (a 1366 x 768 laptop at a scale of 1.5 offers 911 x 512 pixels).
    const QRect available = screen()->availableGeometry();
    const double fit = std::min({1.0, 0.98 * available.width() / 1180.0,
                                 0.95 * available.height() / 860.0});
    const auto scaled = [fit](int x, int y, int w, int h) {
        return QRect(qRound(x * fit), qRound(y * fit), qRound(w * fit), qRound(h * fit));
    };
    resize(scaled(0, 0, 1180, 860).size());

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusText"));
    status_->setTextFormat(Qt::PlainText);  // it names files and curves
    statusBar()->addWidget(status_, 1);
    run_ = new BackgroundRun(state_, this);
    state_.platform.progress = run_;
    connect(run_, &BackgroundRun::statusChanged, this, [this](const QString& text) {
        runStatus_ = text;
        status_->setText(text);
    });
    connect(run_, &BackgroundRun::finished, this, &MDIForm1::RunEnded);

    plotWindow_ = AddChild(plot_, scaled(0, 0, 740, 600));
    resultWindow_ = AddChild(result_, scaled(740, 0, 420, 600));
    result_->Bind(state_.resultText);
    connect(result_, &FormResult::showRequested, this, &MDIForm1::ShowResult);
    state_.aboutText.SetListener({[this](const std::string& line, const std::string&) {
                                      RunOnWindowThread(
                                          [&] { about_->PrintLine(QString::fromStdString(line)); });
                                  },
                                  [this] { RunOnWindowThread([this] { about_->Clear(); }); },
                                  [this] { RunOnWindowThread([this] { about_->show(); }); }});

    surface_ =
        std::make_unique<QtDrawingSurface>([this]() -> QImage& { return plot_->Image(); },
                                           [this] { plot_->Present(); }, [this] { ShowPlot(); });
    connect(plot_, &FormPlot::redrawRequested, this, [this] {
        // A resize redraws the store as it stands, once there is a plot to redraw.
        if (plotted_ && plot_->isVisible() && !run_->Running()) DrawPlot();
    });
    // The mouse zooms and pans the plot's view only while no run owns the curves.
    plot_->SetView(&state_.plotView, [this] { return plotted_ && !run_->Running(); });
    connect(plot_, &FormPlot::viewChanged, this, [this] {
        if (plotted_ && !run_->Running()) DrawPlot();
    });
    connect(plot_, &FormPlot::cursorMoved, this, [this](QPointF at) {
        if (run_->Running() || !state_.plotView.Mapped()) return;
        status_->setText(QString::fromStdString(
            state_.plotView.Readout({at.x(), at.y()}, state_.formOption.ComboY.Text())));
    });
    plot_->SetReadout([this](QPointF at) {
        if (run_->Running() || !state_.plotView.Mapped()) return QString();
        return QString::fromStdString(
            state_.plotView.Readout({at.x(), at.y()}, state_.formOption.ComboY.Text()));
    });
    connect(plot_, &FormPlot::cursorLeft, this, [this] {
        if (!run_->Running()) status_->setText(runStatus_);
    });

    techView_ = new FormTechView(state_.formTech, this);
    mechView_ = new FormMechView(state_.formMech, this);
    insView_ = new FormInsView(state_.formIns, this);
    exprView_ = new FormExprView(state_.formExpr, this);
    optionView_ = new FormOptionView(state_.formOption, this);
    importView_ = new FormImportView(state_.formImport, this);
    importView_->afterEvent = [this] { RefreshAll(); };
    baselineView_ = new FormBaselineView(state_.formBaseline, this);
    baselineView_->afterEvent = [this] { RefreshAll(); };
    curveListView_ = new FormCurveListView(state_.formCurveList, this);
    curveListView_->afterEvent = [this] { RefreshAll(); };
    for (FormView* view :
         std::initializer_list<FormView*>{techView_, mechView_, insView_, exprView_, optionView_})
        view->afterEvent = [this] { RefreshAll(); };

    RegisterWindowCommands();
    menuView_ =
        new MenuView(menus_, menuBar(), [this](const std::string& item) { Dispatch(item); });
    // A command or a dialog that enables or disables an item shows at once.
    auto previousMenuChange = menus_.OnChange;
    menus_.OnChange = [this, previousMenuChange] {
        if (previousMenuChange) previousMenuChange();
        if (OnWindowThread()) menuView_->Refresh();  // a run's changes show when it ends
    };
    setAcceptDrops(true);
    watched_ = std::make_unique<WatchedMessages>();
    LoadRecentFiles();
    BuildRecentMenu();
    RefreshAll();
}

void MDIForm1::EscapePressed() {
    if (!run_->Running()) return;
    const bool fit = run_->Kind() != RunKind::kSimulate;
    if (fit && run_->ElapsedSeconds() > askBeforeStoppingAfter_) {
        const std::string question = "Stop " + run_->Caption().toStdString() + "? It has run for " +
                                     std::to_string(static_cast<int>(run_->ElapsedSeconds())) +
                                     " s; a stopped fit keeps the best point it has reached.";
        if (!state_.platform.messages->Ask(question)) return;
    }
    run_->RequestStop();
}

void MDIForm1::LoadRecentFiles() {
    QSettings settings(QStringLiteral("Quelm"), QStringLiteral("Quelm"));
    state_.recentFiles.clear();
    for (const QString& entry : settings.value(QLatin1String(kRecentKey)).toStringList()) {
        if (entry.size() < 3 || entry[1] != QLatin1Char('|')) continue;
        state_.recentFiles.push_back(
            {entry.mid(2).toStdString(), entry[0] == QLatin1Char('D')
                                             ? ProgramState::RecentKind::kData
                                             : ProgramState::RecentKind::kSession});
        if (state_.recentFiles.size() == ProgramState::kRecentFiles) break;
    }
}

void MDIForm1::SaveRecentFiles() const {
    QStringList entries;
    for (const ProgramState::RecentFile& file : state_.recentFiles)
        entries << (file.kind == ProgramState::RecentKind::kData ? QStringLiteral("D|")
                                                                 : QStringLiteral("S|")) +
                       QString::fromStdString(file.path);
    QSettings settings(QStringLiteral("Quelm"), QStringLiteral("Quelm"));
    settings.setValue(QLatin1String(kRecentKey), entries);
}

void MDIForm1::BuildRecentMenu() {
    auto* file = menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
    if (!file) return;
    recentMenu_ = new QMenu(QStringLiteral("Recent &Files"), file);
    recentMenu_->setObjectName(QStringLiteral("mnuRecent"));
    recentMenu_->menuAction()->setObjectName(QStringLiteral("mnuRecent"));
    QAction* exit = menuView_->Action("mnuExit");
    file->insertMenu(exit, recentMenu_);
    file->insertSeparator(exit);
    // Filled as it opens, from the state's list: sessions and data files, newest first.
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] {
        recentMenu_->clear();
        for (std::size_t i = 0; i < state_.recentFiles.size(); ++i) {
            const ProgramState::RecentFile& f = state_.recentFiles[i];
            const QString name = QString::fromStdString(f.path);
            QAction* action = recentMenu_->addAction(
                QStringLiteral("&%1  %2  (%3)")
                    .arg(i + 1)
                    .arg(QFileInfo(name).fileName(), f.kind == ProgramState::RecentKind::kData
                                                         ? QStringLiteral("data")
                                                         : QStringLiteral("session")));
            action->setToolTip(name);
            action->setStatusTip(name);
            connect(action, &QAction::triggered, this, [this, i] { OpenRecent(i); });
        }
        if (state_.recentFiles.empty())
            recentMenu_->addAction(QStringLiteral("(none)"))->setEnabled(false);
    });
}

void MDIForm1::OpenRecent(std::size_t index) {
    if (run_->Running()) return;
    statusSet_ = false;
    state_.OpenRecentFile(index);
    RefreshAll();
    insView_->Reactivate();
    exprView_->Reactivate();
    SaveRecentFiles();
}

void MDIForm1::OpenDroppedFile(const QString& path) {
    if (run_->Running()) return;
    // A session opens as a session, anything else is offered to Import Data.
    if (path.endsWith(QStringLiteral(".qss"), Qt::CaseInsensitive)) {
        state_.OpenSession(path.toStdString());
        insView_->Reactivate();
        exprView_->Reactivate();
    } else {
        state_.OpenDataFile(path.toStdString());
    }
    RefreshAll();
    SaveRecentFiles();
}

void MDIForm1::keyPressEvent(QKeyEvent* event) {
    // Esc stops a run from this window only, as a key rather than a shortcut: a shortcut
    // would take the Esc of the dialogs, whose windows are this window's children.
    if (event->key() == Qt::Key_Escape && run_->Running()) {
        EscapePressed();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MDIForm1::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!run_->Running() && !urls.isEmpty() && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void MDIForm1::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    OpenDroppedFile(urls.front().toLocalFile());
}

MDIForm1::~MDIForm1() {
    // A run still going is stopped and seen to its end while the state's hooks still point
    // here; its worker may be waiting for this thread, so the events are served meanwhile.
    if (run_->Running()) {
        run_->RequestStop();
        QEventLoop loop;
        connect(run_, &BackgroundRun::finished, &loop, &QEventLoop::quit);
        if (run_->Running()) loop.exec();
    }
    delete run_;
    run_ = nullptr;
    run_ = nullptr;
    state_.platform.progress = nullptr;
    menus_.OnChange = nullptr;
    state_.SetHost(previousHost_);
    state_.platform.plotOutput = previousPlotOutput_;
    state_.resultText.SetListener({});
    state_.aboutText.SetListener({});
}

QMdiSubWindow* MDIForm1::AddChild(QWidget* child, const QRect& geometry) {
    QMdiSubWindow* window = area_->addSubWindow(child);
    window->setObjectName(child->objectName() + QStringLiteral("Window"));
    // Closing a child only hides it: its contents stay for the whole run and the next
    // command that needs it shows it again.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setGeometry(geometry);
    window->setWindowIcon(windowIcon());
    window->hide();
    return window;
}

// The window's side of the commands: the plot window, Exit and the manual; the curve menus
// are the state's own, which the menu view shows.
class MDIForm1::DesktopHost final : public ProgramHost {
  public:
    explicit DesktopHost(MDIForm1& window) : window_(window) {}

    // A run on the worker draws on the window's thread while it waits.
    void PlotCurves(ProgramState&) override {
        RunOnWindowThread([this] { window_.DrawPlot(); });
    }
    void ExitProgram(ProgramState&) override { window_.close(); }
    void ShowCurveTable(ProgramState&) override {
        RunOnWindowThread([this] { window_.ShowCurveTable(); });
    }
    void ShowManual(ProgramState& state) override {
        const QString path = FindManual();
        if (path.isEmpty() || !window_.manual_->Open(path))
            state.platform.messages->Show(
                "The manual QuelmDoc.htm was not found (looked for " +
                ManualCandidates().join(QStringLiteral(", ")).toStdString() + ").");
    }

    bool AskPictureSize(ProgramState& state) override {
        bool ok = false;
        RunOnWindowThread([&] {
            state.pictureSize.Load(window_.plot_->width(), window_.plot_->height());
            PictureSizeDialog dialog(state.pictureSize, *state.platform.messages, &window_);
            ok = dialog.exec() == QDialog::Accepted;
        });
        return ok;
    }
    void ShowStatus(ProgramState&, const std::string& text) override {
        RunOnWindowThread([&] { window_.SetStatus(QString::fromStdString(text)); });
    }

  private:
    MDIForm1& window_;
};

void MDIForm1::RegisterWindowCommands() {
    // What only the window can carry out: the state's Copy, Print and Exit commands call it.
    plotOutput_ = std::make_unique<WindowPlotOutput>(
        plot_, [this](DrawingSurface& surface) { state_.DrawPlotOn(surface, false); });
    previousPlotOutput_ = state_.platform.plotOutput;
    state_.platform.plotOutput = plotOutput_.get();
    host_ = std::make_unique<DesktopHost>(*this);
    previousHost_ = &state_.Host();
    state_.SetHost(host_.get());
}

void MDIForm1::Dispatch(const std::string& item) {
    if (item == "mnuStop") {
        run_->RequestStop();
        return;
    }
    if (run_->Running() || !menus_.Available(item)) return;
    if (const std::optional<RunKind> kind = LongRunOf(item)) {
        StartRun(*kind);
        return;
    }
    statusSet_ = false;
    state_.RunCommand(item);
    // Every command that finished says so; one that opened a dialog leaves the bar empty
    // rather than showing the last run's words.
    if (!statusSet_) {
        QString caption;
        if (const MenuItem* menuItem = menus_.Find(item))
            caption = QString::fromStdString(menuItem->caption).remove(QLatin1Char('&'));
        SetStatus(caption.endsWith(QStringLiteral("...")) || caption.isEmpty()
                      ? QString()
                      : caption + QStringLiteral(" done"));
    }
    RefreshAll();
    // A restored session rewrote every dialog: an open one shows the fields of the restored
    // technique and mechanism at once, not only when the user next switches to it.
    if (item == "mnuOpenSession") {
        insView_->Reactivate();
        exprView_->Reactivate();
    }
    if (item == "mnuOpenSession" || item == "mnuSaveSession") SaveRecentFiles();
}

void MDIForm1::StartRun(RunKind kind) {
    QString caption;
    if (const MenuItem* menuItem = menus_.Find(MenuItemOf(kind)))
        caption = QString::fromStdString(menuItem->caption).remove(QLatin1Char('&'));
    state_.runRefused = false;
    watched_->shown.clear();
    watched_->inner = state_.platform.messages;
    watched_->dialogs = state_.dialogs.messages;
    state_.platform.messages = watched_.get();
    state_.dialogs.messages = watched_.get();
    // The preparation (the dialogs' confirmations and questions) on this thread; a run that
    // ended there (a refusal) has nothing to wait for.
    if (!run_->Start(kind, caption)) {
        RunEnded();
        return;
    }
    menuView_->SetRunning(true);
    // The dialogs show their fields but take no input until the run ends.
    for (QWidget* view : std::initializer_list<QWidget*>{techView_, mechView_, insView_, exprView_,
                                                         optionView_, importView_, curveListView_})
        view->setEnabled(false);
}

void MDIForm1::RunEnded() {
    for (QWidget* view : std::initializer_list<QWidget*>{techView_, mechView_, insView_, exprView_,
                                                         optionView_, importView_, curveListView_})
        view->setEnabled(true);
    menuView_->SetRunning(false);
    state_.platform.messages = watched_->inner;
    state_.dialogs.messages = watched_->dialogs;
    RefreshAll();
    if (plotted_ && plot_->Stale() && plot_->isVisible()) DrawPlot();
    // A refused run did nothing: the status says why and the field it names has the focus.
    if (state_.runRefused) {
        const std::string why =
            watched_->shown.empty() ? std::string("a field was refused") : watched_->shown.front();
        SetStatus(run_->Caption() + QStringLiteral(" did not run: ") + QString::fromStdString(why));
        // The field the message names, else one whose typed text it quotes.
        const std::initializer_list<FormView*> views{techView_, mechView_, insView_, exprView_};
        bool focused = false;
        for (bool byName : {true, false})
            for (FormView* view : views)
                if (!focused && view->FocusRefusedField(why, byName)) focused = true;
    }
    if (closeAfterRun_) close();
}

void MDIForm1::SetStatus(const QString& text) {
    runStatus_ = text;
    status_->setText(text);
    statusSet_ = true;
}

QString MDIForm1::StatusText() const {
    return status_->text();
}

void MDIForm1::RefreshAll() {
    // While a run works, the dialogs keep what its preparation showed; its end shows its result.
    if (run_ && run_->Running()) return;
    if (menuView_) menuView_->Refresh();
    for (FormView* view :
         std::initializer_list<FormView*>{techView_, mechView_, insView_, exprView_, optionView_})
        view->Refresh();
    if (importView_) importView_->Refresh();
    if (baselineView_) baselineView_->Refresh();
    // A new, dropped or changed curve shows in the list; the selection stays on a curve.
    if (curveListView_) state_.formCurveList.Reload();
}

void MDIForm1::LoadCurveTable() {
    const std::string quantity = state_.formOption.ComboY.Text();
    std::string symbol = "I";
    if (quantity == "resistance R") symbol = "R";
    if (quantity == "conductance Cond") symbol = "Cond";
    if (quantity == "surface concentration C") symbol = "C";
    curveTable_->Load(*state_.store, symbol, QuantityUnit(quantity));
}

void MDIForm1::ShowCurveTable() {
    if (!curveTable_) curveTable_ = new FormCurveTable(this);
    LoadCurveTable();
    curveTable_->show();
    curveTable_->raise();
    curveTable_->activateWindow();
}

void MDIForm1::DrawPlot() {
    // Every change of the curves is drawn: an open table follows it.
    if (curveTable_ && curveTable_->isVisible()) LoadCurveTable();
    plotted_ = true;
    const PlotFrame frame = state_.DrawPlotOn(*surface_);
    surface_->Finish();
    // The renderer drew the legend into the image; the window keeps what it shows.
    std::vector<FormPlot::LegendLine> legend;
    if (!frame.LegendPixels.Empty())
        for (int c = 1; c <= state_.store->CurveCount; ++c)
            if (!state_.store->Info(c).Hidden &&
                state_.formOption.LineStyle(c) != CurveStyle::kNone)
                legend.push_back(
                    {CurveColor(c), QString::fromStdString(CurveLegend(*state_.store, c))});
    plot_->SetLegend(std::move(legend));
    plot_->SetFrame(QRectF(QPointF(frame.FramePixels.left, frame.FramePixels.top),
                           QPointF(frame.FramePixels.right, frame.FramePixels.bottom)));
}

void MDIForm1::ShowPlot() {
    plotWindow_->show();
    plot_->show();
    plot_->FitImage();
}

void MDIForm1::ShowResult() {
    resultWindow_->show();
    result_->show();
}

void MDIForm1::closeEvent(QCloseEvent* event) {
    // Curves or fit results made since the last saved session would be lost: ask (a run
    // going on counts as such a change).
    if (!closeAfterRun_ && (state_.Unsaved() || run_->Running()) &&
        !state_.platform.messages->Ask(kCloseQuestion)) {
        event->ignore();
        return;
    }
    SaveRecentFiles();
    if (run_->Running()) {
        // The run ends first (the worker may be waiting for this thread), then the window.
        closeAfterRun_ = true;
        run_->RequestStop();
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

}  // namespace quelm::gui
