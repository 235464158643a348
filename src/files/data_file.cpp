#include "files/data_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "files/csv.h"
#include "files/native_files.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kPreviewLines = 8;
// A file larger than this is not a voltammogram export; refusing it keeps a wrong choice cheap.
constexpr std::size_t kMaxBytes = 64u << 20;

// ---- Text decoding -------------------------------------------------------------------------

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t length = c < 0x80             ? 1
                                   : (c & 0xE0) == 0xC0 ? 2
                                   : (c & 0xF0) == 0xE0 ? 3
                                   : (c & 0xF8) == 0xF0 ? 4
                                                        : 0;
        if (length == 0 || i + length > s.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Windows-1252 bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        throw RunError("the file starts as UTF-16 text but has an odd number of bytes");
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t((a << 8) | b) : char32_t((b << 8) | a);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

// A byte-order mark inside the text (PSTrace writes one after its last line; files joined
// together carry one per part) is no character of the data.
std::string DropByteOrderMarks(std::string text) {
    std::size_t at = text.find("\xEF\xBB\xBF");
    if (at == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find("\xEF\xBB\xBF", from)) {
        out.append(text, from, at - from);
        from = at + 3;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// ---- Lines and fields ----------------------------------------------------------------------

// One line of the file: a view into the decoded text, which outlives the lines (a line of
// its own would take about three times the file's size in memory for short lines).
struct Line {
    std::string_view text;
    long number;        // 1-based, as an editor counts
    bool ended = true;  // a line end follows: false for a last line the file stops inside
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    long number = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back({text.substr(start, i - start), number++});
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back({text.substr(start), number, false});
    return lines;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (IsSpace(s[a]) || s[a] == '"')) ++a;
    while (b > a && (IsSpace(s[b - 1]) || s[b - 1] == '"')) --b;
    return std::string(s.substr(a, b - a));
}

bool Blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return IsSpace(c); });
}

// ' ' stands for any run of blanks.
std::vector<std::string> SplitFields(std::string_view line, char sep) {
    std::vector<std::string> fields;
    if (sep == ' ') {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && IsSpace(line[i])) ++i;
            if (i >= line.size()) break;
            std::size_t start = i;
            while (i < line.size() && !IsSpace(line[i])) ++i;
            fields.push_back(Trim(std::string_view(line).substr(start, i - start)));
        }
        return fields;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == sep) {
            fields.push_back(Trim(std::string_view(line).substr(start, i - start)));
            start = i + 1;
        }
    }
    return fields;
}

// A whole field as a finite number; a decimal comma is read where the separator is not a comma.
std::optional<double> ParseNumber(std::string field, bool decimalComma) {
    if (field.empty()) return std::nullopt;
    if (decimalComma) std::replace(field.begin(), field.end(), ',', '.');
    std::size_t start = field[0] == '+' ? 1 : 0;
    if (start < field.size() && field[start] == '.') field.insert(start, "0");
    if (field.size() > start + 1 && field[start] == '-' && field[start + 1] == '.')
        field.insert(start + 1, "0");
    double value = 0.0;
    const char* first = field.data() + start;
    const char* last = field.data() + field.size();
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    // from_chars also reads "inf" and "nan"; a number starts with a digit or a sign.
    return value;
}

bool NumericLine(std::string_view line, char sep, std::size_t* fieldCount = nullptr,
                 std::size_t* numberCount = nullptr) {
    const bool decimalComma = sep != ',';
    std::vector<std::string> fields = SplitFields(line, sep);
    std::size_t numbers = 0;
    for (const std::string& f : fields) {
        if (f.empty()) continue;
        if (!ParseNumber(f, decimalComma)) return false;
        ++numbers;
    }
    if (fieldCount) *fieldCount = fields.size();
    if (numberCount) *numberCount = numbers;
    return numbers > 0;
}

std::string Quote(const std::string& s) {
    return "\"" + (s.size() > 40 ? s.substr(0, 40) + "..." : s) + "\"";
}

std::string SeparatorName(char sep) {
    switch (sep) {
        case '\t': return "tab";
        case ';': return "semicolon";
        case ',': return "comma";
        default: return "blank";
    }
}

// ---- Units ---------------------------------------------------------------------------------

struct Unit {
    Quantity quantity = Quantity::kOther;
    double scale = 1.0;
};

