#include "gui/input_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "dialogs/form_expr.h"
#include "dialogs/form_ins.h"
#include "dialogs/form_mech.h"
#include "dialogs/form_tech.h"
#include "dialogs/form_option.h"
#include "gui/view_sync.h"

namespace quelm::gui {

namespace {

constexpr int kFieldWidth = 78;
// A fit bound ("1e-4", "-0.2", "1.5e-5") needs less room; the narrower bounds keep the
// Chemicals dialog within a small laptop screen.
constexpr int kBoundWidth = 60;

// The dialog's one button is its default: Enter in any field confirms the dialog.
QPushButton* Confirming(QPushButton* button) {
    button->setDefault(true);
    return button;
}

QHBoxLayout* ButtonRow(QPushButton* button) {
    Confirming(button);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    return row;
}

QLabel* Sign(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Widgets made by the base class are children of the dialog; a layout puts them in place.
template <class W>
W* Narrow(W* widget, int width = kFieldWidth) {
    widget->setFixedWidth(width);
    return widget;
}

// Rows stay at their natural height (spare room goes below the last one), and a column keeps
// the width of its fields while they are hidden, so ticking a box does not shift the dialog.
void Tighten(QGridLayout* grid) {
    for (int k = 0; k < grid->count(); ++k) {
        QWidget* widget = grid->itemAt(k)->widget();
        if (!widget || widget->minimumWidth() != widget->maximumWidth()) continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(k, &row, &column, &rowSpan, &columnSpan);
        if (columnSpan == 1)
            grid->setColumnMinimumWidth(
                column, std::max(grid->columnMinimumWidth(column), widget->width()));
    }
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnStretch(grid->columnCount(), 1);
}

}  // namespace

// ---- Techniques ----

FormTechView::FormTechView(FormTech& model, QWidget* parent) : FormView(model, "FormTech", parent) {
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    QGroupBox* frame = AddFrame(model.Frame1, "Frame1");
    auto* options = new QVBoxLayout(frame);
    for (int i = 1; i <= 5; ++i)
        options->addWidget(AddOption(model.optTech, i, IndexedName("optTech", i)));
    top->addWidget(frame);
    top->addLayout(ButtonRow(AddButton(model.CmdOK, "CmdOK", [&model] { model.CmdOK_Click(); })));
    Refresh();
}

// ---- Mechanism ----

FormMechView::FormMechView(FormMech& model, QWidget* parent) : FormView(model, "FormMech", parent) {
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->addWidget(AddCheck(model.CheckDigital, "CheckDigital"));
    {
        // Under "Digital simulation", indented as its sub-choice.
        auto* row = new QHBoxLayout;
        row->addSpacing(20);
        row->addWidget(AddCheck(model.CheckFixedGrid, "CheckFixedGrid"));
        row->addWidget(AddCheck(model.CheckEarlierSteps, "CheckEarlierSteps"));
        top->addLayout(row);
    }

    QGroupBox* frame1 = AddFrame(model.Frame1, "Frame1");
    auto* builtIn = new QVBoxLayout(frame1);
    for (int i = 1; i <= 9; ++i)
        builtIn->addWidget(AddOption(model.mech, i, IndexedName("mech", i)));
    builtIn->addWidget(AddCheck(model.CheckEarlier, "CheckEarlier"));
    builtIn->addWidget(AddCheck(model.CheckEarlierConvolution, "CheckEarlierConvolution"));
    top->addWidget(frame1);

    QGroupBox* frame2 = AddFrame(model.Frame2, "Frame2");
    auto* scheme = new QGridLayout(frame2);
    int row = 0;
    scheme->addWidget(AddLabel(model.HeadingCharge, "HeadingCharge"), row++, 0, 1, 7);
    for (int i = 1; i <= 3; ++i, ++row) {
        scheme->addWidget(
            Narrow(AddText(model.charge(2 * i - 1), IndexedName("charge", 2 * i - 1))), row, 0);
        scheme->addWidget(Sign("+", frame2), row, 1);
        scheme->addWidget(Narrow(AddList(model.NEL(i), IndexedName("NEL", i))), row, 2);
        scheme->addWidget(Sign("e =", frame2), row, 3);
        scheme->addWidget(Narrow(AddText(model.charge(2 * i), IndexedName("charge", 2 * i))), row,
                          4);
    }
    scheme->addWidget(AddLabel(model.HeadingChem, "HeadingChem"), row++, 0, 1, 7);
    for (int i = 1; i <= 4; ++i, ++row) {
        scheme->addWidget(Narrow(AddText(model.chem(2 * i - 1), IndexedName("chem", 2 * i - 1))),
                          row, 0);
        scheme->addWidget(Sign("=", frame2), row, 1);
        scheme->addWidget(Narrow(AddText(model.chem(2 * i), IndexedName("chem", 2 * i))), row, 2);
    }
    for (int i = 1; i <= 3; ++i, ++row) {
        const char* signs[3] = {"+", "=", "+"};
        for (int j = 0; j < 4; ++j) {
            const int n = 4 * i - 3 + j;
            scheme->addWidget(Narrow(AddText(model.chem2(n), IndexedName("chem2", n))), row, 2 * j);
            if (j < 3) scheme->addWidget(Sign(signs[j], frame2), row, 2 * j + 1);
        }
    }
    Tighten(scheme);
    top->addWidget(frame2);
    top->addStretch();
    top->addLayout(
        ButtonRow(AddButton(model.Command1, "Command1", [&model] { model.Command1_Click(); })));
    Refresh();
}

// ---- Instrument ----

FormInsView::FormInsView(FormIns& model, QWidget* parent) : FormView(model, "FormIns", parent) {
    activate = [&model] { model.Form_Activate(); };
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper);

