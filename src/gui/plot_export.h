// The plot image leaves the program two ways: onto the clipboard as a bitmap, and onto the
// default printer, laid out as it is shown on screen.
#pragma once

class QImage;
class QPrinter;

namespace quelm::gui {

// Empties the clipboard, then places the image on it.
void CopyImageToClipboard(const QImage& image);

// Prints the image on the default printer. Without a printer nothing is printed: a missing
// printer is the system's to report.
void PrintImageOnDefaultPrinter(const QImage& image);

// Prints the image on the given printer: scaled to the page's width or height, whichever
// fits first, keeping its proportions, at the top-left of the printable area. False when the
// printer could not start a page.
bool PrintImage(const QImage& image, QPrinter& printer);

}  // namespace quelm::gui
