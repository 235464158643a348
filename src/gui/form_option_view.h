// The Option dialog's window over its form model: every control shows the model's state, and
// every edit goes into the model through its handler.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "display/form_option.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelm::gui {

class FormOptionView : public QDialog {
    Q_OBJECT
  public:
    explicit FormOptionView(FormOption& model, QWidget* parent = nullptr);
    ~FormOptionView() override;

    // Reads the whole model into the widgets (and shows or hides the window with it).
    void Refresh();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    QCheckBox* AddCheck(FormOption::CheckBox& box, const char* name);
    QLineEdit* AddText(FormOption::TextBox& box, const char* name);

    FormOption& model_;
    std::function<void()> previousOnChange_;
    bool refreshing_ = false;
    QCheckBox *CheckGrid_, *overlap_, *CheckXdir_, *Xauto_, *Yauto_;
    QLineEdit *XminText_, *XmaxText_, *YminText_, *YmaxText_;
    QLabel *Label2_, *Label3_, *Label4_, *Label5_;
    QGroupBox* axis_;
    QComboBox* ComboY_;
    std::array<QGroupBox*, FormOption::kStyledCurves> Frame1_{}, Linestyle_{};
    std::array<std::array<QRadioButton*, 3>, FormOption::kStyledCurves> styles_{};
    QPushButton* cmdOK_;
};

}  // namespace quelm::gui
