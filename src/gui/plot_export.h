// The plot leaving the program: onto the clipboard as a bitmap, as a PNG or PDF picture of a
// chosen size and resolution, and onto a printer the user picks, each drawn afresh for its
// size by the plot renderer (so a page or a large picture is laid out for itself).
#pragma once

#include <QByteArray>
#include <functional>
#include <optional>
#include <string>

#include "display/drawing_surface.h"
#include "display/plot_output.h"

class QImage;
class QWidget;

namespace quelm::gui {

// Draws the plot onto a surface.
using PlotDrawing = std::function<void(DrawingSurface&)>;

// Empties the clipboard, then places the image on it.
void CopyImageToClipboard(const QImage& image);

// The plot as a PNG (size.width x size.height logical pixels at size.dpi / 96 device pixels
// each, the resolution written into the file) or as a one-page PDF of the same size in
// inches (Qt's PDF writer); none when the picture could not be encoded.
std::optional<QByteArray> RenderPicture(const PlotDrawing& draw, PictureFormat format,
                                        const PictureSize& size);

// Without a printer set up on the computer, kNoPrinter at once; else the print dialog, and
// on OK the plot laid out for the printer's page. `name` receives the printer's name.
PrintResult PrintWithDialog(const PlotDrawing& draw, QWidget* parent, std::string* name);

}  // namespace quelm::gui
