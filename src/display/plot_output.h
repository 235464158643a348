// The plot window's picture going out of the program: "&Copy to Clipboard" and "&Print".
// Both use the persistent image of what the plot window last drew; the desktop layer
// implements them, and neither reports errors of its own (a missing printer is the
// platform's concern).
#pragma once

namespace quelm {

class PlotOutput {
  public:
    virtual ~PlotOutput() = default;
    // Empties the clipboard, then places the plot image on it as a bitmap.
    virtual void CopyPlot() = 0;
    // Prints the plot image on the default printer, as shown on screen.
    virtual void PrintPlot() = 0;
};

}  // namespace quelm
