// The Result window's text model: lines built from print items in 14-column print zones.
//
// Items are joined directly (';') or by a move to the next print zone (','). Numbers are
// written in the general print form (see model/number_text.h). Views (the Qt window, the
// batch runner) learn of new lines and clears through the listener.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quelm {

struct PrintItem {
    enum class Kind { kEmpty, kText, kNumber };
    Kind kind = Kind::kEmpty;
    std::string text;
    double number = 0.0;
    char separator = ';';  // ';' joins directly, ',' moves to the next print zone
    // Shown after the item in the window's lines only: the printed lines, which files and
    // scripts read, stay as they always were.
    std::string unit;

    static PrintItem Text(std::string s, char sep = ';') {
        return {Kind::kText, std::move(s), 0.0, sep, {}};
    }
    static PrintItem Number(double v, char sep = ';') { return {Kind::kNumber, {}, v, sep, {}}; }
    // A number with its unit ("V", "A", "cm^2/s"; none when empty).
    static PrintItem Quantity(double v, std::string unit, char sep = ';') {
        return {Kind::kNumber, {}, v, sep, std::move(unit)};
    }
    static PrintItem Empty(char sep = ',') { return {Kind::kEmpty, {}, 0.0, sep, {}}; }
};

inline constexpr int kPrintZoneWidth = 14;

// The unit the Result window shows after a value of the output quantity ("current I": "A").
std::string QuantityUnit(const std::string& quantity);

// How many digits a number item gets: the 15 of the Result window, or as many as reading the
// text back needs (the lines of files).
enum class NumberDigits { kDisplay, kExact };

// Joins the items of one line; the separator of the last item is ignored.
std::string FormatPrintLine(const std::vector<PrintItem>& items,
                            NumberDigits digits = NumberDigits::kDisplay);
// The line as the window shows it: the printed line with each item's unit after it.
std::string FormatShownLine(const std::vector<PrintItem>& items);
// The rows of a table as the window shows them: the items between zone moves (',') are the
// cells, each column as wide as its widest cell, so headers stand over their columns.
std::vector<std::string> FormatShownTable(const std::vector<std::vector<PrintItem>>& rows);

// Every line is kept twice: as printed (the text files, scripts and tests read) and as shown
// in the window (with units, tables aligned).
class ResultText {
  public:
    struct Listener {
        // The printed line and the line as shown.
        std::function<void(const std::string& line, const std::string& shown)> onLine;
        std::function<void()> onClear;
        std::function<void()> onShow;
    };

    void ShowResults();
    void PrintResults(const std::vector<PrintItem>& items);
    // Rows printed as PrintResults prints each one; shown as one aligned table.
    void PrintTable(const std::vector<std::vector<PrintItem>>& rows);
    void ClearResults();
    // One line as PrintResults formats it (a line kept elsewhere, replayed); shown as it is
    // unless a shown form is given.
    void PrintLine(const std::string& line, const std::string* shown = nullptr);

    const std::vector<std::string>& Lines() const { return lines_; }
    const std::vector<std::string>& ShownLines() const { return shown_; }
    bool Visible() const { return visible_; }
    void SetListener(Listener listener) { listener_ = std::move(listener); }

  private:
    void Add(std::string line, std::string shown);

    std::vector<std::string> lines_;
    std::vector<std::string> shown_;
    bool visible_ = false;
    Listener listener_;
};

}  // namespace quelm