std::optional<Unit> UnitOf(std::string unit) {
    unit = Trim(unit);
    // "V vs. Ref." and "A/cm²" keep their first word for the scale.
    const std::size_t blank = unit.find(' ');
    if (blank != std::string::npos) unit = unit.substr(0, blank);
    static const std::map<std::string, Unit> kUnits = {
        {"V", {Quantity::kPotential, 1.0}},     {"mV", {Quantity::kPotential, 1e-3}},
        {"A", {Quantity::kCurrent, 1.0}},       {"mA", {Quantity::kCurrent, 1e-3}},
        {"\xC2\xB5" "A", {Quantity::kCurrent, 1e-6}}, {"\xCE\xBC" "A", {Quantity::kCurrent, 1e-6}},
        {"uA", {Quantity::kCurrent, 1e-6}},     {"nA", {Quantity::kCurrent, 1e-9}},
        {"pA", {Quantity::kCurrent, 1e-12}},    {"s", {Quantity::kTime, 1.0}},
        {"ms", {Quantity::kTime, 1e-3}},        {"sec", {Quantity::kTime, 1.0}},
    };
    auto found = kUnits.find(unit);
    if (found == kUnits.end()) return std::nullopt;
    return found->second;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsCycleName(const std::string& name) {
    const std::string n = Lower(Trim(name));
    return n == "cycle number" || n == "cycle" || n == "scan" || n == "cycle no." ||
           n == "segment" || n == "cycle #";
}

// "Potential/V", "Current (mA)", "<I>/mA", "E [mV]": the name and the unit.
std::pair<std::string, std::string> SplitNameUnit(const std::string& header) {
    const std::string h = Trim(header);
    if (!h.empty() && (h.back() == ')' || h.back() == ']')) {
        const char open = h.back() == ')' ? '(' : '[';
        const std::size_t at = h.rfind(open);
        if (at != std::string::npos && at > 0)
            return {Trim(h.substr(0, at)), Trim(h.substr(at + 1, h.size() - at - 2))};
    }
    const std::size_t slash = h.rfind('/');
    if (slash != std::string::npos && slash > 0 && slash + 1 < h.size()) {
        std::string unit = Trim(h.substr(slash + 1));
        if (UnitOf(unit)) return {Trim(h.substr(0, slash)), unit};
    }
    if (UnitOf(h)) return {"", h};  // a unit line: "V", "µA"
    return {h, ""};
}

void NameColumn(DataColumn& column, const std::string& header, const std::string& unitText) {
    auto [name, unit] = SplitNameUnit(header);
    column.name = header.empty() ? column.name : Trim(header);
    if (!unitText.empty()) unit = unitText;
    column.unit = unit;
    if (auto u = UnitOf(unit)) column.quantity = u->quantity;
    if (IsCycleName(name)) column.quantity = Quantity::kCycle;
}

double ScaleOf(const DataColumn& column) {
    auto u = UnitOf(column.unit);
    return u ? u->scale : 1.0;
}

// ---- Data blocks ---------------------------------------------------------------------------

struct Layout {
    char sep = ',';
    std::size_t dataStart = 0;  // index into the lines
    std::size_t fields = 0;     // fields of the first data line
};

// The separator under which most lines are rows of two or more numbers, and where they start.
std::optional<Layout> DetectLayout(const std::vector<Line>& lines, std::size_t from,
                                   std::size_t to) {
    const char seps[] = {'\t', ';', ',', ' '};
    std::optional<Layout> best;
    std::size_t bestCount = 0;
    for (char sep : seps) {
        std::size_t count = 0;
        std::optional<std::size_t> first;
        std::size_t fields = 0;
        for (std::size_t i = from; i < to; ++i) {
            std::size_t n = 0;
            // A row holds two numbers at least (a potential and a current): a filler row of
            // one scan number is no row of the table.
            std::size_t numbers = 0;
            if (NumericLine(lines[i].text, sep, &n, &numbers) && n >= 2 && numbers >= 2) {
                ++count;
                if (!first) {
                    first = i;
                    fields = n;
                }
            }
        }
        if (count > bestCount) {
            bestCount = count;
            best = Layout{sep, *first, fields};
        }
    }
    if (best) return best;
    // No row of numbers only: rows with a column of words among the numbers (Autolab's
    // "Current range" of "1 mA"). The rows are the most frequent layout of fields with two or
    // more numbers among them; the words become text columns that are not offered.
    for (char sep : seps) {
        if (sep == ' ') continue;  // words split into fields of their own
        std::map<std::size_t, std::pair<std::size_t, std::size_t>> byFields;  // count, first
        for (std::size_t i = from; i < to; ++i) {
            const std::vector<std::string> fields = SplitFields(lines[i].text, sep);
            std::size_t numbers = 0;
            for (const std::string& f : fields)
                if (ParseNumber(f, sep != ',')) ++numbers;
            if (numbers < 2) continue;
            ++byFields.try_emplace(fields.size(), 0, i).first->second.first;
        }
        for (const auto& [fields, seen] : byFields)
            if (seen.first > bestCount) {
                bestCount = seen.first;
                best = Layout{sep, seen.second, fields};
            }
    }
    return best;
}

struct ColumnCheck {
    std::size_t numbers = 0;
    std::size_t texts = 0;
    long firstTextLine = 0;
    std::string firstText;
};

// How a number is written: digits after the decimal mark, and the exponent's digits (-1 when
// there is none). A number the file stops inside is written with fewer of them than the
// numbers above it ("2.3" where the column writes "6.000e-07").
struct NumberShape {
    int fraction = 0;
    int exponent = -1;
};

NumberShape ShapeOf(const std::string& field) {
    NumberShape shape;
    std::size_t i = 0;
    while (i < field.size() && field[i] != '.' && field[i] != ',' && field[i] != 'e' &&
           field[i] != 'E')
        ++i;
    if (i < field.size() && (field[i] == '.' || field[i] == ',')) {
        ++i;
        while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i, ++shape.fraction;
    }
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        shape.exponent = 0;
        for (++i; i < field.size(); ++i)
            if (field[i] >= '0' && field[i] <= '9') ++shape.exponent;
    }
    return shape;
}

// Whether `field` is written shorter than the two numbers above it in its column, which are
// written alike (a writer of a fixed number form).
bool ShorterThanAbove(const std::string& field, const std::string& above,
                      const std::string& aboveThat) {
    if (above.empty() || aboveThat.empty()) return false;
    const NumberShape a = ShapeOf(above), b = ShapeOf(aboveThat), f = ShapeOf(field);
    if (a.fraction != b.fraction || a.exponent != b.exponent) return false;
    return f.fraction < a.fraction || f.exponent < a.exponent;
}

// Reads rows [layout.dataStart, to) into columns that already have their names and units.
// Blank lines and rows of empty fields are skipped. `lenient` lets a row omit trailing fields.
// The last row, when the file was cut inside it (too few fields, a field cut after a
// separator, a number cut in its middle), is left out and named in `notes`: one point is
// lost, never the file.
void ReadRows(const std::vector<Line>& lines, const Layout& layout, std::size_t to,
              std::vector<DataColumn>& columns, bool lenient, const std::string& where = "",
              std::vector<std::string>* notes = nullptr,
              std::vector<std::uint32_t>* rowLines = nullptr) {
    const bool decimalComma = layout.sep != ',';
    const std::size_t n = columns.size();
    std::vector<ColumnCheck> checks(n);
    std::size_t lastFilled = layout.dataStart;
    for (std::size_t i = layout.dataStart; i < to; ++i)
        if (!Blank(lines[i].text)) lastFilled = i;
    std::vector<std::string> above, aboveThat;  // the fields of the two rows before
    for (std::size_t i = layout.dataStart; i < to; ++i) {
        const Line& line = lines[i];
        if (Blank(line.text)) continue;
        std::vector<std::string> fields = SplitFields(line.text, layout.sep);
        while (fields.size() > n && fields.back().empty()) fields.pop_back();  // a trailing separator
        if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); }))
            continue;  // a filler row of separators only
        const bool last = i == lastFilled;
        const std::string at = "line " + std::to_string(line.number) + where;
        if (fields.size() > n)
            throw RunError(at + " holds " + std::to_string(fields.size()) + " fields where the " +
                           "header names " + std::to_string(n) + " columns (" +
                           SeparatorName(layout.sep) + " separated)");
        std::string other;
        for (char s : {'\t', ';', ','})
            if (s != layout.sep && line.text.find(s) != std::string::npos) other = SeparatorName(s);
        if (last && other.empty() && notes) {
            std::string cut;
            if (fields.size() < n && !lenient)
                cut = "it holds " + std::to_string(fields.size()) + " of the " +
                      std::to_string(n) + " fields";
            for (std::size_t k = 0; k < fields.size() && cut.empty(); ++k) {
                const std::string& f = fields[k];
                const bool numbersAbove = checks[k].numbers > 0 && checks[k].texts == 0;
                // Cut just after a separator: empty from here to the end, where the row above
                // has a number.
                const bool restEmpty = std::all_of(fields.begin() + static_cast<std::ptrdiff_t>(k),
                                                   fields.end(),
                                                   [](const std::string& g) { return g.empty(); });
                if (f.empty() && restEmpty && k > 0 && numbersAbove && !lenient &&
                    k < above.size() && !above[k].empty())
                    cut = "its field " + std::to_string(k + 1) + " is empty";
                else if (!f.empty() && numbersAbove && !ParseNumber(f, decimalComma))
                    cut = Quote(f) + " is not a number";
                else if (!f.empty() && !line.ended && k + 1 == fields.size() &&
                         k < above.size() && k < aboveThat.size() &&
                         ShorterThanAbove(f, above[k], aboveThat[k]))
                    cut = Quote(f) + " is written shorter than the numbers above it";
            }
            if (!cut.empty()) {
                if (notes)
                    notes->push_back("Left out: " + at + ", the last line, which the file ends "
                                     "part way through (" + cut + ").");
                continue;
            }
        }
        if (fields.size() < n && !lenient)
            throw RunError(at + " holds " + std::to_string(fields.size()) + " field" +
                           (fields.size() == 1 ? "" : "s") + " where the file has " +
                           std::to_string(n) + " columns" +
                           (!other.empty() ? " (it uses a " + other + " where the other lines use a " +
                                                 SeparatorName(layout.sep) + ")"
                                           : ""));
        for (std::size_t k = 0; k < n; ++k) {
            const std::string field = k < fields.size() ? fields[k] : "";
            double value = kNaN;
            if (!field.empty()) {
                if (auto v = ParseNumber(field, decimalComma)) {
                    value = *v;
                    ++checks[k].numbers;
                } else if (checks[k].texts++ == 0) {
                    checks[k].firstTextLine = line.number;
                    checks[k].firstText = field;
                }
            }
            columns[k].values.push_back(value);
        }
        if (rowLines) rowLines->push_back(static_cast<std::uint32_t>(line.number));
        aboveThat = std::move(above);
        above = std::move(fields);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const ColumnCheck& c = checks[k];
        if (c.texts == 0) continue;
        if (c.numbers > 0) {
            std::string other;
            for (char s : {'\t', ';', ','})
                if (s != layout.sep && c.firstText.find(s) != std::string::npos)
                    other = " (a " + SeparatorName(s) + " where the file separates by " +
                            SeparatorName(layout.sep) + ")";
            throw RunError("line " + std::to_string(c.firstTextLine) + where + ", column " +
                           std::to_string(k + 1) + " (" + columns[k].name + "): " +
                           Quote(c.firstText) + " is not a number" + other);
        }
        columns[k].text = true;
        columns[k].quantity = Quantity::kOther;
    }
}

