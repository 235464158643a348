#include "gui/picture_size_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "dialogs/form_picture_size.h"
#include "model/platform.h"

namespace quelm::gui {

PictureSizeDialog::PictureSizeDialog(FormPictureSize& model, MessageBox& messages, QWidget* parent)
    : QDialog(parent), model_(model), messages_(messages) {
    setObjectName(QStringLiteral("PictureSize"));
    setWindowTitle(QStringLiteral("Export Plot"));
    auto* form = new QFormLayout(this);
    auto field = [&](const char* name, const std::string& text, const char* label) {
        auto* edit = new QLineEdit(QString::fromStdString(text), this);
        edit->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromLatin1(label), edit);
        return edit;
    };
    width_ = field("Width", model.Width, "&Width (pixels):");
    height_ = field("Height", model.Height, "&Height (pixels):");
    dpi_ = field("Resolution", model.Resolution, "&Resolution (dpi):");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PictureSizeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PictureSizeDialog::reject);
}

void PictureSizeDialog::accept() {
    model_.Width = width_->text().toStdString();
    model_.Height = height_->text().toStdString();
    model_.Resolution = dpi_->text().toStdString();
    int field = 0;
    const std::string fault = model_.Check(&field);
    if (!fault.empty()) {
        messages_.Show(fault);
        QLineEdit* edits[] = {width_, height_, dpi_};
        edits[field]->setFocus();
        edits[field]->selectAll();
        return;
    }
    QDialog::accept();
}

}  // namespace quelm::gui
