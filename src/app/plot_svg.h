// The plot written as a picture file through the same PlotCurves calls as the plot window:
// SVG drawn here, PNG encoded by the desktop from the plot window.
#pragma once

#include <string>

#include "display/plot_output.h"

namespace quelm {

class ProgramState;

enum class PlotExport {
    kWritten,
    kNoData,       // the plot has no range: its message was shown, no file written
    kWriteFailed,  // the file could not be written; an existing file is left as it was
};

// Why a PNG or PDF cannot be written without the plot window (the batch runner has none).
inline constexpr const char* kPngNeedsWindow =
    "a PNG picture is made from the plot window of the desktop program; write an .svg file here";
inline constexpr const char* kPdfNeedsWindow =
    "a PDF picture is made by the desktop program; write an .svg file here";

// True when the file name ends in ".png" (".pdf"), any case: the picture is written as PNG
// (PDF).
bool IsPngName(const std::string& path);
bool IsPdfName(const std::string& path);

// Draws the curve store with the plot options at the plot window's size and zoom and writes
// it to `path`, as PNG for a ".png" name and as SVG otherwise, through a temporary file so a
// failed write leaves an existing file as it was; the system's reason of a failed write goes
// into `reason` (when given).
PlotExport ExportPlot(ProgramState& state, const std::string& path,
                      std::string* reason = nullptr);
// The same at a size of its own (Export Plot's picture size): the layout is made for
// size.width x size.height logical pixels; a PNG has size.dpi / 96 device pixels to each.
PlotExport ExportPlot(ProgramState& state, const std::string& path, const PictureSize& size,
                      std::string* reason = nullptr);

}  // namespace quelm