void Scale(std::vector<DataColumn>& columns) {
    for (DataColumn& c : columns) {
        const double s = ScaleOf(c);
        if (s != 1.0)
            for (double& v : c.values) v *= s;
    }
}

std::vector<DataColumn> UnnamedColumns(std::size_t n) {
    std::vector<DataColumn> columns(n);
    for (std::size_t k = 0; k < n; ++k) columns[k].name = "column " + std::to_string(k + 1);
    return columns;
}

// Header names (and optionally a separate unit line) for a block's columns.
void NameColumns(std::vector<DataColumn>& columns, const std::vector<std::string>& names,
                 const std::vector<std::string>& units = {}) {
    for (std::size_t k = 0; k < columns.size(); ++k)
        NameColumn(columns[k], k < names.size() ? names[k] : "", k < units.size() ? units[k] : "");
}

int FindColumn(const std::vector<DataColumn>& columns, Quantity q,
               std::initializer_list<const char*> preferred = {}) {
    for (const char* p : preferred)
        for (std::size_t k = 0; k < columns.size(); ++k)
            if (!columns[k].text && Lower(columns[k].name).find(Lower(p)) != std::string::npos &&
                columns[k].quantity == q)
                return static_cast<int>(k);
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (!columns[k].text && columns[k].quantity == q) return static_cast<int>(k);
    return -1;
}

void GuessColumns(DataTable& t, std::initializer_list<const char*> potentials,
                  std::initializer_list<const char*> currents) {
    t.potentialColumn = FindColumn(t.columns, Quantity::kPotential, potentials);
    t.currentColumn = FindColumn(t.columns, Quantity::kCurrent, currents);
    t.timeColumn = FindColumn(t.columns, Quantity::kTime);
    // Without units: the first two columns of numbers are the potential and the current.
    std::vector<int> numeric;
    for (std::size_t k = 0; k < t.columns.size(); ++k)
        if (!t.columns[k].text && t.columns[k].quantity != Quantity::kCycle)
            numeric.push_back(static_cast<int>(k));
    if (t.potentialColumn < 0)
        for (int k : numeric)
            if (k != t.currentColumn && k != t.timeColumn) {
                t.potentialColumn = k;
                break;
            }
    if (t.currentColumn < 0)
        for (int k : numeric)
            if (k != t.potentialColumn && k != t.timeColumn) {
                t.currentColumn = k;
                break;
            }
}

std::vector<DataSegment> SegmentsByColumn(const DataColumn& column, const std::string& word) {
    std::vector<DataSegment> segments;
    for (std::size_t i = 0; i < column.values.size(); ++i) {
        const double v = column.values[i];
        if (segments.empty() || (std::isfinite(v) && v != column.values[segments.back().first])) {
            std::string label = std::isfinite(v) ? std::to_string(std::lround(v)) : "?";
            segments.push_back({word + " " + label, i, 0});
        }
        ++segments.back().count;
    }
    return segments;
}

void FinishTable(DataTable& t, const std::vector<Line>& lines, std::size_t previewFrom) {
    t.rows = t.columns.empty() ? 0 : t.columns[0].values.size();
    for (std::size_t i = previewFrom; i < lines.size() && t.preview.size() < kPreviewLines; ++i)
        if (!Blank(lines[i].text)) t.preview.emplace_back(lines[i].text);
    std::size_t numeric = 0;
    for (const DataColumn& c : t.columns) numeric += c.text ? 0 : 1;
    if (t.rows == 0) throw RunError("the file holds a header but no rows of numbers");
    if (numeric < 2) {
        std::string texts;
        for (std::size_t k = 0; k < t.columns.size(); ++k)
            if (t.columns[k].text)
                texts += (texts.empty() ? "" : ", ") + std::string("column ") +
                         std::to_string(k + 1) + " " + Quote(t.columns[k].name);
        throw RunError("the file holds fewer than two columns of numbers" +
                       (texts.empty() ? std::string() : " (" + texts + " holds text)"));
    }
    if (t.potentialColumn < 0 || t.currentColumn < 0)
        throw RunError("no potential and current columns found");
    if (t.segments.empty()) {
        const DataColumn& e = t.columns[static_cast<std::size_t>(t.potentialColumn)];
        t.segments = SplitCycles(e.values, 0, t.rows);
    }
}

