#include "gui/form_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include "dialogs/field_check.h"
#include "gui/background_run.h"
#include "gui/gui_thread.h"
#include "gui/qt_platform.h"
#include "gui/view_sync.h"

namespace quelm::gui {

namespace {

// How long after a window came up, or a modal window closed, an activation still counts as
// part of that change rather than as the user switching windows.
constexpr qint64 kSettleMilliseconds = 500;

void SyncControl(QWidget* widget, const Control& control) {
    SyncVisible(widget, control.Visible());
    SyncEnabled(widget, control.Enabled());
    SyncToolTip(widget, control.ToolTip());
}

}  // namespace

QString PlaceKey(const QString& window) {
    return QStringLiteral("windows/") + window;
}

FormView::FormView(FormModel& model, const char* name, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName(QString::fromLatin1(name));
    setModal(false);
    place_ = QSettings(QStringLiteral("Quelm"), QStringLiteral("Quelm"))
                 .value(PlaceKey(objectName()))
                 .toByteArray();
    // A worker's changes are shown when its run ends (RefreshAll), never from the worker.
    model_.SetListener([this] {
        if (OnWindowThread()) Refresh();
    });
}

FormView::~FormView() {
    model_.SetListener({});
}

void FormView::Event(const std::function<void()>& edit) {
    // The models catch their own failures; should one still arrive, it is shown, and the
    // program goes on.
    try {
        edit();
    } catch (const std::exception& error) {
        QtMessageBox(this).Show(std::string("Error: ") + error.what() + ".");
    }
    Refresh();
    if (afterEvent) afterEvent();
}

QLineEdit* FormView::AddText(TextBox& box, const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    texts_.push_back({&box, edit});
    // What the field takes is what a session of it can hold (scripts and sessions are
    // refused beyond it).
    edit->setMaxLength(static_cast<int>(box.maxLength));
    connect(edit, &QLineEdit::textEdited, this,
            [this, &box](const QString& text) { Event([&] { box.SetText(text.toStdString()); }); });
    AddSync([edit, &box] {
        SyncText(edit, box.Shown());
        SyncReadOnly(edit, !box.Editable());
        SyncControl(edit, box);
    });
    return edit;
}

bool FormView::FocusRefusedField(const std::string& message, bool byName) {
    QLineEdit* chosen = nullptr;
    for (auto& [box, edit] : texts_) {
        if (!box->Visible()) continue;
        const bool named =
            byName && !box->ToolTip().empty() && message.find(FieldName(*box)) != std::string::npos;
        const bool quoted = !byName && box->Editable() && !NumberTextFault(box->Text()).empty() &&
                            message.find("\"" + box->Text() + "\"") != std::string::npos;
        if (named || quoted) {
            chosen = edit;
            break;
        }
    }
    if (!chosen) return false;
    model_.Show();
    Refresh();
    show();
    raise();
    activateWindow();
    chosen->setFocus(Qt::OtherFocusReason);
    chosen->selectAll();
    return true;
}

QLabel* FormView::AddLabel(Label& label, const QString& name) {
    auto* widget = new QLabel(this);
    widget->setObjectName(name);
    widget->setTextFormat(Qt::PlainText);  // captions may quote a file (its format, its columns)
    AddSync([widget, &label] {
        SyncCaption(widget, label.Caption());
        SyncControl(widget, label);
    });
    return widget;
}

QCheckBox* FormView::AddCheck(CheckBox& box, const QString& name) {
    auto* check = new QCheckBox(this);
    check->setObjectName(name);
    connect(check, &QCheckBox::clicked, this,
            [this, &box](bool ticked) { Event([&] { box.SetValue(ticked); }); });
    AddSync([check, &box] {
        SyncCaption(check, box.Caption());
        SyncChecked(check, box.Value());
        SyncControl(check, box);
    });
    return check;
}

QRadioButton* FormView::MakeOption(OptionButton& option, const QString& name,
                                   std::function<void()> select) {
    auto* radio = new QRadioButton(this);
    radio->setObjectName(name);
    MakeModelRadio(radio);
    connect(radio, &QRadioButton::clicked, this, [this, select] { Event(select); });
    AddSync([radio, &option] {
        SyncCaption(radio, option.Caption());
        SyncChecked(radio, option.Value());
        SyncControl(radio, option);
    });
    return radio;
}

QComboBox* FormView::AddList(ComboBox& box, const QString& name) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->setEditable(false);
    connect(combo, &QComboBox::activated, this,
            [this, &box](int index) { Event([&] { box.SetListIndex(index); }); });
    AddSync([combo, &box] {
        SyncList(combo, box.Items(), box.ListIndex());
        SyncControl(combo, box);
    });
    return combo;
}