    // Instrumental parameters: heading and field pairs, two pairs a row.
    QGroupBox* instrument = AddFrame(model.FrameInstrument, "FrameInstrument");
    auto* grid = new QGridLayout(instrument);
    struct Field {
        TextBox* box;
        const char* name;
    };
    const Field fields[] = {{&model.Estart, "Estart"},   {&model.Eend, "Eend"},
                            {&model.Estep, "Estep"},     {&model.V, "V"},
                            {&model.td, "td"},           {&model.txttemp, "txttemp"},
                            {nullptr, "ComboScan"},      {&model.TextF, "TextF"},
                            {&model.tp, "tp"},           {&model.Epulse, "Epulse"},
                            {&model.Noise, "Noise"},     {&model.Cdl, "Cdl"},
                            {&model.txtRu, "txtRu"},     {&model.txtCdl1, "txtCdl1"},
                            {&model.txtCdl2, "txtCdl2"}, {&model.txtCdl3, "txtCdl3"}};
    int cell = 0;
    for (const Field& field : fields) {
        const int row = cell / 2;
        const int column = (cell % 2) * 2;
        ++cell;
        if (!field.box) {
            grid->addWidget(AddHeading("Scan", ""), row, column);
            grid->addWidget(Narrow(AddList(model.ComboScan, field.name)), row, column + 1);
            continue;
        }
        QString heading = Q(field.box->heading);
        if (field.box == &model.txtRu) heading += QString::fromUtf8(" Ω");
        grid->addWidget(AddHeading(heading, Q(field.box->ToolTip())), row, column);
        grid->addWidget(Narrow(AddText(*field.box, field.name)), row, column + 1);
    }
    // The waveform and the staircase's sampling, a row of their own below.
    const int waveRow = (cell + 1) / 2;
    grid->addWidget(AddHeading("Waveform", "linear ramp or staircase", &model.ComboWave), waveRow,
                    0);
    grid->addWidget(Narrow(AddList(model.ComboWave, "ComboWave")), waveRow, 1);
    grid->addWidget(AddHeading("Sampling", "where a step's current is taken", &model.ComboSampling),
                    waveRow, 2);
    grid->addWidget(Narrow(AddList(model.ComboSampling, "ComboSampling")), waveRow, 3);
    const Field sampleFields[] = {{&model.txtSamplePart, "txtSamplePart"},
                                  {&model.txtSamples, "txtSamples"}};
    int sampleColumn = 0;
    for (const Field& field : sampleFields) {
        grid->addWidget(AddHeading(Q(field.box->heading), Q(field.box->ToolTip()), field.box),
                        waveRow + 1, sampleColumn);
        grid->addWidget(Narrow(AddText(*field.box, field.name)), waveRow + 1, sampleColumn + 1);
        sampleColumn += 2;
    }
    // The programme in the form instrument software gives it: vertices and cycles, a rest,
    // and a segment table for anything else.
    const Field programmeFields[] = {{&model.txtVertices, "txtVertices"},
                                     {&model.txtCycles, "txtCycles"},
                                     {&model.txtRest, "txtRest"},
                                     {&model.txtSegments, "txtSegments"}};
    int programmeCell = 0;
    for (const Field& field : programmeFields) {
        const int row = waveRow + 2 + programmeCell / 2;
        const int column = (programmeCell % 2) * 2;
        ++programmeCell;
        grid->addWidget(AddHeading(Q(field.box->heading), Q(field.box->ToolTip())), row, column);
        grid->addWidget(AddText(*field.box, field.name), row, column + 1);
    }
    grid->addWidget(AddCheck(model.CheckAdditive, "CheckAdditive"),
                    waveRow + 2 + (programmeCell + 1) / 2, 0, 1, 4);
    Tighten(grid);
    upper->addWidget(instrument);

