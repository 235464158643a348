// Export Plot's picture size as a small modal dialog over the form model
// (dialogs/form_picture_size.h): width, height and resolution, OK and Cancel. A field the
// model refuses keeps the dialog open with the message shown and the field focused.
#pragma once

#include <QDialog>

class QLineEdit;

namespace quelm {
class FormPictureSize;
class MessageBox;
}  // namespace quelm

namespace quelm::gui {

class PictureSizeDialog : public QDialog {
    Q_OBJECT
  public:
    PictureSizeDialog(FormPictureSize& model, MessageBox& messages, QWidget* parent = nullptr);
    void accept() override;

  private:
    FormPictureSize& model_;
    MessageBox& messages_;
    QLineEdit* width_;
    QLineEdit* height_;
    QLineEdit* dpi_;
};

}  // namespace quelm::gui
