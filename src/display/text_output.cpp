#include "display/text_output.h"

#include <algorithm>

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

namespace {

// A number as printed, its unit before the trailing blank: " 0.072 V ".
std::string ShownItem(const PrintItem& item) {
    std::string text = item.kind == PrintItem::Kind::kNumber ? PrintNumber(item.number) : item.text;
    if (item.unit.empty() || item.kind == PrintItem::Kind::kEmpty) return text;
    if (!text.empty() && text.back() == ' ') {
        text.insert(text.size() - 1, " " + item.unit);
        return text;
    }
    return text + " " + item.unit;
}

// Characters, not bytes: units and names may hold UTF-8 ("µ").
std::size_t Columns(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

std::string QuantityUnit(const std::string& quantity) {
    if (quantity == "resistance R") return "Ohm";
    if (quantity == "conductance Cond") return "S";
    if (quantity == "surface concentration C") return "M";
    return "A";
}

std::string FormatShownLine(const std::vector<PrintItem>& items) {
    std::string line;
    std::size_t width = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const std::string text = ShownItem(items[k]);
        line += text;
        width += Columns(text);
        if (k + 1 < items.size() && items[k].separator == ',') {
            const std::size_t next = (width / kPrintZoneWidth + 1) * kPrintZoneWidth;
            line.append(next - width, ' ');
            width = next;
        }
    }
    return line;
}

std::vector<std::string> FormatShownTable(const std::vector<std::vector<PrintItem>>& rows) {
    // Empty items only push a printed column into a later zone: not cells of their own.
    std::vector<std::vector<std::string>> cells;
    std::vector<std::size_t> widths;
    for (const std::vector<PrintItem>& row : rows) {
        std::vector<std::string> rowCells(1);
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (row[k].kind != PrintItem::Kind::kEmpty) rowCells.back() += ShownItem(row[k]);
            if (k + 1 < row.size() && row[k].separator == ',' &&
                row[k].kind != PrintItem::Kind::kEmpty)
                rowCells.emplace_back();
        }
        for (std::size_t c = 0; c < rowCells.size(); ++c) {
            std::string& cell = rowCells[c];
            while (!cell.empty() && cell.back() == ' ') cell.pop_back();
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], Columns(cell));
        }
        cells.push_back(std::move(rowCells));
    }
    std::vector<std::string> lines;
    for (const std::vector<std::string>& rowCells : cells) {
        std::string line;
        for (std::size_t c = 0; c < rowCells.size(); ++c) {
            line += rowCells[c];
            if (c + 1 < rowCells.size()) line.append(widths[c] + 2 - Columns(rowCells[c]), ' ');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void ResultText::ShowResults() {
    visible_ = true;
    if (listener_.onShow) listener_.onShow();
}

void ResultText::Add(std::string line, std::string shown) {
    lines_.push_back(std::move(line));
    shown_.push_back(std::move(shown));
    if (listener_.onLine) listener_.onLine(lines_.back(), shown_.back());
}

void ResultText::PrintResults(const std::vector<PrintItem>& items) {
    Add(FormatPrintLine(items), FormatShownLine(items));
}

void ResultText::PrintTable(const std::vector<std::vector<PrintItem>>& rows) {
    std::vector<std::string> shown = FormatShownTable(rows);
    for (std::size_t r = 0; r < rows.size(); ++r)
        Add(FormatPrintLine(rows[r]), std::move(shown[r]));
}

void ResultText::PrintLine(const std::string& line, const std::string* shown) {
    Add(line, shown ? *shown : line);
}

void ResultText::ClearResults() {
    lines_.clear();
    shown_.clear();
    if (listener_.onClear) listener_.onClear();
}

}  // namespace quelm