    QGroupBox* electrode = AddFrame(model.FrameElectrode, "FrameElectrode");
    auto* electrodeLayout = new QGridLayout(electrode);
    for (int i = 1; i <= 8; ++i)
        electrodeLayout->addWidget(AddOption(model.optElectrode, i, IndexedName("optElectrode", i)),
                                   i - 1, 0, 1, 2);
    int row = 8;
    electrodeLayout->addWidget(AddHeading(Q(model.ARE.heading), Q(model.ARE.ToolTip())), row, 0);
    electrodeLayout->addWidget(Narrow(AddText(model.ARE, "ARE")), row++, 1);
    electrodeLayout->addWidget(
        AddHeading(Q(model.radius.heading), Q(model.radius.ToolTip()), &model.radius), row, 0);
    electrodeLayout->addWidget(Narrow(AddText(model.radius, "radius")), row++, 1);
    electrodeLayout->addWidget(AddLabel(model.LabelLength, "LabelLength"), row, 0);
    electrodeLayout->addWidget(Narrow(AddText(model.leng, "leng")), row++, 1);
    electrodeLayout->addWidget(
        AddHeading(Q(model.TextRrate.heading), Q(model.TextRrate.ToolTip()), &model.TextRrate), row,
        0);
    electrodeLayout->addWidget(Narrow(AddText(model.TextRrate, "TextRrate")), row++, 1);
    electrodeLayout->addWidget(AddHeading(Q(model.TextDis.heading), Q(model.TextDis.ToolTip())),
                               row, 0);
    electrodeLayout->addWidget(Narrow(AddText(model.TextDis, "TextDis")), row++, 1);
    electrodeLayout->setRowStretch(row, 1);
    Tighten(electrodeLayout);
    upper->addWidget(electrode);

