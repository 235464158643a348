#include "dialogs/form_import.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "files/bounded_read.h"
#include "files/native_files.h"
#include "files/sha256.h"
#include "model/constants.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {

PreviewTable SplitPreview(const std::vector<std::string>& lines) {
    const auto split = [](const std::string& line, char sep) {
        std::vector<std::string> cells;
        if (sep == ' ') {
            // Blanks and tabs in runs: a column of numbers aligned by spaces.
            std::size_t at = 0;
            while (true) {
                at = line.find_first_not_of(" \t", at);
                if (at == std::string::npos) break;
                const std::size_t end = line.find_first_of(" \t", at);
                cells.push_back(line.substr(at, end == std::string::npos ? end : end - at));
                at = end;
            }
            return cells;
        }
        std::size_t start = 0;
        while (true) {
            const std::size_t end = line.find(sep, start);
            std::string cell = line.substr(start, end == std::string::npos ? end : end - start);
            const std::size_t first = cell.find_first_not_of(" \r");
            const std::size_t last = cell.find_last_not_of(" \r");
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return cells;
    };
    // The separator under which the most lines split into the same number of cells (two or
    // more); ties go to the earlier in the list.
    char best = ' ';
    std::size_t bestLines = 0, bestCells = 0;
    for (char sep : {'\t', ';', ',', ' '}) {
        std::map<std::size_t, std::size_t> linesByCells;
        for (const std::string& line : lines) {
            const std::size_t n = split(line, sep).size();
            if (n >= 2) ++linesByCells[n];
        }
        for (const auto& [cells, count] : linesByCells)
            if (count > bestLines) {
                best = sep;
                bestLines = count;
                bestCells = cells;
            }
    }
    PreviewTable table;
    for (const std::string& line : lines) {
        std::vector<std::string> cells = split(line, best);
        if (bestLines == 0 || cells.size() < 2 || cells.size() > bestCells)
            cells = {line};  // not a row of the table: the line whole
        table.columns = std::max(table.columns, cells.size());
        table.rows.push_back(std::move(cells));
    }
    return table;
}
namespace {

std::string ColumnItem(const DataTable& t, std::size_t k) {
    return std::to_string(k + 1) + ": " + t.columns[k].name;
}

std::string QuantityName(const DataColumn& c) {
    if (c.text) return "text";
    switch (c.quantity) {
        case Quantity::kPotential: return "potential";
        case Quantity::kCurrent: return "current";
        case Quantity::kTime: return "time";
        case Quantity::kCycle: return "cycle";
        default: return "number";
    }
}

}  // namespace

std::string ImportDataErrorMessage(const std::string& description) {
    return "Import Data Error: " + description + ".";
}

FormImport::FormImport(MessageBox*& messages, FileDialog*& files)
    : FormModel("Import Data"), messages_(messages), files_(files) {
    for (Control* c : std::initializer_list<Control*>{
             &txtFile, &cmdBrowse, &lblFormat, &lblColumns, &lblPreview, &ComboPotential,
             &ComboCurrent, &ComboCycle, &ComboWave, &ComboSampling, &txtSamplePart, &txtSamples,
             &CheckCut, &CheckFlip, &lblSign, &txtScanRate, &lblSummary, &cmdOK, &cmdCancel})
        c->Attach(this);
    txtFile.heading = "File";
    txtFile.maxLength = 4096;  // the longest path Linux opens (PATH_MAX)
    // The path is chosen with Browse: a path typed into the window would be read at every
    // keystroke. Scripts set it whole.
    txtFile.SetEditable(false);
    cmdBrowse.SetCaption("Browse...");
    ComboPotential.SetToolTip("the column of potentials");
    ComboCurrent.SetToolTip("the column of currents");
    ComboCycle.SetToolTip("the cycles (segments) to import: all of them, or one");
    ComboWave.SetItems({"staircase", "linear ramp"});
    ComboWave.SetListIndex(0);
    ComboWave.SetToolTip(
        "the waveform the instrument applied: a digital potentiostat's "
        "staircase, or an analogue linear ramp");
    ComboSampling.SetItems({"end of step", "mean over last part"});
    ComboSampling.SetListIndex(0);
    ComboSampling.SetToolTip(
        "where the instrument took each step's current, unless the file "
        "records it");
    txtSamplePart.heading = "last part (%)";
    txtSamplePart.SetText("50");
    txtSamplePart.SetToolTip("part of each step the samples are spread over");
    txtSamples.heading = "samples";
    txtSamples.SetText("10");
    txtSamples.SetToolTip("samples averaged in each step");
    CheckCut.SetCaption("One cycle as a scan mode (earlier imports)");
    CheckCut.SetToolTip(
        "ticked: the chosen cycle cut to E start -> vertex -> E start and "
        "resampled onto uniform steps, as earlier imports did");
    CheckFlip.SetCaption("Flip the current sign");
    CheckFlip.SetToolTip("ticked: the file's currents are negated; Quelm counts reduction "
                         "(cathodic) current positive");
    txtScanRate.heading = "v (V/s)";
    txtScanRate.SetToolTip("the scan rate of the imported curve, for a file that gives none");
    txtScanRate.SetEnabled(false);
    cmdOK.SetCaption("Import");
    cmdOK.SetEnabled(false);
    cmdCancel.SetCaption("Cancel");
    lblFormat.SetCaption("No file chosen");
    Hide();
    txtFile.OnChange([this] { txtFile_Change(); });
    for (ComboBox* c : {&ComboPotential, &ComboCurrent, &ComboCycle, &ComboWave, &ComboSampling})
        c->OnChange([this] { UpdateSummary(); });
    for (TextBox* t : {&txtSamplePart, &txtSamples}) t->OnChange([this] { UpdateSummary(); });
    CheckFlip.OnClick([this] { UpdateSummary(); });
    CheckCut.OnClick([this] { UpdateSummary(); });
}

void FormImport::UpdateSummary() {
    if (loading_ || !table_) return;
    const DataTable& t = *table_;
    std::string summary;
    auto add = [&](const std::string& line) { summary += line + "\n"; };
    for (const std::string& note : t.notes) add(note);
    if (!t.settings.read.empty()) {
        std::string read;
        for (const std::string& item : t.settings.read) read += (read.empty() ? "" : "; ") + item;
        add("The file's header records: " + read +
            " (the import sets the Techniques and Instrument dialogs from it).");
    }
    scanRateFromDialog_ = false;
    try {
        const PreparedCurve m = PrepareMeasuredCurve(t, Choice(), kMaxPoints);
        for (const std::string& note : m.notes) add(note);
        if (!m.waveformNote.empty()) add(m.waveformNote);
        scanRateFromDialog_ = !m.scanRateKnown;
        if (m.scanRateKnown) {
            txtScanRate.SetText(NumberText(m.experiment.ScanRate));
        } else {
            if (!txtScanRate.Enabled() && instrumentScanRate)
                txtScanRate.SetText(instrumentScanRate());
            add("The file gives no scan rate: the import uses v (V/s) as it stands in this "
                "dialog (the Instrument dialog's v unless changed here).");
        }
    } catch (const RunError& e) {
        add("This choice makes no curve: " + e.Description() + ".");
    }
    const bool staircase = ComboWave.ListIndex() == 0 && !CheckCut.Value();
    ComboWave.SetEnabled(!CheckCut.Value());
    ComboSampling.SetEnabled(staircase);
    const bool averaged = staircase && ComboSampling.ListIndex() == 1;
    txtSamplePart.SetEnabled(averaged);
    txtSamples.SetEnabled(averaged);
    txtScanRate.SetEnabled(scanRateFromDialog_);
    const bool flipped = CheckFlip.Value();
    lblSign.SetCaption(t.signNote + (flipped ? " The file's currents are negated."
                                             : " The file's currents are taken as they are."));
    lblSummary.SetCaption(summary);
}

void FormImport::cmdBrowse_Click() {
    const std::string path = files_->OpenFileName(kDataFilter);
    if (path.empty()) return;  // cancelled: nothing changes
    if (path == txtFile.Text())
        Load(path);  // the same name again: read it anew
    else
        txtFile.SetText(path);
}

void FormImport::txtFile_Change() {
    if (loading_ || txtFile.Text().empty()) return;
    Load(txtFile.Text());
}

bool FormImport::Load(const std::string& path) {
    std::unique_ptr<DataTable> table;
    try {
        // The size before reading; the shape of the lines only for a text export (an .mpr
        // or a session has no lines).
        ReadLimits sizeOnly = DataFileLimits();
        sizeOnly.maxLineBytes = sizeOnly.maxFields = sizeOnly.maxLines = 0;
        const std::string bytes = ReadFileBounded(path, sizeOnly);
        if (!IsNativeDataFile(bytes)) {
            try {
                CheckTextShape(bytes, DataFileLimits(), "the file");
            } catch (const RunError& e) {
                throw RunError(path + ": " + e.Description());
            }
        }
        table = std::make_unique<DataTable>(ParseDataFile(bytes));
        table->sha256 = Sha256Hex(bytes);
    } catch (const RunError& e) {
        messages_->Show(ImportDataErrorMessage(e.Description()));
        // The file field goes back to the file that is loaded, so the dialog stays consistent.
        loading_ = true;
        txtFile.SetText(loadedPath_);
        loading_ = false;
        return false;
    }
    table_ = std::move(table);
    loadedPath_ = path;
    loading_ = true;  // until every list is filled: the summary is made once, at the end
    txtFile.SetText(path);

    const DataTable& t = *table_;
    lblFormat.SetCaption(t.format + ": " + std::to_string(t.columns.size()) + " columns, " +
                         std::to_string(t.rows) + " rows, " + std::to_string(t.segments.size()) +
                         (t.segments.size() == 1 ? " segment" : " segments"));
    std::string columns;
    std::vector<std::string> items;
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        const DataColumn& c = t.columns[k];
        columns += ColumnItem(t, k) + "  (" + QuantityName(c) +
                   (c.unit.empty() ? "" : ", " + c.unit) + ")\n";
        items.push_back(ColumnItem(t, k));
    }
    lblColumns.SetCaption(columns);
    std::string preview;
    for (const std::string& line : t.preview) preview += line + "\n";
    lblPreview.SetCaption(preview);
    ComboPotential.SetItems(items);
    ComboCurrent.SetItems(items);
    ComboPotential.SetListIndex(t.potentialColumn);
    ComboCurrent.SetListIndex(t.currentColumn);
    std::vector<std::string> segments;
    if (t.segments.size() > 1)
        segments.push_back("all " + std::to_string(t.segments.size()) + " cycles (" +
                           std::to_string(t.rows) + " rows)");
    for (const DataSegment& s : t.segments)
        segments.push_back(s.name + " (" + std::to_string(s.count) + " rows)");
    ComboCycle.SetItems(segments);
    ComboCycle.SetListIndex(0);
    ComboCycle.SetEnabled(segments.size() > 1);
    CheckFlip.SetValue(t.anodicPositive);
    txtScanRate.SetEnabled(false);
    cmdOK.SetEnabled(true);
    loading_ = false;
    UpdateSummary();
    return true;
}

