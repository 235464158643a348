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

    static PrintItem Text(std::string s, char sep = ';') {
        return {Kind::kText, std::move(s), 0.0, sep};
    }
    static PrintItem Number(double v, char sep = ';') { return {Kind::kNumber, {}, v, sep}; }
    static PrintItem Empty(char sep = ',') { return {Kind::kEmpty, {}, 0.0, sep}; }
};

inline constexpr int kPrintZoneWidth = 14;

// How many digits a number item gets: the 15 of the Result window, or as many as reading the
// text back needs (the lines of files).
enum class NumberDigits { kDisplay, kExact };

// Joins the items of one line; the separator of the last item is ignored.
std::string FormatPrintLine(const std::vector<PrintItem>& items,
                            NumberDigits digits = NumberDigits::kDisplay);

class ResultText {
  public:
    struct Listener {
        std::function<void(const std::string&)> onLine;
        std::function<void()> onClear;
        std::function<void()> onShow;
    };

    void ShowResults();
    void PrintResults(const std::vector<PrintItem>& items);
    void ClearResults();
    // One line as PrintResults formats it (a line kept elsewhere, replayed).
    void PrintLine(const std::string& line);

    const std::vector<std::string>& Lines() const { return lines_; }
    bool Visible() const { return visible_; }
    void SetListener(Listener listener) { listener_ = std::move(listener); }

  private:
    std::vector<std::string> lines_;
    bool visible_ = false;
    Listener listener_;
};

}  // namespace quelm
