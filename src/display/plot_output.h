// The plot window's picture going out of the program: "&Copy to Clipboard", "&Print" and the
// PNG and PDF pictures of Export Plot. The desktop layer implements them; without a window
// there is no clipboard, printer or raster picture.
#pragma once

#include <optional>
#include <string>

namespace quelm {

// A picture's size: logical pixels as the plot window measures them (the layout is made for
// this size), and its resolution in dots per inch (96 is a screen at scale 1; 300 makes a PNG
// 300/96 times as many pixels each way, with the same layout, and a PDF page of the same
// size in inches as the pixels at 96 dpi).
struct PictureSize {
    int width = 640;
    int height = 480;
    int dpi = 96;
};

enum class PictureFormat { kPng, kPdf };

// How a Print ended.
enum class PrintResult { kPrinted, kCancelled, kNoPrinter, kFailed };

class PlotOutput {
  public:
    virtual ~PlotOutput() = default;
    // Empties the clipboard, then places the plot image on it as a bitmap.
    virtual void CopyPlot() = 0;
    // Prints the plot on a printer the user picks (the desktop's print dialog), laid out
    // for its page. `printer` receives the printer's name when printed.
    virtual PrintResult PrintPlot(std::string* printer = nullptr) = 0;
    // The plot drawn afresh at `size` as a PNG or PDF file's bytes; none without a window.
    virtual std::optional<std::string> PlotPicture(PictureFormat format, const PictureSize& size) {
        (void)format;
        (void)size;
        return std::nullopt;
    }
};

}  // namespace quelm