    top->addWidget(AddCheck(model.CheckPreCon, "CheckPreCon"));
    QGroupBox* pre = AddFrame(model.FramePre, "FramePre");
    auto* preLayout = new QGridLayout(pre);
    const Field preFields[] = {{&model.txtEPre, "txtEPre"},
                               {&model.txtTPre, "txtTPre"},
                               {&model.txtPconst, "txtPconst"},
                               {&model.txtRStir, "txtRStir"},
                               {&model.txtTpreconst, "txtTpreconst"}};
    int column = 0;
    for (const Field& field : preFields) {
        preLayout->addWidget(AddHeading(Q(field.box->heading), Q(field.box->ToolTip())), 0, column);
        preLayout->addWidget(Narrow(AddText(*field.box, field.name)), 1, column++);
    }
    Tighten(preLayout);
    top->addWidget(pre);
    top->addStretch();
    top->addLayout(ButtonRow(AddButton(model.cmdOK, "cmdOK", [&model] { model.cmdOK_Click(); })));
    Refresh();
}

// ---- Chemicals ----

FormExprView::FormExprView(FormExpr& model, QWidget* parent) : FormView(model, "FormExpr", parent) {
    activate = [&model] { model.Form_Activate(); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ScrollFields");
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* fields = new QWidget;
    auto* top = new QVBoxLayout(fields);
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(0);  // the frames' own margins part them: a small screen shows more rows

    auto headings = [this](QGridLayout* grid, const Heading* begin, const Heading* end) {
        int column = 0;
        for (const Heading* h = begin; h != end; ++h)
            grid->addWidget(
                AddHeading(QString::fromUtf8(h->caption), QString::fromUtf8(h->toolTip)), 0,
                column++);
    };
    // A fit slot: its box, then its two bounds.
    auto slot = [this, &model](QGridLayout* grid, int slotIndex, int row, int column) {
        grid->addWidget(
            AddCheck(model.CheckFitted(slotIndex), IndexedName("CheckFitted", slotIndex)), row,
            column);
        grid->addWidget(
            Narrow(AddText(model.TextCmin(slotIndex), IndexedName("TextCmin", slotIndex)),
                   kBoundWidth),
            row,
            column + 1);
        grid->addWidget(
            Narrow(AddText(model.TextCmax(slotIndex), IndexedName("TextCmax", slotIndex)),
                   kBoundWidth),
            row,
            column + 2);
    };

    QGroupBox* species = AddFrame(model.FrameSpecies, "FrameSpecies");
    auto* speciesGrid = new QGridLayout(species);
    headings(speciesGrid, std::begin(kSpeciesHeadings), std::end(kSpeciesHeadings));
    // The D slots after the species' own columns.
    const auto slotHeadings = [this](QGridLayout* grid, const char* const* begin,
                                     const char* const* end, int column) {
        for (const char* const* h = begin; h != end; ++h)
            grid->addWidget(AddHeading(QString::fromUtf8(*h), ""), 0, column++);
    };
    const int dColumn = static_cast<int>(std::size(kSpeciesHeadings));
    slotHeadings(speciesGrid, std::begin(kDSlotHeadings), std::end(kDSlotHeadings), dColumn);
    for (int s = 1; s <= 6; ++s) {
        speciesGrid->addWidget(AddLabel(model.specie(s), IndexedName("specie", s)), s, 0);
        speciesGrid->addWidget(Narrow(AddText(model.D(s), IndexedName("D", s))), s, 1);
        speciesGrid->addWidget(Narrow(AddText(model.C(s), IndexedName("C", s))), s, 2);
        speciesGrid->addWidget(AddLabel(model.Cinit(s), IndexedName("Cinit", s)), s, 3);
        slot(speciesGrid, kSlotConcentration + s - 1, s, 4);
        speciesGrid->addWidget(Narrow(AddText(model.Cond(s - 1), IndexedName("Cond", s - 1))), s,
                               7);
        slot(speciesGrid, kSlotD + s - 1, s, dColumn);
    }
    Tighten(speciesGrid);
    top->addWidget(species);

    QGroupBox* hetero = AddFrame(model.FrameHetero, "FrameHetero");
    auto* heteroGrid = new QGridLayout(hetero);
    headings(heteroGrid, std::begin(kHeteroHeadings), std::end(kHeteroHeadings));
    for (int i = 1; i <= 3; ++i) {
        heteroGrid->addWidget(AddLabel(model.heter(i), IndexedName("heter", i)), i, 0);
        heteroGrid->addWidget(Narrow(AddText(model.ks(i), IndexedName("ks", i))), i, 1);
        slot(heteroGrid, kSlotKs + i - 1, i, 2);
        heteroGrid->addWidget(Narrow(AddText(model.alph(i), IndexedName("alph", i)), kBoundWidth),
                              i, 5);
        slot(heteroGrid, kSlotAlpha + i - 1, i, 6);
        heteroGrid->addWidget(Narrow(AddText(model.Eze(i), IndexedName("Eze", i))), i, 9);
        slot(heteroGrid, kSlotE0 + i - 1, i, 10);
    }
    Tighten(heteroGrid);
    top->addWidget(hetero);

    QGroupBox* homo = AddFrame(model.FrameHomo, "FrameHomo");
    auto* homoGrid = new QGridLayout(homo);
    headings(homoGrid, std::begin(kHomoHeadings), std::end(kHomoHeadings));
    for (int k = 1; k <= 4; ++k) {
        homoGrid->addWidget(AddLabel(model.homo(k), IndexedName("homo", k)), k, 0);
        homoGrid->addWidget(Narrow(AddList(model.pl(k), IndexedName("pl", k)), 52), k, 1);
        homoGrid->addWidget(Narrow(AddText(model.kf(k), IndexedName("kf", k))), k, 2);
        slot(homoGrid, kSlotKf + k - 1, k, 3);
        homoGrid->addWidget(Narrow(AddText(model.kb(k), IndexedName("kb", k))), k, 6);
        slot(homoGrid, kSlotKb + k - 1, k, 7);
        homoGrid->addWidget(AddLabel(model.LabelKeq(k), IndexedName("LabelKeq", k)), k, 10);
    }
    Tighten(homoGrid);
    top->addWidget(homo);

    auto* lower = new QHBoxLayout;
    QGroupBox* cell = AddFrame(model.FrameCell, "FrameCell");
    auto* cellGrid = new QGridLayout(cell);
    slotHeadings(cellGrid, std::begin(kCellSlotHeadings), std::end(kCellSlotHeadings), 0);
    slot(cellGrid, kSlotRu, 1, 0);
    slot(cellGrid, kSlotCd, 1, 3);
    for (int k = 0; k < 3; ++k) slot(cellGrid, kSlotCd1 + k, 2 + k, 3);
    Tighten(cellGrid);
    QGroupBox* electrolyte = AddFrame(model.FrameElectrolyte, "FrameElectrolyte");
    auto* electrolyteGrid = new QGridLayout(electrolyte);
    headings(electrolyteGrid, std::begin(kElectrolyteHeadings), std::end(kElectrolyteHeadings));
    electrolyteGrid->addWidget(Narrow(AddText(model.TextElectrolyteC, "TextElectrolyteC")), 1, 0);
    electrolyteGrid->addWidget(Narrow(AddText(model.TextElectrolyteCond, "TextElectrolyteCond")), 1,
                               1);
    electrolyteGrid->addWidget(Narrow(AddText(model.TextVis, "TextVis")), 1, 2);
    Tighten(electrolyteGrid);
    QGroupBox* surface = AddFrame(model.FrameSurface, "FrameSurface");
    auto* surfaceGrid = new QGridLayout(surface);
    headings(surfaceGrid, std::begin(kSurfaceHeadings), std::end(kSurfaceHeadings));
    surfaceGrid->addWidget(Narrow(AddText(model.TextGammaMax, "TextGammaMax")), 1, 0);
    surfaceGrid->addWidget(Narrow(AddText(model.TextFrumkin, "TextFrumkin")), 1, 1);
    slotHeadings(surfaceGrid, std::begin(kSurfaceSlotHeadings), std::end(kSurfaceSlotHeadings), 2);
    slot(surfaceGrid, kSlotGammaMax, 1, 2);
    slot(surfaceGrid, kSlotFrumkin, 1, 5);
    Tighten(surfaceGrid);
    QWidget* preEquilibration = AddCheck(model.CheckPreEqu, "CheckPreEqu");
    QWidget* earlierRule = AddCheck(model.CheckEarlierStep, "CheckEarlierStep");
    QWidget* multiStartBox = AddCheck(model.CheckMultiStart, "CheckMultiStart");
    QWidget* starts = Narrow(AddText(model.TextStarts, "TextStarts"));
    QWidget* profile = AddCheck(model.CheckProfile, "CheckProfile");
    QWidget* ok = Confirming(AddButton(model.cmdOK, "cmdOK", [&model] { model.cmdOK_Click(); }));
    // The fit's boxes under the frames, so the start-up dialog is no taller than before them.
    auto* cellColumn = new QVBoxLayout;
    cellColumn->setSpacing(0);
    cellColumn->addWidget(cell);
    auto* multiStart = new QHBoxLayout;
    multiStart->addWidget(multiStartBox);
    multiStart->addWidget(starts);
    multiStart->addStretch();
    cellColumn->addLayout(multiStart);
    lower->addLayout(cellColumn);
    auto* electrolyteColumn = new QVBoxLayout;
    electrolyteColumn->setSpacing(0);
    electrolyteColumn->addWidget(electrolyte);
    electrolyteColumn->addWidget(surface);
    electrolyteColumn->addWidget(profile);
    lower->addLayout(electrolyteColumn);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(preEquilibration);
    boxes->addWidget(earlierRule);
    boxes->addStretch();
    boxes->addWidget(ok, 0, Qt::AlignRight);
    lower->addLayout(boxes);
    top->addLayout(lower);
    // Tab from the column beside the frames on to the row under them, then OK.
    QWidget::setTabOrder(earlierRule, multiStartBox);
    QWidget::setTabOrder(multiStartBox, starts);
    QWidget::setTabOrder(starts, profile);
    QWidget::setTabOrder(profile, ok);
    scroll_->setWidget(fields);
    outer->addWidget(scroll_);
    fields->installEventFilter(this);
    Refresh();
    FitToScreen();
}

bool FormExprView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->widget() && event->type() == QEvent::Resize) FitToScreen();
    return FormView::eventFilter(watched, event);
}

