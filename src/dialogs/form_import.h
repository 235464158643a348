// The Import Data dialog (`FormImport`, caption "Import Data"): an instrument's data file
// into the curve store, with the experiment it was recorded with.
//
// Choosing a file (cmdBrowse, or a path typed into txtFile) reads and parses it at once: the
// dialog then shows the format found, the columns and the first lines, and offers the
// potential column, the current column and the cycle, with the format's guesses selected.
// A file that cannot be read leaves the dialog's earlier file and choices as they were and
// says why. What the reader and the import will leave out, resample or assume is listed in
// the summary (lblSummary) as the choices change, not in a message box; the current sign
// decided for the file is stated in lblSign and shown by the flip box (ticked: the file's
// currents are turned to Quelm's reduction-positive sign); a file without a scan rate offers
// the value the import will use in txtScanRate. cmdOK hands the parsed table and the choices to the program (onImport); the
// dialog closes when the import succeeded.
//
// Nothing of this dialog is kept in a session file: it describes one file, not the experiment.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "files/measured_curve.h"
#include "model/form_controls.h"
#include "model/platform.h"

namespace quelm {

// The file-dialog filter of the dialog's Browse button.
inline constexpr const char* kDataFilter =
    "data|*.txt;*.csv;*.mpt;*.mpr;*.pssession;*.dta;*.DTA;*.dat|all|*.*";

// The preview's lines as a table: each line split at the separator most of them share (tab,
// semicolon, comma, or runs of blanks), so that columns line up in the view. A line that
// does not split into the table's columns (a header's words) is one cell of its own.
struct PreviewTable {
    std::vector<std::vector<std::string>> rows;
    std::size_t columns = 0;  // the most cells of any row
};
PreviewTable SplitPreview(const std::vector<std::string>& lines);

class FormImport : public FormModel {
  public:
    // Both refer to the owner's platform pointers, which are set before any handler runs.
    FormImport(MessageBox*& messages, FileDialog*& files);

    TextBox txtFile;             // the file's path; a change reads it
    CommandButton cmdBrowse;     // "Browse..."
    Label lblFormat;             // "EC-Lab text (.mpt): 12 columns, 604 rows, 2 cycles"
    Label lblColumns;            // the columns found, one per line with their units
    Label lblPreview;            // the first lines of the file
    ComboBox ComboPotential;     // "1: Ewe/V", ...
    ComboBox ComboCurrent;       // "2: <I>/mA", ...
    // The cycles: "all 3 cycles (903 rows)" (the default), then each one, "cycle 1 (301
    // rows)", ...; a file of one cycle lists it alone.
    ComboBox ComboCycle;
    // The waveform the instrument applied where the file does not record it: "staircase" (a
    // digital potentiostat's, the default) or "linear ramp"; the staircase's sampling: "end of
    // step" (the default) or "mean over last part" of txtSamples samples over the last
    // txtSamplePart % of each step. A header that records the sampling is followed instead.
    ComboBox ComboWave, ComboSampling;
    TextBox txtSamplePart, txtSamples;
    // Ticked: one cycle cut to a scan mode and resampled, as earlier imports did.
    CheckBox CheckCut;
    CheckBox CheckFlip;          // "Flip the current sign": ticked, the file's currents are negated
    Label lblSign;               // the sign decided for the file, and why
    TextBox txtScanRate;         // "v (V/s)": the scan rate the import uses when the file has none
    Label lblSummary;            // what will be left out, resampled or assumed, one line each
    CommandButton cmdOK;         // "Import"
    CommandButton cmdCancel;     // "Cancel"

    void cmdBrowse_Click();
    void txtFile_Change();
    void cmdOK_Click();
    void cmdCancel_Click() { Hide(); }

    // The parsed file; null before a file was read.
    const DataTable* Table() const { return table_.get(); }
    // The file's first lines, in columns (empty before a file was read).
    PreviewTable Preview() const { return table_ ? SplitPreview(table_->preview) : PreviewTable{}; }
    // The choices as they stand in the lists.
    CurveChoice Choice() const;
    // Reads and parses a file; false (and the message shown) when it cannot be imported.
    bool Load(const std::string& path);

    // Set by the program: the Instrument dialog's scan rate text, offered for a file that
    // gives none.
    std::function<std::string()> instrumentScanRate;
    // The summary anew for the choices as they stand.
    void UpdateSummary();
    // Whether the import will take the scan rate from txtScanRate (the file gives none).
    bool ScanRateFromDialog() const { return scanRateFromDialog_; }

    // Set by the program: the import of the chosen curve; true when it succeeded.
    std::function<bool(const DataTable&, const CurveChoice&, const std::string& path)> onImport;

  private:
    MessageBox*& messages_;
    FileDialog*& files_;
    std::unique_ptr<DataTable> table_;
    std::string loadedPath_;
    bool loading_ = false;
    bool scanRateFromDialog_ = false;
};

// The dialog's message for a file that cannot be imported.
std::string ImportDataErrorMessage(const std::string& description);

}  // namespace quelm
