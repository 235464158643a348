// The main window's commands that belong to no engine, and the wiring of the engines'
// commands into the program state's dispatcher, by menu item name.
#pragma once

#include <string>
#include <vector>

#include "files/data_file.h"
#include "files/measured_curve.h"

namespace quelm {

class ProgramState;

// Registers every menu command whose engine exists (called once by the program state),
// the analysis commands included.
void RegisterMenuCommands(ProgramState& state);
// Option, Plot, Next Curve, Time, Clear, About.
void RegisterDisplayCommands(ProgramState& state);
// The X and Y scaling items and the curve transforms.
void RegisterCurveCommands(ProgramState& state);
// Save (the parameter report), Import, Export, Export Plot, Copy to Clipboard, Print, Exit.
void RegisterFileCommands(ProgramState& state);

// Import Data: the dialog's import of an instrument file (mnuImportData opens the dialog).
void RegisterImportCommands(ProgramState& state);
// The import behind the dialog's OK: the chosen curve of a parsed file into the store, its
// programme into the Instrument dialog; false (and the message shown) when it cannot be.
bool ImportMeasuredCurve(ProgramState& state, const DataTable& table, const CurveChoice& choice,
                         const std::string& path);

// The About window's lines.
std::vector<std::string> AboutLines();

// Export Plot writes the picture as the file type chosen (its extension decides).
// Print without any printer on the computer.
inline constexpr const char* kNoPrinterMessage =
    "No printer is set up on this computer, so nothing was printed. Export Plot writes the plot "
    "as a PDF file, which can be printed elsewhere.";
inline constexpr const char* kPlotFilter = "svg|*.svg|png|*.png|pdf|*.pdf|all|*.*";

}  // namespace quelm