void FormExprView::FitToScreen() {
    const QSize fields = scroll_->widget()->size();
    // Room for the window's frame and title bar, at least a usual title bar's before the
    // window manager has framed it.
    const QSize frame = (frameGeometry().size() - size()).expandedTo(QSize(8, 32));
    const QSize room = screen()->availableGeometry().size() - frame;
    QSize size = fields;
    if (size.height() > room.height())
        size.rwidth() += scroll_->verticalScrollBar()->sizeHint().width();
    if (size.width() > room.width())
        size.rheight() += scroll_->horizontalScrollBar()->sizeHint().height();
    setFixedSize(size.boundedTo(room));
}

// ---- Option ----

FormOptionView::FormOptionView(FormOption& model, QWidget* parent)
    : FormView(model, "formOption", parent) {
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper);

    auto* checks = new QVBoxLayout;
    upper->addLayout(checks);
    checks->addWidget(AddCheck(model.CheckGrid, "CheckGrid"));
    checks->addWidget(AddCheck(model.overlap, "overlap"));
    checks->addWidget(AddCheck(model.CheckXdir, "CheckXdir"));
    checks->addWidget(AddCheck(model.Xauto, "Xauto"));
    checks->addWidget(AddCheck(model.Yauto, "Yauto"));
    checks->addWidget(AddCheck(model.CheckXlog, "CheckXlog"));
    checks->addWidget(AddCheck(model.CheckYlog, "CheckYlog"));
    checks->addWidget(AddCheck(model.CheckLegend, "CheckLegend"));
    checks->addWidget(AddCheck(model.CheckLayout, "CheckLayout"));
    checks->addStretch();

    auto* limits = new QGridLayout;
    upper->addLayout(limits);
    const std::array<std::pair<Label*, TextBox*>, 4> rows{{{&model.Label2, &model.XminText},
                                                           {&model.Label3, &model.XmaxText},
                                                           {&model.Label4, &model.YminText},
                                                           {&model.Label5, &model.YmaxText}}};
    const std::array<std::pair<const char*, const char*>, 4> names{{{"Label2", "XminText"},
                                                                    {"Label3", "XmaxText"},
                                                                    {"Label4", "YminText"},
                                                                    {"Label5", "YmaxText"}}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        limits->addWidget(AddLabel(*rows[r].first, names[r].first), row, 0);
        limits->addWidget(AddText(*rows[r].second, names[r].second), row, 1);
    }
    limits->setRowStretch(static_cast<int>(rows.size()), 1);

    QGroupBox* axis = AddFrame(model.axis, "axis");
    auto* axisLayout = new QVBoxLayout(axis);
    axisLayout->addWidget(AddList(model.ComboY, "ComboY"));
    axisLayout->addWidget(AddList(model.ComboUnit, "ComboUnit"));
    axisLayout->addWidget(AddList(model.ComboSign, "ComboSign"));
    axisLayout->addStretch();
    upper->addWidget(axis);

    auto* curves = new QHBoxLayout;
    top->addLayout(curves);
    for (int c = 0; c < FormOption::kStyledCurves; ++c) {
        QGroupBox* curve = AddFrame(model.Frame1(c), IndexedName("Frame1", c));
        auto* curveLayout = new QVBoxLayout(curve);
        QGroupBox* styles = AddFrame(model.Linestyle(c), IndexedName("Linestyle", c));
        curveLayout->addWidget(styles);
        auto* styleLayout = new QVBoxLayout(styles);
        for (int style = 1; style <= 3; ++style) {
            const std::string name = "linestyle" + std::to_string(style);
            styleLayout->addWidget(
                AddOption(model.LinestyleGroup(c), style, IndexedName(name.c_str(), c)));
        }
        curves->addWidget(curve);
    }

    // Enter in a limit field confirms like OK.
    top->addLayout(ButtonRow(AddButton(model.cmdOK, "cmdOK", [&model] { model.cmdOK_Click(); })));
    Refresh();
}

}  // namespace quelm::gui