double HeaderNumber(std::string_view text, bool decimalComma) {
    auto v = ParseNumber(Trim(text), decimalComma);
    return v ? *v : 0.0;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// ---- What headers record ------------------------------------------------------------------

// A technique as the software names it, and Quelm's technique for it.
std::optional<TechniqueId> TechniqueNamed(std::string_view name) {
    static const std::map<std::string, TechniqueId> kNames = {
        {"cyclic voltammetry", TechniqueId::kSweep},
        {"cyclic voltammetry advanced", TechniqueId::kSweep},
        {"linear sweep voltammetry", TechniqueId::kSweep},
        {"differential pulse voltammetry", TechniqueId::kDifferentialPulse},
        {"normal pulse voltammetry", TechniqueId::kNormalPulse},
        {"square wave voltammetry", TechniqueId::kSquareWave},
        {"osteryoung square wave voltammetry", TechniqueId::kSquareWave},
    };
    auto found = kNames.find(Lower(Trim(name)));
    if (found == kNames.end()) return std::nullopt;
    return found->second;
}

std::string Shown(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A positive finite value into its field, and what was read into the list.
void Record(HeaderSettings& s, double& field, double value, const std::string& words,
            const std::string& unit) {
    if (!(value > 0) || !std::isfinite(value)) return;
    field = value;
    s.read.push_back(words + " " + Shown(value) + " " + unit);
}

void RecordTechnique(HeaderSettings& s, std::string_view line) {
    if (!s.technique.empty()) return;
    if (auto id = TechniqueNamed(line)) {
        s.technique = Trim(line);
        s.techniqueId = id;
        s.read.push_back("technique: " + s.technique);
    }
}

// The value of a header line "Key = value", "Key : value" or "Key<tab>value"; the key is
// compared without case.
std::optional<std::string> KeyValue(std::string_view line, std::string_view key) {
    if (line.size() <= key.size() ||
        Lower(std::string(line.substr(0, key.size()))) != Lower(std::string(key)))
        return std::nullopt;
    std::size_t at = key.size();
    while (at < line.size() && IsSpace(line[at])) ++at;
    if (at < line.size() && (line[at] == '=' || line[at] == ':'))
        ++at;
    else if (at == key.size())
        return std::nullopt;  // the key is only the start of a word
    return Trim(line.substr(at));
}

// The reference electrode where a header line names it; the name up to any explanation in
// brackets, printable characters only.
void RecordReference(HeaderSettings& s, std::string_view line) {
    if (!s.reference.empty()) return;
    for (const char* key : {"Reference electrode", "Ref. electrode", "Reference"}) {
        auto v = KeyValue(line, key);
        if (!v) continue;
        std::string name = v->substr(0, v->find('('));
        name = Trim(name.substr(0, 40));
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                return static_cast<unsigned char>(c) >= 0x20;
            }))
            return;
        s.reference = name;
        s.read.push_back("reference electrode " + name);
        return;
    }
}

// An area with its unit ("0.071 cm²", "7.1 mm2"), in cm2.
void RecordArea(HeaderSettings& s, const std::string& text) {
    const std::vector<std::string> f = SplitFields(text, ' ');
    if (f.empty()) return;
    auto v = ParseNumber(f[0], true);
    if (!v) return;
    const std::string unit = f.size() > 1 ? f[1] : "cm2";
    const bool mm = unit.rfind("mm", 0) == 0;
    if (!mm && unit.rfind("cm", 0) != 0) return;
    Record(s, s.area, *v * (mm ? 0.01 : 1.0), "electrode area", "cm2");
}

// ---- Formats -------------------------------------------------------------------------------

// Header lines above the data, then the data under the last header line as column names.
DataTable ReadDelimited(const std::vector<Line>& lines, std::string format, std::size_t from = 0) {
    auto layout = DetectLayout(lines, from, lines.size());
    if (!layout) {
        // Rows that hold a number beside words: a column of text where a number belongs.
        for (std::size_t i = from; i < lines.size(); ++i)
            for (char sep : {'\t', ';', ','}) {
                std::vector<std::string> f = SplitFields(lines[i].text, sep);
                if (f.size() < 2 || !ParseNumber(f[0], sep != ',')) continue;
                for (std::size_t k = 1; k < f.size(); ++k)
                    if (!f[k].empty() && !ParseNumber(f[k], sep != ','))
                        throw RunError("the file holds fewer than two columns of numbers (line " +
                                       std::to_string(lines[i].number) + ", column " +
                                       std::to_string(k + 1) + ": " + Quote(f[k]) + " is text)");
            }
        throw RunError("the file holds a header but no rows of numbers");
    }
    DataTable t;
    t.format = std::move(format);
    t.columns = UnnamedColumns(layout->fields);
    std::size_t previewFrom = layout->dataStart;
    // The header line: the last non-blank line above the data with as many fields.
    for (std::size_t i = layout->dataStart; i-- > from;) {
        if (Blank(lines[i].text)) continue;
        std::vector<std::string> names = SplitFields(lines[i].text, layout->sep);
        if (names.size() == layout->fields) {
            NameColumns(t.columns, names);
            previewFrom = i;
        }
        break;
    }
    ReadRows(lines, *layout, lines.size(), t.columns, false, "", &t.notes, &t.rowLines);
    Scale(t.columns);
    GuessColumns(t, {}, {});
    FinishTable(t, lines, previewFrom);
    return t;
}

DataTable ReadChi(const std::vector<Line>& lines) {
    DataTable t = ReadDelimited(lines, "CH Instruments text");
    // The parameter lines "Name (unit) = value" above the data.
    HeaderSettings& s = t.settings;
    double amplitude = kNaN, sampleWidth = kNaN;
    for (const Line& l : lines) {
        if (StartsWith(l.text, "Quiet Time (sec)")) {
            const std::size_t eq = l.text.find('=');
            const double quiet =
                eq == std::string::npos ? 0.0 : HeaderNumber(l.text.substr(eq + 1), true);
            if (quiet > 0.0 && std::isfinite(quiet)) t.headerRestTime = quiet;
        }
        if (StartsWith(l.text, "Potential/V")) break;
        RecordTechnique(s, l.text);
        RecordReference(s, l.text);
        auto number = [&](std::string_view key) -> double {
            auto v = KeyValue(l.text, key);
            return v ? HeaderNumber(*v, true) : kNaN;
        };
        if (auto v = KeyValue(l.text, "Scan Rate (V/s)")) t.headerScanRate = HeaderNumber(*v, true);
        Record(s, s.stepPotential, number("Incr E (V)"), "E step", "V");
        Record(s, s.stepPotential, number("Sample Interval (V)"), "E step", "V");
        Record(s, s.pulseWidth, number("Pulse Width (sec)"), "pulse width", "s");
        Record(s, s.stepTime, number("Pulse Period (sec)"), "step time", "s");
        Record(s, s.frequency, number("Frequency (Hz)"), "frequency", "Hz");
        if (auto v = KeyValue(l.text, "Amplitude (V)")) amplitude = HeaderNumber(*v, true);
        if (auto v = KeyValue(l.text, "Sample Width (sec)")) sampleWidth = HeaderNumber(*v, true);
    }
    // The amplitude is the pulse height of the pulse techniques and the square wave's
    // amplitude; the current is sampled over the last Sample Width of each pulse.
    if (s.techniqueId == TechniqueId::kSquareWave) {
        Record(s, s.amplitude, amplitude, "amplitude", "V");
        if (std::isfinite(s.frequency)) s.stepTime = 1.0 / s.frequency;
    } else {
        Record(s, s.pulseHeight, amplitude, "pulse height", "V");
    }
    if (sampleWidth > 0 && s.pulseWidth > 0 && sampleWidth <= s.pulseWidth) {
        s.averagingWindow = sampleWidth / s.pulseWidth;
        s.read.push_back("current averaged over the last " + Shown(100 * s.averagingWindow) +
                         " % of each pulse");
    }
    t.anodicPositive = false;  // the software's default: cathodic current positive
    t.signSource = SignSource::kFormat;
    t.signBasis = "CH Instruments' default";
    return t;
}

