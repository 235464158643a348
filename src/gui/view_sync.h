// Small helpers the dialog views use to show a form model's control state in a widget.
// Each one changes the widget only when it differs (a line being typed keeps its cursor) and
// with the widget's signals blocked, so showing the model never reads as a user's edit.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace quelm::gui {

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A control of an indexed group keeps its name with the index: CheckFitted_7.
inline QString IndexedName(const char* name, int index) {
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(index);
}

inline void SyncVisible(QWidget* widget, bool visible) {
    if (widget->isHidden() == visible) widget->setHidden(!visible);
}

inline void SyncEnabled(QWidget* widget, bool enabled) {
    if (widget->isEnabled() != enabled) widget->setEnabled(enabled);
}

inline void SyncToolTip(QWidget* widget, const std::string& tip) {
    const QString text = Q(tip);
    if (widget->toolTip() != text) widget->setToolTip(text);
}

inline void SyncText(QLineEdit* edit, const std::string& text) {
    const QString wanted = Q(text);
    if (edit->text() == wanted) return;
    const QSignalBlocker block(edit);
    edit->setText(wanted);
}

inline void SyncReadOnly(QLineEdit* edit, bool readOnly) {
    if (edit->isReadOnly() != readOnly) edit->setReadOnly(readOnly);
}

inline void SyncCaption(QLabel* label, const std::string& caption) {
    const QString wanted = Q(caption);
    if (label->text() != wanted) label->setText(wanted);
}

inline void SyncCaption(QAbstractButton* button, const std::string& caption) {
    const QString wanted = Q(caption);
    if (button->text() != wanted) button->setText(wanted);
}

inline void SyncChecked(QAbstractButton* button, bool checked) {
    if (button->isChecked() == checked) return;
    const QSignalBlocker block(button);
    button->setChecked(checked);
}

inline void SyncList(QComboBox* combo, const std::vector<std::string>& items, int index) {
    const QSignalBlocker block(combo);
    bool same = combo->count() == static_cast<int>(items.size());
    for (int k = 0; same && k < combo->count(); ++k)
        same = combo->itemText(k) == Q(items[static_cast<std::size_t>(k)]);
    if (!same) {
        combo->clear();
        for (const std::string& item : items) combo->addItem(Q(item));
    }
    if (combo->currentIndex() != index) combo->setCurrentIndex(index);
}

// Radio buttons whose group the model keeps: Qt must not uncheck siblings on its own, and
// a click on a checked one must not clear it; the view re-reads the model after each click.
inline void MakeModelRadio(QAbstractButton* button) {
    button->setAutoExclusive(false);
}

}  // namespace quelm::gui
