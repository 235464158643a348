#include "gui/form_result.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "display/text_output.h"
#include "gui/gui_thread.h"

namespace quelm::gui {

QFont FixedPitchFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) {
        font.setFamily(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::Monospace);
    }
    font.setFixedPitch(true);
    return font;
}

FormResult::FormResult(QWidget* parent) : QWidget(parent), view_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("FormResult"));
    setWindowTitle(QStringLiteral("Result"));
    view_->setObjectName(QStringLiteral("ResultText"));
    view_->setReadOnly(true);
    view_->setFont(FixedPitchFont());
    // Lines are print lines: never wrap them, or the zones stop lining up.
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setUndoRedoEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(520, 300);
    // Ctrl+C and Ctrl+A here copy and select the text, not the plot (the main window's keys).
    view_->installEventFilter(this);
}

bool FormResult::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll))
            event->accept();
    }
    return QWidget::eventFilter(watched, event);
}

void FormResult::Bind(ResultText& text) {
    view_->clear();
    for (const std::string& line : text.Lines()) AppendLine(QString::fromStdString(line));
    // A fit prints its iterations from the worker: they show as they come.
    text.SetListener({
        [this](const std::string& line) {
            RunOnWindowThread([&] { AppendLine(QString::fromStdString(line)); });
        },
        [this] { RunOnWindowThread([this] { view_->clear(); }); },
        [this] { RunOnWindowThread([this] { emit showRequested(); }); },
    });
}

QString FormResult::Text() const {
    return view_->toPlainText();
}

void FormResult::AppendLine(const QString& line) {
    view_->appendPlainText(line);
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}

}  // namespace quelm::gui