DataTable ReadEcLab(const std::vector<Line>& lines) {
    // "Nb header lines : 57" counts every line up to and including the column names.
    // Compared as the number written, before it becomes a count: a negative or huge one does
    // not fit a size_t.
    double written = 0.0;
    std::string writtenText;
    for (std::size_t i = 0; i < std::min<std::size_t>(lines.size(), 5); ++i) {
        if (StartsWith(lines[i].text, "Nb header lines")) {
            const std::size_t colon = lines[i].text.find(':');
            if (colon != std::string::npos) {
                writtenText = Trim(lines[i].text.substr(colon + 1));
                written = HeaderNumber(writtenText, false);
            }
        }
    }
    if (!(written >= 1.0))
        throw RunError("line 2: the EC-Lab header does not say how many header lines it has");
    if (written >= static_cast<double>(lines.size()) + 1.0)
        throw RunError("the file ends at line " + std::to_string(lines.back().number) +
                       " inside its header of " + writtenText + " lines (the file is truncated)");
    const auto headerLines = static_cast<std::size_t>(written);
    const std::size_t namesAt = headerLines - 1;
    std::vector<std::string> names = SplitFields(lines[namesAt].text, '\t');
    while (!names.empty() && names.back().empty()) names.pop_back();
    DataTable t;
    t.format = "EC-Lab text (.mpt)";
    t.columns = UnnamedColumns(names.size());
    NameColumns(t.columns, names);
    Layout layout{'\t', headerLines, names.size()};
    ReadRows(lines, layout, lines.size(), t.columns, false, "", &t.notes, &t.rowLines);
    Scale(t.columns);
    GuessColumns(t, {"Ewe"}, {"I"});
    // dE/dt in the unit the next line gives.
    double rate = 0.0;
    std::string rateUnit;
    for (std::size_t i = 0; i < namesAt; ++i) {
        const std::string_view s = lines[i].text;
        if (StartsWith(s, "dE/dt unit"))
            rateUnit = Trim(s.substr(10));
        else if (StartsWith(s, "dE/dt"))
            rate = HeaderNumber(SplitFields(s.substr(5), ' ').empty() ? "" : SplitFields(s.substr(5), ' ')[0], true);
    }
    if (rate > 0) t.headerScanRate = rateUnit == "mV/s" ? rate * 1e-3 : rate;
    // The CV's "Begin measuring I" and "End measuring I": the part of each step, as fractions
    // of its duration, over which the current is averaged.
    double beginI = -1.0, endI = -1.0;
    for (std::size_t i = 0; i < namesAt; ++i) {
        const std::string_view s = lines[i].text;
        for (auto [word, value] :
             {std::pair{"Begin measuring I", &beginI}, std::pair{"End measuring I", &endI}})
            if (StartsWith(s, word)) {
                const std::vector<std::string> f =
                    SplitFields(Trim(s.substr(std::strlen(word))), ' ');
                if (!f.empty()) *value = HeaderNumber(f[0], true);
            }
    }
    if (beginI >= 0.0 && beginI < endI && std::fabs(endI - 1.0) < 1e-6) {
        t.headerSampleFraction = 1.0 - beginI;
        t.headerSampling = "the header's \"Begin measuring I " + NumberText(beginI) +
                           "\" and \"End measuring I " + NumberText(endI) + "\"";
    } else if (beginI >= 1.0 - 1e-6 && endI >= 1.0 - 1e-6 && endI <= 1.0 + 1e-6) {
        t.headerEndOfStep = true;
        t.headerSampling = "the header's \"Begin measuring I " + NumberText(beginI) + "\"";
    }
    // The technique's name on a line of its own, the electrode's area and reference.
    for (std::size_t i = 0; i < namesAt; ++i) {
        const std::string_view h = lines[i].text;
        RecordTechnique(t.settings, h);
        RecordReference(t.settings, h);
        if (auto v = KeyValue(h, "Electrode surface area")) RecordArea(t.settings, *v);
    }
    t.anodicPositive = true;
    t.signSource = SignSource::kFormat;
    t.signBasis = "EC-Lab's convention";
    const int cycle = FindColumn(t.columns, Quantity::kCycle);
    if (cycle >= 0) t.segments = SegmentsByColumn(t.columns[static_cast<std::size_t>(cycle)], "cycle");
    FinishTable(t, lines, namesAt);
    return t;
}