QGroupBox* FormView::AddFrame(Frame& frame, const QString& name) {
    auto* group = new QGroupBox(this);
    group->setObjectName(name);
    AddSync([group, &frame] {
        const QString title = Q(frame.Caption());
        if (group->title() != title) group->setTitle(title);
        SyncControl(group, frame);
    });
    return group;
}

QPushButton* FormView::AddButton(CommandButton& button, const QString& name,
                                 std::function<void()> click) {
    auto* push = new QPushButton(this);
    push->setObjectName(name);
    push->setAutoDefault(false);
    connect(push, &QPushButton::clicked, this, [this, click] { Event(click); });
    AddSync([push, &button] {
        SyncCaption(push, button.Caption());
        SyncControl(push, button);
    });
    return push;
}

QLabel* FormView::AddHeading(const QString& caption, const QString& toolTip,
                             const Control* follow) {
    auto* label = new QLabel(caption, this);
    label->setToolTip(toolTip);
    if (follow) AddSync([label, follow] { SyncVisible(label, follow->Visible()); });
    return label;
}

void FormView::Refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    const QString title = Q(model_.Caption());
    if (windowTitle() != title) setWindowTitle(title);
    for (const auto& sync : syncs_) sync();
    if (isVisible() != model_.Visible()) {
        if (model_.Visible()) {
            // The model ran its activation as it showed; the window coming up must not run it
            // a second time.
            shown_.start();
            show();
            raise();
            activateWindow();
        } else {
            hide();
        }
    }
    refreshing_ = false;
}

bool FormView::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && activate && model_.Visible()) {
        // Only a person switching to the window activates the form: not the window coming up
        // after the form's own Show (which ran the activation), and not the focus coming back
        // from a message box or another modal window.
        const bool justShown = shown_.isValid() && shown_.elapsed() < kSettleMilliseconds;
        shown_.invalidate();  // only the first activation after showing belongs to it
        if (!justShown && !QApplication::activeModalWidget() && !ReturningFromModal())
            Event(activate);
    }
    return QDialog::event(e);
}

void FormView::showEvent(QShowEvent* e) {
    // After QDialog placed it over the main window: the place it was left in wins. A place on
    // a screen no longer there is brought onto the screen by restoreGeometry.
    if (!place_.isEmpty() && !e->spontaneous()) restoreGeometry(place_);
    QDialog::showEvent(e);
}

void FormView::hideEvent(QHideEvent* e) {
    if (!e->spontaneous()) {
        place_ = saveGeometry();
        QSettings(QStringLiteral("Quelm"), QStringLiteral("Quelm"))
            .setValue(PlaceKey(objectName()), place_);
    }
    QDialog::hideEvent(e);
}

void FormView::Reactivate() {
    if (activate && model_.Visible() && isVisible()) Event(activate);
}

void FormView::reject() {
    Event([this] { model_.Hide(); });
}

void FormView::closeEvent(QCloseEvent* e) {
    // The close box hides the dialog like its OK button: it keeps every field.
    e->accept();
    Event([this] { model_.Hide(); });
}

}  // namespace quelm::gui
