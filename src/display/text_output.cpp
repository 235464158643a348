#include "display/text_output.h"

#include "model/number_text.h"

namespace quelm {

std::string FormatPrintLine(const std::vector<PrintItem>& items, NumberDigits digits) {
    std::string line;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const PrintItem& item = items[k];
        if (item.kind == PrintItem::Kind::kText) line += item.text;
        if (item.kind == PrintItem::Kind::kNumber) 
            line += digits == NumberDigits::kExact ? PrintNumberExact(item.number)
                                                   : PrintNumber(item.number);
        if (k + 1 < items.size() && item.separator == ',') {
            // The next zone boundary strictly after the current position, so an empty item
            // at the start of a zone skips that zone.
            std::size_t next = (line.size() / kPrintZoneWidth + 1) * kPrintZoneWidth;
            line.append(next - line.size(), ' ');
        }
    }
    return line;
}

void ResultText::ShowResults() {
    visible_ = true;
    if (listener_.onShow) listener_.onShow();
}

void ResultText::PrintResults(const std::vector<PrintItem>& items) {
    lines_.push_back(FormatPrintLine(items));
    if (listener_.onLine) listener_.onLine(lines_.back());
}

void ResultText::PrintLine(const std::string& line) {
    lines_.push_back(line);
    if (listener_.onLine) listener_.onLine(lines_.back());
}

void ResultText::ClearResults() {
    lines_.clear();
    if (listener_.onClear) listener_.onClear();
}

}  // namespace quelm
