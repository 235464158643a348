#include "gui/form_about.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "gui/form_result.h"

namespace quelm::gui {

FormAbout::FormAbout(QWidget* parent) : QDialog(parent), view_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About"));
    setModal(false);
    view_->setObjectName(QStringLiteral("AboutText"));
    view_->setReadOnly(true);
    view_->setFont(FixedPitchFont());
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    resize(520, 200);
}

void FormAbout::Clear() {
    view_->clear();
}

void FormAbout::PrintLine(const QString& line) {
    view_->appendPlainText(line);
}

QString FormAbout::Text() const {
    return view_->toPlainText();
}

}  // namespace quelm::gui
