#include "gui/form_option_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/view_sync.h"

namespace quelm::gui {

FormOptionView::FormOptionView(FormOption& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("formOption"));
    setModal(false);

    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper);

    auto* checks = new QVBoxLayout;
    upper->addLayout(checks);
    CheckGrid_ = AddCheck(model_.CheckGrid, "CheckGrid");
    overlap_ = AddCheck(model_.overlap, "overlap");
    CheckXdir_ = AddCheck(model_.CheckXdir, "CheckXdir");
    Xauto_ = AddCheck(model_.Xauto, "Xauto");
    Yauto_ = AddCheck(model_.Yauto, "Yauto");
    for (QCheckBox* box : {CheckGrid_, overlap_, CheckXdir_, Xauto_, Yauto_})
        checks->addWidget(box);
    checks->addStretch();

    auto* limits = new QGridLayout;
    upper->addLayout(limits);
    const std::array<std::pair<QLabel**, const char*>, 4> labelNames{
        {{&Label2_, "Label2"}, {&Label3_, "Label3"}, {&Label4_, "Label4"}, {&Label5_, "Label5"}}};
    for (auto [label, name] : labelNames) {
        *label = new QLabel(this);
        (*label)->setObjectName(QString::fromLatin1(name));
    }
    XminText_ = AddText(model_.XminText, "XminText");
    XmaxText_ = AddText(model_.XmaxText, "XmaxText");
    YminText_ = AddText(model_.YminText, "YminText");
    YmaxText_ = AddText(model_.YmaxText, "YmaxText");
    const std::array<std::pair<QLabel*, QLineEdit*>, 4> rows{
        {{Label2_, XminText_}, {Label3_, XmaxText_}, {Label4_, YminText_}, {Label5_, YmaxText_}}};
    for (int r = 0; r < 4; ++r) {
        limits->addWidget(rows[static_cast<std::size_t>(r)].first, r, 0);
        limits->addWidget(rows[static_cast<std::size_t>(r)].second, r, 1);
    }
    limits->setRowStretch(4, 1);

    axis_ = new QGroupBox(this);
    axis_->setObjectName(QStringLiteral("axis"));
    auto* axisLayout = new QVBoxLayout(axis_);
    ComboY_ = new QComboBox(axis_);
    ComboY_->setObjectName(QStringLiteral("ComboY"));
    ComboY_->setEditable(false);
    axisLayout->addWidget(ComboY_);
    axisLayout->addStretch();
    upper->addWidget(axis_);
    connect(ComboY_, &QComboBox::activated, this, [this](int index) {
        model_.SelectComboY(index);
        Refresh();
    });

    auto* curves = new QHBoxLayout;
    top->addLayout(curves);
    static constexpr std::array<const char*, 3> kStyleNames{"linestyle1", "linestyle2",
                                                            "linestyle3"};
    for (int c = 0; c < FormOption::kStyledCurves; ++c) {
        const auto i = static_cast<std::size_t>(c);
        Frame1_[i] = new QGroupBox(this);
        Frame1_[i]->setObjectName(IndexedName("Frame1", c));
        auto* frameLayout = new QVBoxLayout(Frame1_[i]);
        Linestyle_[i] = new QGroupBox(Frame1_[i]);
        Linestyle_[i]->setObjectName(IndexedName("Linestyle", c));
        frameLayout->addWidget(Linestyle_[i]);
        auto* styleLayout = new QVBoxLayout(Linestyle_[i]);
        for (int s = 0; s < 3; ++s) {
            auto* radio = new QRadioButton(Linestyle_[i]);
            radio->setObjectName(IndexedName(kStyleNames[static_cast<std::size_t>(s)], c));
            MakeModelRadio(radio);
            styleLayout->addWidget(radio);
            styles_[i][static_cast<std::size_t>(s)] = radio;
            connect(radio, &QRadioButton::clicked, this, [this, c, s] {
                model_.SelectLineStyle(c + 1, s + 1);
                Refresh();
            });
        }
        curves->addWidget(Frame1_[i]);
    }

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    buttons->addStretch();
    cmdOK_ = new QPushButton(this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setAutoDefault(false);
    cmdOK_->setDefault(true);  // Enter in a limit field confirms like OK
    buttons->addWidget(cmdOK_);
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        model_.cmdOK_Click();
        Refresh();
    });

    previousOnChange_ = model_.OnChange;
    model_.OnChange = [this] {
        if (previousOnChange_) previousOnChange_();
        Refresh();
    };
    Refresh();
}

