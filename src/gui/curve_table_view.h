// Display > Curve Table: the points of every curve, each on its own potentials, in a read-only
// table (E and the plotted quantity per curve) whose cells copy as tab-separated text.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <string>
#include <vector>

class QTableView;

namespace quelm {
struct CurveStore;
}

namespace quelm::gui {

class CurveTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;
    // A copy of the curves as they stand; `yTitle` and `yUnit` head the second column of each.
    void Load(const CurveStore& store, const std::string& yTitle, const std::string& yUnit);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    struct Column {
        QString title;
        std::vector<double> values;
    };
    std::vector<Column> columns_;
    int rows_ = 0;
};

class FormCurveTable : public QDialog {
    Q_OBJECT
  public:
    explicit FormCurveTable(QWidget* parent = nullptr);
    void Load(const CurveStore& store, const std::string& yTitle, const std::string& yUnit);
    // The selected cells as tab-separated lines (with their column titles), as Ctrl+C copies.
    QString SelectedText() const;
    QTableView* Table() const { return table_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CurveTableModel* model_;
    QTableView* table_;
};

}  // namespace quelm::gui
