#include "gui/curve_table_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "model/curve_store.h"
#include "model/number_text.h"

namespace quelm::gui {

void CurveTableModel::Load(const CurveStore& store, const std::string& yTitle,
                           const std::string& yUnit) {
    beginResetModel();
    columns_.clear();
    rows_ = 0;
    for (int c = 1; c <= store.CurveCount; ++c) {
        const int n = std::max(CurvePoints(store, c), 0);
        Column x{QStringLiteral("E /V (%1)").arg(c), {}};
        Column y{QString::fromStdString(yTitle + " /" + yUnit + " (") + QString::number(c) + ")",
                 {}};
        x.values.reserve(static_cast<std::size_t>(n));
        y.values.reserve(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
            x.values.push_back(CurveX(store, c, i));
            y.values.push_back(store.Y(i, c));
        }
        rows_ = std::max(rows_, n);
        columns_.push_back(std::move(x));
        columns_.push_back(std::move(y));
    }
    endResetModel();
}

int CurveTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int CurveTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant CurveTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)) return {};
    const Column& column = columns_[static_cast<std::size_t>(index.column())];
    // A curve with fewer points than the longest has empty cells below its last.
    if (index.row() >= static_cast<int>(column.values.size())) return {};
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    // Every digit a session keeps: a copied value reads back the same.
    return QString::fromStdString(
        ExactNumberText(column.values[static_cast<std::size_t>(index.row())]));
}

QVariant CurveTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return columns_[static_cast<std::size_t>(section)].title;
}

FormCurveTable::FormCurveTable(QWidget* parent)
    : QDialog(parent), model_(new CurveTableModel(this)), table_(new QTableView(this)) {
    setObjectName(QStringLiteral("FormCurveTable"));
    setWindowTitle(QStringLiteral("Curve Table"));
    setModal(false);
    table_->setObjectName(QStringLiteral("CurveTable"));
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    resize(520, 420);
}

void FormCurveTable::Load(const CurveStore& store, const std::string& yTitle,
                          const std::string& yUnit) {
    model_->Load(store, yTitle, yUnit);
}

QString FormCurveTable::SelectedText() const {
    const QModelIndexList cells = table_->selectionModel()->selectedIndexes();
    if (cells.isEmpty()) return {};
    int top = cells.front().row(), bottom = top, left = cells.front().column(), right = left;
    for (const QModelIndex& cell : cells) {
        top = std::min(top, cell.row());
        bottom = std::max(bottom, cell.row());
        left = std::min(left, cell.column());
        right = std::max(right, cell.column());
    }
    QStringList lines;
    QStringList titles;
    for (int c = left; c <= right; ++c)
        titles << model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    lines << titles.join('\t');
    for (int r = top; r <= bottom; ++r) {
        QStringList fields;
        for (int c = left; c <= right; ++c) fields << model_->index(r, c).data().toString();
        lines << fields.join('\t');
    }
    return lines.join('\n') + '\n';
}

bool FormCurveTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched != table_) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+C here copies the cells, not the plot (the main window's key).
    if (event->type() == QEvent::ShortcutOverride && key->matches(QKeySequence::Copy)) {
        event->accept();
        return false;
    }
    if (event->type() == QEvent::KeyPress && key->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectedText());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quelm::gui
