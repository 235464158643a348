#include "gui/import_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace quelm::gui {
namespace {

// Return in the path field reads the typed path; it never reaches the dialog's default
// button (which would import the file loaded before).
class ReturnReads final : public QObject {
  public:
    ReturnReads(QObject* parent, std::function<void()> read)
        : QObject(parent), read_(std::move(read)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        read_();
        return true;
    }

  private:
    std::function<void()> read_;
};

}  // namespace

FormImportView::FormImportView(FormImport& model, QWidget* parent)
    : FormView(model, "FormImport", parent) {
    auto* top = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(AddHeading("File", ""));
    // A path is typed whole, then read on Return: a half-typed path is no file to refuse, and
    // what is being typed is not overwritten by the model's path until it is read.
    auto* file = new QLineEdit(this);
    file->setObjectName(QStringLiteral("txtFile"));
    file->setMinimumWidth(360);
    file->setToolTip(QString::fromStdString(model.txtFile.ToolTip()));
    AddSync([file, &model] {
        const QString path = QString::fromStdString(model.txtFile.Text());
        if (!file->isModified() && file->text() != path) file->setText(path);
    });
    file->installEventFilter(new ReturnReads(file, [this, &model, file] {
        const std::string path = file->text().trimmed().toStdString();
        if (path.empty()) return;
        file->setModified(false);
        Event([&] {
            if (path == model.txtFile.Text())
                model.Load(path);  // the same name again: read it anew
            else
                model.txtFile.SetText(path);
        });
    }));
    fileRow->addWidget(file, 1);
    fileRow->addWidget(AddButton(model.cmdBrowse, "cmdBrowse", [&model] { model.cmdBrowse_Click(); }));
    top->addLayout(fileRow);
    top->addWidget(AddLabel(model.lblFormat, "lblFormat"));

    // The file's first lines and the columns found: the lines in a table, a column for each
    // field, so the columns line up whatever their widths; a wide file scrolls sideways.
    auto* found = new QHBoxLayout;
    auto* previewTable = new QTableWidget(this);
    previewTable->setObjectName(QStringLiteral("PreviewTable"));
    previewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewTable->setSelectionMode(QAbstractItemView::ContiguousSelection);
    previewTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    previewTable->setWordWrap(false);
    previewTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    previewTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    previewTable->setMinimumSize(380, 140);
    previewTable->setToolTip(QStringLiteral("The first lines of the file, split into its columns"));
    AddSync([previewTable, &model, shown = std::string()]() mutable {
        // Filled anew only when another file (or the same one read again) is shown.
        if (model.lblPreview.Caption() == shown && previewTable->rowCount() > 0) return;
        shown = model.lblPreview.Caption();
        const PreviewTable table = model.Preview();
        previewTable->clear();
        previewTable->clearSpans();
        previewTable->setRowCount(static_cast<int>(table.rows.size()));
        previewTable->setColumnCount(static_cast<int>(table.columns));
        for (int r = 0; r < static_cast<int>(table.rows.size()); ++r) {
            const std::vector<std::string>& cells = table.rows[static_cast<std::size_t>(r)];
            for (int c = 0; c < static_cast<int>(cells.size()); ++c)
                previewTable->setItem(r, c,
                                      new QTableWidgetItem(QString::fromStdString(
                                          cells[static_cast<std::size_t>(c)])));
            // A header line that is no row of the table runs across the columns.
            if (cells.size() == 1 && table.columns > 1)
                previewTable->setSpan(r, 0, 1, static_cast<int>(table.columns));
        }
    });
    QLabel* columns = AddLabel(model.lblColumns, "lblColumns");
    columns->setTextFormat(Qt::PlainText);
    columns->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    found->addWidget(previewTable, 2);
    found->addWidget(columns, 1);
    top->addLayout(found);

    auto* grid = new QGridLayout;
    grid->addWidget(AddHeading("Potential", model.ComboPotential.ToolTip().c_str()), 0, 0);
    grid->addWidget(AddList(model.ComboPotential, "ComboPotential"), 0, 1);
    grid->addWidget(AddHeading("Current", model.ComboCurrent.ToolTip().c_str()), 1, 0);
    grid->addWidget(AddList(model.ComboCurrent, "ComboCurrent"), 1, 1);
    grid->addWidget(AddHeading("Cycle", model.ComboCycle.ToolTip().c_str()), 2, 0);
    grid->addWidget(AddList(model.ComboCycle, "ComboCycle"), 2, 1);
    grid->addWidget(AddHeading("Waveform", model.ComboWave.ToolTip().c_str()), 3, 0);
    grid->addWidget(AddList(model.ComboWave, "ComboWave"), 3, 1);
    grid->addWidget(AddHeading("Sampling", model.ComboSampling.ToolTip().c_str()), 4, 0);
    auto* sampling = new QHBoxLayout;
    sampling->addWidget(AddList(model.ComboSampling, "ComboSampling"));
    for (auto [box, name] : {std::pair{&model.txtSamplePart, "txtSamplePart"},
                             std::pair{&model.txtSamples, "txtSamples"}}) {
        sampling->addWidget(AddHeading(QString::fromStdString(box->heading),
                                       QString::fromStdString(box->ToolTip())));
        sampling->addWidget(AddText(*box, name));
    }
    grid->addLayout(sampling, 4, 1);
    grid->setColumnStretch(1, 1);
    top->addLayout(grid);
    top->addWidget(AddCheck(model.CheckCut, "CheckCut"));
    top->addWidget(AddCheck(model.CheckFlip, "CheckFlip"));
    QLabel* sign = AddLabel(model.lblSign, "lblSign");
    sign->setWordWrap(true);
    top->addWidget(sign);
    auto* rate = new QHBoxLayout;
    rate->addWidget(AddHeading(QString::fromStdString(model.txtScanRate.heading),
                               QString::fromStdString(model.txtScanRate.ToolTip())));
    rate->addWidget(AddText(model.txtScanRate, "txtScanRate"));
    rate->addStretch();
    top->addLayout(rate);
    // What the import will leave out, resample or assume: told here, before Import.
    QLabel* summary = AddLabel(model.lblSummary, "lblSummary");
    summary->setWordWrap(true);
    summary->setTextFormat(Qt::PlainText);
    top->addWidget(summary);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddButton(model.cmdOK, "cmdOK", [&model] { model.cmdOK_Click(); });
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(model.cmdCancel, "cmdCancel", [&model] { model.cmdCancel_Click(); }));
    top->addLayout(buttons);
}

FormBaselineView::FormBaselineView(FormBaseline& model, QWidget* parent)
    : FormView(model, "FormBaseline", parent) {
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->addWidget(AddCheck(model.CheckBaseline, "CheckBaseline"));
    auto* grid = new QGridLayout;
    grid->addWidget(AddHeading(QString::fromStdString(model.txtFrom.heading),
                               QString::fromStdString(model.txtFrom.ToolTip())), 0, 0);
    grid->addWidget(AddText(model.txtFrom, "txtFrom"), 0, 1);
    grid->addWidget(AddHeading(QString::fromStdString(model.txtTo.heading),
                               QString::fromStdString(model.txtTo.ToolTip())), 1, 0);
    grid->addWidget(AddText(model.txtTo, "txtTo"), 1, 1);
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddButton(model.cmdOK, "cmdOK", [&model] { model.cmdOK_Click(); });
    ok->setDefault(true);
    buttons->addWidget(ok);
    top->addLayout(buttons);
}

}  // namespace quelm::gui