DataTable ReadGamry(const std::vector<Line>& lines) {
    DataTable t;
    t.format = "Gamry (.DTA)";
    t.anodicPositive = true;
    t.signSource = SignSource::kFormat;
    t.signBasis = "Gamry's default";
    std::vector<std::string> names;
    std::size_t previewFrom = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> f = SplitFields(lines[i].text, '\t');
        if (f.size() >= 3 && f[0] == "SCANRATE") {
            const double v = HeaderNumber(f[2], true);
            const bool mV = f.size() > 3 && f[3].find("mV/s") != std::string::npos;
            t.headerScanRate = mV ? v * 1e-3 : v;
        }
        if (f.size() >= 3 && f[0] == "AREA")
            Record(t.settings, t.settings.area, HeaderNumber(f[2], true), "electrode area", "cm2");
        // "TAG <experiment>": the experiment that wrote the file (Gamry's data file overview);
        // CV for cyclic voltammetry, SQUARE_WAVE for square-wave voltammetry. Another
        // experiment is named and the curve imported as a sweep; its settings are not read,
        // since no published description gives their tags.
        if (f.size() >= 2 && f[0] == "TAG" && t.settings.technique.empty()) {
            if (f[1] == "CV" || f[1] == "SQUARE_WAVE") {
                const bool sw = f[1] == "SQUARE_WAVE";
                t.settings.technique =
                    sw ? "Square Wave Voltammetry (SQUARE_WAVE)" : "Cyclic Voltammetry (CV)";
                t.settings.techniqueId = sw ? TechniqueId::kSquareWave : TechniqueId::kSweep;
                t.settings.read.push_back("technique: " + t.settings.technique);
            } else if (!f[1].empty()) {
                std::string name;
                for (char c : f[1].substr(0, 40)) name += (c >= 0x20 && c < 0x7F) ? c : '?';
                t.notes.push_back("The header's TAG names the experiment \"" + name +
                                  "\", which Quelm does not read the settings of; the curve is "
                                  "imported as a sweep.");
            }
        }
        // "CONVENTION <type> <value>": the current convention the software wrote with; 1 (its
        // default) is anodic current positive, 0 cathodic.
        if (f.size() >= 3 && f[0] == "CONVENTION") {
            const std::string v = Lower(f[2]);
            const bool anodic = v == "1" || v.find("anodic") != std::string::npos;
            const bool cathodic = v == "0" || v.find("cathodic") != std::string::npos;
            if (anodic != cathodic) {
                t.anodicPositive = anodic;
                t.signSource = SignSource::kRecorded;
                t.signBasis = "the header's CONVENTION " + f[2];
            } else {
                t.notes.push_back("The header's CONVENTION " + Quote(f[2]) +
                                  " is no convention Quelm knows; Gamry's default is assumed.");
            }
        }
        if (f.size() < 2 || f[1] != "TABLE" || !StartsWith(f[0], "CURVE")) continue;
        // The table's column names, its units, then rows that start with a tab.
        if (i + 2 >= lines.size())
            throw RunError("line " + std::to_string(lines[i].number) + ": the table " + f[0] +
                           " ends before its column names and units (the file is truncated)");
        std::vector<std::string> tableNames = SplitFields(lines[i + 1].text, '\t');
        std::vector<std::string> units = SplitFields(lines[i + 2].text, '\t');
        if (!tableNames.empty() && tableNames.front().empty()) {
            tableNames.erase(tableNames.begin());
            if (!units.empty() && units.front().empty()) units.erase(units.begin());
        }
        if (tableNames.empty())
            throw RunError("line " + std::to_string(lines[i + 1].number) + ": the table " + f[0] +
                           " names no columns");
        std::size_t end = i + 3;
        while (end < lines.size() && !lines[end].text.empty() && lines[end].text[0] == '\t') ++end;
        std::vector<DataColumn> block = UnnamedColumns(tableNames.size());
        NameColumns(block, tableNames, units);
        // Data lines begin with a tab: drop that empty first field by reading from column 1.
        std::vector<Line> rows;
        for (std::size_t r = i + 3; r < end; ++r)
            rows.push_back({lines[r].text.substr(1), lines[r].number, lines[r].ended});
        // Only the table the file ends in can have been cut.
        bool lastTable = true;
        for (std::size_t r = end; r < lines.size() && lastTable; ++r) lastTable = Blank(lines[r].text);
        std::vector<std::uint32_t> blockLines;
        ReadRows(rows, Layout{'\t', 0, tableNames.size()}, rows.size(), block, false,
                 " (table " + f[0] + ")", lastTable ? &t.notes : nullptr, &blockLines);
        if (t.columns.empty()) {
            t.columns = block;
            names = tableNames;
            previewFrom = i + 1;
            for (DataColumn& c : t.columns) c.values.clear();
        } else if (tableNames != names) {
            throw RunError("line " + std::to_string(lines[i + 1].number) + ": the table " + f[0] +
                           " has other columns than the first table");
        }
        const std::size_t first = t.columns[0].values.size();
        t.rowLines.insert(t.rowLines.end(), blockLines.begin(), blockLines.end());
        for (std::size_t k = 0; k < block.size(); ++k) {
            t.columns[k].text = t.columns[k].text && block[k].text;
            t.columns[k].values.insert(t.columns[k].values.end(), block[k].values.begin(),
                                       block[k].values.end());
        }
        const std::size_t count = t.columns[0].values.size() - first;
        if (count > 0) t.segments.push_back({f[0], first, count});
        i = end - 1;
    }
    if (t.columns.empty()) throw RunError("the Gamry file holds no CURVE table");
    Scale(t.columns);
    GuessColumns(t, {"Vf"}, {"Im"});
    t.timeColumn = FindColumn(t.columns, Quantity::kTime, {"T"});
    FinishTable(t, lines, previewFrom);
    return t;
}

DataTable ReadNova(const std::vector<Line>& lines) {
    DataTable t = ReadDelimited(lines, "Autolab NOVA text");
    GuessColumns(t, {"Potential applied", "WE(1).Potential"}, {"WE(1).Current"});
    t.anodicPositive = true;
    t.signSource = SignSource::kFormat;
    t.signBasis = "Autolab's convention";
    t.segments.clear();
    const int scan = FindColumn(t.columns, Quantity::kCycle);
    if (scan >= 0) t.segments = SegmentsByColumn(t.columns[static_cast<std::size_t>(scan)], "scan");
    FinishTable(t, lines, 0);
    return t;
}

// Scans side by side: pairs of potential and current columns under a unit line "V,µA,V,µA".
DataTable ReadPsTrace(const std::vector<Line>& lines, std::size_t unitLine) {
    const Line& u = lines[unitLine];
    const char sep = u.text.find(';') != std::string::npos ? ';' : u.text.find('\t') != std::string::npos ? '\t' : ',';
    std::vector<std::string> units = SplitFields(u.text, sep);
    while (!units.empty() && units.back().empty()) units.pop_back();
    if (units.size() < 2 || units.size() % 2 != 0)
        throw RunError("line " + std::to_string(u.number) +
                       ": the unit line does not pair potentials with currents");
    std::vector<std::string> titles;
    for (std::size_t i = unitLine; i-- > 0;)
        if (!Blank(lines[i].text)) {
            titles = SplitFields(lines[i].text, sep);
            break;
        }
    std::vector<DataColumn> block = UnnamedColumns(units.size());
    NameColumns(block, units);
    std::vector<std::string> notes;
    std::vector<std::uint32_t> blockLines;
    ReadRows(lines, Layout{sep, unitLine + 1, units.size()}, lines.size(), block, true, "", &notes,
             &blockLines);
    DataTable t;
    t.notes = std::move(notes);
    t.format = "PalmSens PSTrace CSV";
    t.anodicPositive = true;
    t.signSource = SignSource::kFormat;
    t.signBasis = "PSTrace's convention";
    t.columns = UnnamedColumns(2);
    t.columns[0] = block[0];
    t.columns[1] = block[1];
    t.columns[0].name = "Potential (" + block[0].unit + ")";
    t.columns[1].name = "Current (" + block[1].unit + ")";
    for (DataColumn& c : t.columns) c.values.clear();
    for (std::size_t p = 0; p + 1 < block.size(); p += 2) {
        if (block[p].quantity != Quantity::kPotential || block[p + 1].quantity != Quantity::kCurrent)
            throw RunError("line " + std::to_string(u.number) + ": column " + std::to_string(p + 1) +
                           " is not a potential followed by a current");
        const std::size_t first = t.columns[0].values.size();
        for (std::size_t r = 0; r < block[p].values.size(); ++r) {
            if (std::isnan(block[p].values[r]) && std::isnan(block[p + 1].values[r])) continue;
            t.columns[0].values.push_back(block[p].values[r]);
            t.columns[1].values.push_back(block[p + 1].values[r]);
            t.rowLines.push_back(blockLines[r]);
        }
        std::string title = p < titles.size() ? titles[p] : "";
        if (title.empty()) title = "scan " + std::to_string(p / 2 + 1);
        const std::size_t count = t.columns[0].values.size() - first;
        if (count > 0) t.segments.push_back({title, first, count});
    }
    Scale(t.columns);
    t.potentialColumn = 0;
    t.currentColumn = 1;
    FinishTable(t, lines, unitLine);
    return t;
}

