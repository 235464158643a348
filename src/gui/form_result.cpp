#include "gui/form_result.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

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

void FormResult::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FitLater();
}

void FormResult::Bind(ResultText& text) {
    view_->clear();
    widest_ = 0;
    for (const std::string& line : text.ShownLines()) AppendLine(QString::fromStdString(line));
    // A fit prints its iterations from the worker: they show as they come.
    text.SetListener({
        [this](const std::string&, const std::string& shown) {
            RunOnWindowThread([&] { AppendLine(QString::fromStdString(shown)); });
        },
        [this] {
            RunOnWindowThread([this] {
                view_->clear();
                widest_ = 0;
            });
        },
        [this] { RunOnWindowThread([this] { emit showRequested(); }); },
    });
}

QString FormResult::Text() const {
    return view_->toPlainText();
}

void FormResult::AppendLine(const QString& line) {
    view_->appendPlainText(line);
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    const int advance = view_->fontMetrics().horizontalAdvance(line);
    if (advance > widest_) {
        widest_ = advance;
        FitLater();
    }
}

int FormResult::ContentWidth() const {
    // The document's margin on both sides and the cursor's pixel after the last character.
    return widest_ + 2 * qCeil(view_->document()->documentMargin()) + 2;
}

void FormResult::FitLater() {
    // Lines come in bursts (a fit's report): one fit after the burst.
    if (fitPending_) return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        FitToContent();
    });
}

void FormResult::FitToContent() {
    if (!isVisible()) return;
    QScrollBar* bar = view_->verticalScrollBar();
    // Room for the vertical scroll bar even before the lines need it.
    const int missing = ContentWidth() - view_->viewport()->width() +
                        (bar->isVisible() ? 0 : bar->sizeHint().width());
    if (missing <= 0) return;
    // The window in the main window's area, or a top-level window on its screen.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* window = sub ? static_cast<QWidget*>(sub) : this;
    QRect room = screen()->availableGeometry();
    if (sub && sub->mdiArea()) room = sub->mdiArea()->viewport()->rect();
    QRect frame = sub ? sub->geometry() : frameGeometry();
    const int width = std::min(room.width(), frame.width() + missing);
    if (width <= frame.width()) return;
    const int grow = width - frame.width();
    frame.setWidth(width);
    // Kept inside the room: a window at its right edge moves left as it grows.
    if (frame.right() > room.right())
        frame.moveLeft(std::max(room.left(), room.right() - width + 1));
    if (sub) {
        sub->setGeometry(frame);
    } else {
        window->resize(window->width() + grow, window->height());
        window->move(frame.topLeft());
    }
}

}  // namespace quelm::gui