FormOptionView::~FormOptionView() {
    model_.OnChange = previousOnChange_;
}

QCheckBox* FormOptionView::AddCheck(FormOption::CheckBox& box, const char* name) {
    auto* check = new QCheckBox(this);
    check->setObjectName(QString::fromLatin1(name));
    connect(check, &QCheckBox::clicked, this, [this, &box](bool ticked) {
        model_.SetTick(box, ticked);
        Refresh();
    });
    return check;
}

QLineEdit* FormOptionView::AddText(FormOption::TextBox& box, const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    connect(edit, &QLineEdit::textEdited, this, [this, &box](const QString& text) {
        model_.SetText(box, text.toStdString());
        Refresh();
    });
    return edit;
}

void FormOptionView::Refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    setWindowTitle(Q(model_.Caption));
    const std::array<std::pair<QCheckBox*, const FormOption::CheckBox*>, 5> checks{
        {{CheckGrid_, &model_.CheckGrid},
         {overlap_, &model_.overlap},
         {CheckXdir_, &model_.CheckXdir},
         {Xauto_, &model_.Xauto},
         {Yauto_, &model_.Yauto}}};
    for (auto [widget, box] : checks) {
        SyncCaption(widget, box->Caption);
        SyncToolTip(widget, box->ToolTipText);
        SyncChecked(widget, box->Value);
        SyncVisible(widget, box->Visible);
        SyncEnabled(widget, box->Enabled);
    }
    const std::array<std::pair<QLineEdit*, const FormOption::TextBox*>, 4> texts{
        {{XminText_, &model_.XminText},
         {XmaxText_, &model_.XmaxText},
         {YminText_, &model_.YminText},
         {YmaxText_, &model_.YmaxText}}};
    for (auto [widget, box] : texts) {
        SyncText(widget, box->Text);
        SyncVisible(widget, box->Visible);
        SyncEnabled(widget, box->Enabled);
    }
    const std::array<std::pair<QLabel*, const FormOption::Label*>, 4> labels{
        {{Label2_, &model_.Label2},
         {Label3_, &model_.Label3},
         {Label4_, &model_.Label4},
         {Label5_, &model_.Label5}}};
    for (auto [widget, label] : labels) {
        SyncCaption(widget, label->Caption);
        SyncToolTip(widget, label->ToolTipText);
        SyncVisible(widget, label->Visible);
    }
    axis_->setTitle(Q(model_.axis.Caption));
    SyncList(ComboY_, model_.ComboY.List, model_.ComboY.ListIndex);
    for (std::size_t i = 0; i < Frame1_.size(); ++i) {
        Frame1_[i]->setTitle(Q(model_.Frame1[i].Caption));
        Linestyle_[i]->setTitle(Q(model_.Linestyle[i].Caption));
        const std::array<const FormOption::OptionButton*, 3> buttons{
            &model_.linestyle1[i], &model_.linestyle2[i], &model_.linestyle3[i]};
        for (std::size_t s = 0; s < 3; ++s) {
            SyncCaption(styles_[i][s], buttons[s]->Caption);
            SyncChecked(styles_[i][s], buttons[s]->Value);
        }
    }
    SyncCaption(cmdOK_, model_.cmdOK.Caption);
    if (isVisible() != model_.Visible) {
        setVisible(model_.Visible);
        if (model_.Visible) {
            raise();
            activateWindow();
        }
    }
    refreshing_ = false;
}

void FormOptionView::reject() {
    // Escape hides the dialog like its close box, keeping every setting.
    if (model_.Visible) model_.Hide();
}

void FormOptionView::closeEvent(QCloseEvent* event) {
    // The window's close box hides the dialog like its OK would, keeping every setting.
    event->accept();
    if (model_.Visible) model_.Hide();
}

}  // namespace quelm::gui