// A line of units only, pairing potentials with currents ("V,µA").
bool IsPsTraceUnitLine(std::string_view line) {
    for (char sep : {',', ';', '\t'}) {
        std::vector<std::string> f = SplitFields(line, sep);
        while (!f.empty() && f.back().empty()) f.pop_back();
        if (f.size() < 2 || f.size() % 2 != 0) continue;
        bool all = true;
        for (std::size_t k = 0; k < f.size() && all; ++k) {
            auto u = UnitOf(f[k]);
            all = u && u->quantity == (k % 2 == 0 ? Quantity::kPotential : Quantity::kCurrent) &&
                  f[k].find(' ') == std::string::npos;
        }
        if (all) return true;
    }
    return false;
}

}  // namespace

DataSign SignFromData(const std::vector<double>& e, const std::vector<double>& i,
                      const std::vector<DataSegment>& segments, double* ratio) {
    double sum = 0.0, magnitude = 0.0;
    for (const DataSegment& seg : segments) {
        double i0 = kNaN, ePrev = kNaN, iPrev = kNaN;
        for (std::size_t r = seg.first; r < seg.first + seg.count && r < e.size() && r < i.size();
             ++r) {
            if (!std::isfinite(e[r]) || !std::isfinite(i[r])) continue;
            if (std::isnan(i0)) i0 = i[r];
            if (std::isfinite(ePrev)) {
                // The trapezoid of (I - I0) over the step dE.
                const double de = e[r] - ePrev;
                const double mean = 0.5 * (i[r] + iPrev) - i0;
                sum += mean * de;
                magnitude += std::fabs(mean * de);
            }
            ePrev = e[r];
            iPrev = i[r];
        }
    }
    const double q = magnitude > 0 ? sum / magnitude : 0.0;
    if (ratio) *ratio = q;
    if (q > 0.2) return DataSign::kAnodicPositive;
    if (q < -0.2) return DataSign::kReductionPositive;
    return DataSign::kUndecided;
}

namespace {

// The last steps of every reader: cycles without a point are not offered (Autolab writes
// filler rows that carry scan numbers and no values), and the sign is decided.
DataTable Finish(DataTable t) {
    if (t.potentialColumn >= 0 && t.currentColumn >= 0) {
        const auto& e = t.columns[static_cast<std::size_t>(t.potentialColumn)].values;
        const auto& i = t.columns[static_cast<std::size_t>(t.currentColumn)].values;
        std::vector<DataSegment> kept;
        std::vector<std::string> empty;
        for (const DataSegment& seg : t.segments) {
            bool any = false;
            for (std::size_t r = seg.first; r < seg.first + seg.count && r < t.rows && !any; ++r)
                any = std::isfinite(e[r]) && std::isfinite(i[r]);
            if (any)
                kept.push_back(seg);
            else
                empty.push_back(seg.name);
        }
        if (kept.empty()) throw RunError("no row holds both a potential and a current");
        if (!empty.empty()) {
            std::string names;
            for (std::size_t k = 0; k < empty.size(); ++k)
                names += (k == 0 ? "" : k + 1 == empty.size() ? " and " : ", ") + empty[k];
            t.notes.push_back("Not offered: " + names + (empty.size() == 1 ? ", which holds" : ", which hold") +
                              " no point with both a potential and a current.");
        }
        t.segments = std::move(kept);
    }
    return DecideCurrentSign(std::move(t));
}

}  // namespace

DataTable DecideCurrentSign(DataTable t) {
    if (t.potentialColumn >= 0 && t.currentColumn >= 0)
        t.dataSign = SignFromData(t.columns[static_cast<std::size_t>(t.potentialColumn)].values,
                                  t.columns[static_cast<std::size_t>(t.currentColumn)].values,
                                  t.segments);
    auto words = [](bool anodic) {
        return anodic ? std::string("oxidation (anodic) current positive")
                      : std::string("reduction (cathodic) current positive");
    };
    const bool dataAnodic = t.dataSign == DataSign::kAnodicPositive;
    const std::string how =
        std::string("(its current runs ") + (dataAnodic ? "with" : "against") + " the sweep)";
    const std::string seen = "the curve shows " + words(dataAnodic) + " " + how;
    const std::string basis = t.signBasis;
    switch (t.signSource) {
        case SignSource::kRecorded:
            if (t.dataSign == DataSign::kUndecided) {
                t.signDoubtful = true;
                t.signNote = "Current sign: " + words(t.anodicPositive) + ", as " + basis +
                             " records; the curve cannot tell.";
            } else if (dataAnodic == t.anodicPositive) {
                t.signNote = "Current sign: " + words(t.anodicPositive) + ", as " + basis +
                             " records; the curve agrees.";
            } else {
                t.signDoubtful = true;
                t.signNote = "Current sign: " + basis + " records " + words(t.anodicPositive) +
                             " but " + seen + "; imported as the header says: change the flip "
                             "box if the curve is right.";
            }
            break;
        case SignSource::kFormat:
            if (t.dataSign == DataSign::kUndecided) {
                t.signDoubtful = true;
                t.signNote = "Current sign: " + words(t.anodicPositive) + ", " + basis +
                             "; the curve cannot tell.";
            } else if (dataAnodic == t.anodicPositive) {
                t.signNote = "Current sign: " + words(t.anodicPositive) + ", " + basis +
                             "; the curve agrees.";
            } else {
                t.signDoubtful = true;
                t.signNote = "Current sign: " + seen + ", not " + words(t.anodicPositive) +
                             " of " + basis + "; imported as the curve shows (the software "
                             "may have been set to the other convention).";
                t.anodicPositive = dataAnodic;
            }
            break;
        case SignSource::kNone:
            if (t.dataSign == DataSign::kUndecided) {
                t.signDoubtful = true;
                t.anodicPositive = false;
                t.signNote = "Current sign: the file does not say and the curve cannot tell; "
                             "taken as Quelm's (reduction current positive).";
            } else {
                t.anodicPositive = dataAnodic;
                t.signNote = "Current sign: " + words(dataAnodic) + ", as the curve shows " + how +
                             "; the file does not say.";
            }
            break;
    }
    return t;
}