CurveChoice FormImport::Choice() const {
    CurveChoice c;
    c.potentialColumn = ComboPotential.ListIndex();
    c.currentColumn = ComboCurrent.ListIndex();
    const int cycle = std::max(0, ComboCycle.ListIndex());
    const bool several = table_ && table_->segments.size() > 1;
    c.allCycles = several && cycle == 0;
    c.segment = several && cycle > 0 ? static_cast<std::size_t>(cycle - 1) : 0;
    c.cutToScanMode = CheckCut.Value();
    c.waveform =
        ComboWave.ListIndex() == 1 ? SweepWaveform::kLinearRamp : SweepWaveform::kStaircase;
    c.sampling = ComboSampling.ListIndex() == 1 ? StepSampling::kAverage : StepSampling::kEndOfStep;
    // Read as the Instrument dialog reads them; the import refuses what cannot be meant.
    c.sampleFraction = ReadNumber(txtSamplePart.Text()) / 100.0;
    const double samples = ReadNumber(txtSamples.Text());
    c.sampleCount = samples >= 1.0 && samples <= kMaxStepSamples && samples == std::floor(samples)
                        ? static_cast<int>(samples)
                        : 0;
    // The box shows the whole decision (the format's conversion included); the curve's
    // preparation flips once more only where the box differs from it.
    c.flipSign = table_ && CheckFlip.Value() != table_->anodicPositive;
    return c;
}

void FormImport::cmdOK_Click() {
    if (!table_) {
        messages_->Show(ImportDataErrorMessage("no file chosen"));
        return;
    }
    if (onImport && onImport(*table_, Choice(), loadedPath_)) Hide();
}

}  // namespace quelm
