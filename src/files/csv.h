// Comma-separated curve files: one point per line, the potential then the value of one curve.
//
// The import places the file's curve by the slot rule of a simulation and reports through the
// Result text and a message box; the export writes the current curve over the active range.
#pragma once

#include <functional>
#include <string>

#include "display/plot_settings.h"
#include "display/text_output.h"
#include "model/curve_store.h"
#include "model/platform.h"

namespace quelm {

inline constexpr const char* kCsvFilter = "csv|*.csv|all|*.*";

struct ImportContext {
    FileDialog& fileDialog;
    MessageBox& messageBox;
    ResultText& result;
    bool fitMode = false;
    bool overlap = false;  // the plot options' Overlap tick at the moment of the import
    // Writes the file's start potential and step into the Instrument dialog's fields, as plain
    // number texts (the dialog recomputes its drop time from the step).
    std::function<void(const std::string& estartText, const std::string& estepText)>
        writeBackInstrument;
};

// The first line of a curve file written in a sign convention other than Quelm's own, and the
// column line after it: "Current sign: oxidation (anodic) current positive (IUPAC)", "E /V,I /A".
// A file in Quelm's own convention has no header (the two-number form other programs read).
inline constexpr const char* kCurveSignKey = "Current sign: ";
inline constexpr const char* kCurveColumnsLine = "E /V,I /A";
std::string CurveSignLine(SignConvention sign);

// Reads a file chosen in the file-open dialog into the next curve slot. Every line holds two
// numbers (a line of one or of three numbers is refused with its line number); a file that
// starts with a CurveSignLine and the column line has its currents turned to Quelm's sign. True
// when the file was read completely. Any failure shows "ReadData Error: " with its description and
// returns false with the store as it was: a bad file never touches the potential axis or the curves
// shown. Before a curve that would drop five overlapped ones the message box asks
// (SlotDropQuestion); No returns false with nothing read and nothing said.
bool ImportCurve(CurveStore& store, const ImportContext& context);

// Writes X(i), Y(i, CurrentCurve) for i = FirstPoint..LastPoint into a file chosen in the
// file-save dialog: as they are for Quelm's own sign; for IUPAC's the currents negated under
// its CurveSignLine and the column line (the caller passes IUPAC only for a current). A cancel
// writes nothing; a failure shows "Export Error: cannot write NAME: REASON." and leaves an existing
// file as it was (it is replaced only by a complete new one).
void ExportCurve(const CurveStore& store, FileDialog& fileDialog, MessageBox& messages,
                 SignConvention sign = SignConvention::kReductionPositive);

// The last component of a path (after the last / or \): the name a curve is listed under.
std::string FileNameOf(const std::string& path);

// One exported line: the print form of x, ",", blanks to the next print zone, the print form
// of y, CR LF. Numbers get as many digits as reading them back needs.
std::string CsvLine(double x, double y);

}  // namespace quelm