namespace {

// Bytes DecodeText would return unchanged: UTF-8 without a byte-order mark or a zero byte.
bool PlainUtf8(std::string_view bytes) {
    if (bytes.size() > kMaxBytes || bytes.find('\0') != std::string_view::npos) return false;
    if (bytes.size() >= 2 && ((static_cast<unsigned char>(bytes[0]) == 0xFF &&
                               static_cast<unsigned char>(bytes[1]) == 0xFE) ||
                              (static_cast<unsigned char>(bytes[0]) == 0xFE &&
                               static_cast<unsigned char>(bytes[1]) == 0xFF)))
        return false;
    return bytes.find("\xEF\xBB\xBF") == std::string_view::npos && IsValidUtf8(bytes);
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
    if (bytes.size() > kMaxBytes) throw RunError("the file is larger than 64 MB");
    // Zero bytes after the text are padding (a file preallocated by the instrument's software,
    // or a copy cut at a sector boundary): ignored. In UTF-16 the last character's own zero
    // byte stays.
    std::size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\0') --end;
    const bool utf16 = bytes.size() >= 2 && ((static_cast<unsigned char>(bytes[0]) == 0xFF &&
                                              static_cast<unsigned char>(bytes[1]) == 0xFE) ||
                                             (static_cast<unsigned char>(bytes[0]) == 0xFE &&
                                              static_cast<unsigned char>(bytes[1]) == 0xFF));
    if (utf16 && end % 2 != 0) ++end;
    bytes = bytes.substr(0, std::max<std::size_t>(end, utf16 ? 2 : 0));
    if (utf16)
        return DropByteOrderMarks(
            FromUtf16(bytes.substr(2), static_cast<unsigned char>(bytes[0]) == 0xFE));
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.find('\0') != std::string_view::npos)
        throw RunError("the file is not text (it holds zero bytes; a binary file such as "
                       ".mpr must be exported as text first)");
    if (IsValidUtf8(bytes)) return DropByteOrderMarks(std::string(bytes));
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            AppendUtf8(out, kCp1252High[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::vector<DataSegment> SplitCycles(const std::vector<double>& x, std::size_t first,
                                     std::size_t count) {
    std::vector<DataSegment> cycles;
    auto add = [&](std::size_t from, std::size_t to) {  // rows [from, to]
        cycles.push_back({"cycle " + std::to_string(cycles.size() + 1), from, to - from + 1});
    };
    if (count == 0) return {{"cycle 1", first, 0}};
    const std::size_t end = first + count;
    double span = 0.0;
    for (std::size_t i = first; i < end; ++i)
        if (std::isfinite(x[i]) && std::isfinite(x[first])) span = std::max(span, std::fabs(x[i] - x[first]));
    std::size_t start = first;
    double sign = 0.0;
    bool out = false, back = false;
    for (std::size_t i = start + 1; i < end; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(x[start])) continue;
        const double d = x[i] - x[start];
        if (sign == 0.0 && std::fabs(d) > 0.05 * span) sign = d > 0 ? 1.0 : -1.0;
        if (sign == 0.0) continue;
        if (sign * d > 0.5 * span) out = true;
        if (out && sign * d <= 0.05 * span) back = true;
        // Heading out again after the return: the next cycle starts at the turning point.
        if (back && i + 1 < end && std::isfinite(x[i + 1]) && sign * (x[i + 1] - x[i]) > 0 &&
            sign * (x[i] - x[start]) <= 0.05 * span) {
            add(start, i);
            start = i;
            out = back = false;
        }
    }
    add(start, end - 1);
    return cycles;
}

DataTable ParseDataFile(std::string_view bytes) {
    if (bytes.empty()) throw RunError("the file is empty");
    if (IsMprFile(bytes)) return Finish(ReadMprFile(bytes));
    // The text as UTF-8: the bytes themselves where they are that already (no copy of a
    // large file), else decoded. The lines are views into it.
    std::string decoded;
    std::string_view text = bytes;
    if (!PlainUtf8(bytes)) {
        decoded = DecodeText(bytes);
        text = decoded;
    }
    if (IsPsSessionText(text)) return Finish(ReadPsSessionText(text));
    const std::vector<Line> lines = SplitLines(text);
    if (std::all_of(lines.begin(), lines.end(), [](const Line& l) { return Blank(l.text); }))
        throw RunError("the file is empty");
    const std::string_view firstLine = lines.front().text;
    if (StartsWith(firstLine, "EC-Lab ASCII FILE")) return Finish(ReadEcLab(lines));
    if (Trim(firstLine) == "EXPLAIN") return Finish(ReadGamry(lines));
    bool chi = false, nova = false;
    std::optional<std::size_t> psUnits;
    bool psDate = false;
    for (std::size_t i = 0; i < lines.size() && i < 200; ++i) {
        const std::string_view s = lines[i].text;
        if (StartsWith(s, "Potential/V")) chi = true;
        if (s.find("WE(1).Current") != std::string::npos) nova = true;
        if (s.find("Date and time measurement") != std::string::npos) psDate = true;
        if (!psUnits && IsPsTraceUnitLine(s)) psUnits = i;
        if (NumericLine(s, ',') || NumericLine(s, ';') || NumericLine(s, '\t')) break;
    }
    if (chi) return Finish(ReadChi(lines));
    if (nova) return Finish(ReadNova(lines));
    if (psUnits && (psDate || lines[*psUnits].text.find("\xC2\xB5") != std::string::npos))
        return Finish(ReadPsTrace(lines, *psUnits));
    DataTable t = ReadDelimited(lines, "delimited text");
    // Quelm's own export in a convention other than its own states it in its first line.
    for (SignConvention sign : {SignConvention::kIupac, SignConvention::kReductionPositive})
        if (Trim(firstLine) == CurveSignLine(sign)) {
            t.anodicPositive = sign == SignConvention::kIupac;
            t.signSource = SignSource::kRecorded;
            t.signBasis = "the file's first line";
        }
    return Finish(std::move(t));
}

}  // namespace quelm
