// The base of the input dialogs' windows: a modeless QDialog over a form model. Each widget
// is made with one of the Add... calls, which name it as its control, send the user's edit
// into the control's setter (so the control's handler runs) and register how the widget
// re-reads the control. Refresh re-reads every control, the caption and the visibility.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/form_controls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelm::gui {

class FormView : public QDialog {
    Q_OBJECT
  public:
    FormView(FormModel& model, const char* name, QWidget* parent = nullptr);
    ~FormView() override;

    void Refresh();
    // Runs the activation of an open form, as switching to it would: for a command that
    // rewrote the form's controls behind its back.
    void Reactivate();

    // Shows the dialog with the focus on the field a refusal names (`byName`: its FieldName
    // is in the message), or on a shown field whose text is not a number and stands quoted
    // in the message; false when the dialog has no such field.
    bool FocusRefusedField(const std::string& message, bool byName);

    // Run after every event the window handled (the main window re-reads its menus there).
    std::function<void()> afterEvent;
    // The model's activation routine, run when the window becomes active as the user
    // switches to it; empty for a form without one.
    std::function<void()> activate;

  protected:
    QLineEdit* AddText(TextBox& box, const QString& name);
    QLabel* AddLabel(Label& label, const QString& name);
    QCheckBox* AddCheck(CheckBox& box, const QString& name);
    // Option `index` of a group (an OptionArray or an OptionGroup).
    template <typename Options>
    QRadioButton* AddOption(Options& group, int index, const QString& name);
    QComboBox* AddList(ComboBox& box, const QString& name);
    QGroupBox* AddFrame(Frame& frame, const QString& name);
    QPushButton* AddButton(CommandButton& button, const QString& name, std::function<void()> click);
    // A fixed heading beside a field; with `follow` it is shown and hidden with the control.
    QLabel* AddHeading(const QString& caption, const QString& toolTip,
                       const Control* follow = nullptr);

    // Runs a user's edit, then lets the window and the main window re-read their models.
    void Event(const std::function<void()>& edit);
    void AddSync(std::function<void()> sync) { syncs_.push_back(std::move(sync)); }

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The window comes back where and as large as it was left, in this run and the next.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Escape: hides the dialog like its close box.
    void reject() override;

  private:
    QRadioButton* MakeOption(OptionButton& option, const QString& name,
                             std::function<void()> select);

    FormModel& model_;
    std::vector<std::function<void()>> syncs_;
    std::vector<std::pair<TextBox*, QLineEdit*>> texts_;
    bool refreshing_ = false;
    QElapsedTimer shown_;
    QByteArray place_;  // saveGeometry() of the last time it was open; empty before
};

// The settings key of a window's place ("windows/FormIns").
QString PlaceKey(const QString& window);

template <typename Options>
QRadioButton* FormView::AddOption(Options& group, int index, const QString& name) {
    return MakeOption(group(index), name, [&group, index] { group.Select(index); });
}

}  // namespace quelm::gui
