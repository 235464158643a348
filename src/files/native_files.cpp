#include "files/native_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "model/run_error.h"

namespace quelm {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Hex(unsigned v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), digits[v % 16]);
        v /= 16;
    } while (v > 0);
    return "0x" + std::string(s.size() % 2 ? "0" : "") + s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string TrimText(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\0' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\0' || s[b - 1] == '\r'))
        --b;
    return std::string(s.substr(a, b - a));
}

// Text of a name field: printable ASCII only, so a damaged file cannot put control bytes into
// a message.
std::string Printable(std::string_view s) {
    std::string out;
    for (char c : TrimText(s)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

// Rows of a table by the value of its cycle column: a new segment where the value changes.
std::vector<DataSegment> SegmentsByValue(const std::vector<double>& v, std::size_t first,
                                         std::size_t count, const std::string& word) {
    std::vector<DataSegment> segments;
    for (std::size_t i = first; i < first + count; ++i) {
        if (segments.empty() || (std::isfinite(v[i]) && v[i] != v[segments.back().first])) {
            const bool whole = std::isfinite(v[i]) && std::fabs(v[i]) < 1e9;
            const std::string label = whole ? std::to_string(std::lround(v[i])) : "?";
            segments.push_back({word + " " + label, i, 0});
        }
        ++segments.back().count;
    }
    return segments;
}

int FirstOf(const std::vector<DataColumn>& columns, Quantity q) {
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (columns[k].quantity == q) return static_cast<int>(k);
    return -1;
}

// ---- EC-Lab .mpr -------------------------------------------------------------------------

constexpr std::string_view kMprMagic = "BIO-LOGIC MODULAR FILE\x1a";
constexpr std::size_t kMprFileHeader = 52;
constexpr std::string_view kModuleMark = "MODULE";

class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : b_(bytes) {}
    bool Has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
    std::uint8_t U8(std::size_t at) const { return static_cast<std::uint8_t>(b_[at]); }
    std::uint16_t U16(std::size_t at) const {
        return static_cast<std::uint16_t>(U8(at) | (U8(at + 1) << 8));
    }
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(U16(at)) |
               (static_cast<std::uint32_t>(U16(at + 2)) << 16);
    }
    // A single-precision value as the decimal number it stands for: the shortest text that
    // reads back as the same float (what EC-Lab's own text export shows), so 0.2 stays 0.2
    // and not 0.200000002980232.
    double F32(std::size_t at) const {
        const std::uint32_t u = U32(at);
        float f = 0;
        std::memcpy(&f, &u, sizeof f);
        if (!std::isfinite(f)) return kNaN;
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, f);
        double d = f;
        std::from_chars(text, written.ptr, d);
        return d;
    }
    double F64(std::size_t at) const {
        const std::uint64_t u = U32(at) | (static_cast<std::uint64_t>(U32(at + 4)) << 32);
        double d = 0;
        std::memcpy(&d, &u, sizeof d);
        return d;
    }
    std::string_view View(std::size_t at, std::size_t n) const { return b_.substr(at, n); }
    std::size_t Size() const { return b_.size(); }

  private:
    std::string_view b_;
};

struct MprModule {
    std::string shortName, longName, date;
    std::uint32_t version = 0;
    bool layout1150 = false;  // the module header of EC-Lab 11.50 and later
    std::size_t at = 0;       // the byte of its "MODULE"
    std::size_t dataAt = 0;   // the byte of its first data byte
    std::uint32_t length = 0;
    std::size_t present = 0;  // bytes of it the file holds (less than length when cut)
};

std::vector<MprModule> MprModules(const ByteReader& r, std::vector<std::string>& notes) {
    std::vector<MprModule> modules;
    std::size_t pos = kMprFileHeader;
    while (pos < r.Size()) {
        // Zero bytes after the last module are padding.
        std::size_t z = pos;
        while (z < r.Size() && r.U8(z) == 0) ++z;
        if (z == r.Size()) break;
        if (!r.Has(pos, kModuleMark.size()) || r.View(pos, kModuleMark.size()) != kModuleMark)
            throw RunError("byte " + std::to_string(pos) +
                           " of the .mpr file: no module starts "
                           "there (\"MODULE\" expected); the file is damaged");
        MprModule m;
        m.at = pos;
        const std::size_t h = pos + kModuleMark.size();
        if (!r.Has(h, 35 + 4 + 4 + 8))
            throw RunError("the .mpr file ends inside the header of the module at byte " +
                           std::to_string(pos) + " (the file is truncated)");
        m.shortName = Printable(r.View(h, 10));
        m.longName = Printable(r.View(h + 10, 25));
        if (r.U32(h + 35) == 0xFFFFFFFFu) {
            m.layout1150 = true;
            if (!r.Has(h, 35 + 16 + 8))
                throw RunError("the .mpr file ends inside the header of module \"" + m.longName +
                               "\" (the file is truncated)");
            m.length = r.U32(h + 39);
            m.version = r.U32(h + 43);
            m.date = Printable(r.View(h + 51, 8));
            m.dataAt = h + 59;
        } else {
            m.length = r.U32(h + 35);
            m.version = r.U32(h + 39);
            m.date = Printable(r.View(h + 43, 8));
            m.dataAt = h + 51;
        }
        m.present = std::min<std::size_t>(m.length, r.Size() - m.dataAt);
        if (m.present < m.length) {
            if (m.shortName != "VMP data")
                throw RunError("the .mpr file ends inside its module \"" + m.longName + "\" (" +
                               std::to_string(m.present) + " of its " + std::to_string(m.length) +
                               " bytes; the file is truncated)");
        }
        modules.push_back(m);
        pos = m.dataAt + m.present;
        if (m.present < m.length) break;
    }
    (void)notes;
    return modules;
}

enum class Cell { kFlag, kU16, kU32, kF32, kF64 };

struct MprColumn {
    std::uint16_t id;
    const char* name;
    Cell cell;
    Quantity quantity;
    const char* unit;       // as DataColumn::unit says it
    double scale;           // to V, A or s
    std::uint8_t mask = 0;  // flag columns: their bits of the shared flag byte
};

// The column identifiers of the data module, with the width of their values.
const MprColumn* MprColumnOf(std::uint16_t id) {
    static const MprColumn kColumns[] = {
        {1, "mode", Cell::kFlag, Quantity::kOther, "", 1.0, 0x03},
        {2, "ox/red", Cell::kFlag, Quantity::kOther, "", 1.0, 0x04},
        {3, "error", Cell::kFlag, Quantity::kOther, "", 1.0, 0x08},
        {21, "control changes", Cell::kFlag, Quantity::kOther, "", 1.0, 0x10},
        {31, "Ns changes", Cell::kFlag, Quantity::kOther, "", 1.0, 0x20},
        {65, "counter inc.", Cell::kFlag, Quantity::kOther, "", 1.0, 0x80},
        {4, "time/s", Cell::kF64, Quantity::kTime, "s", 1.0},
        {5, "control/V/mA", Cell::kF32, Quantity::kOther, "", 1.0},
        {6, "Ewe/V", Cell::kF32, Quantity::kPotential, "V", 1.0},
        {7, "dQ/mA.h", Cell::kF64, Quantity::kOther, "", 1.0},
        {8, "I/mA", Cell::kF32, Quantity::kCurrent, "mA", 1e-3},
        {9, "Ece/V", Cell::kF32, Quantity::kOther, "V", 1.0},
        {11, "<I>/mA", Cell::kF64, Quantity::kCurrent, "mA", 1e-3},
        {13, "(Q-Qo)/mA.h", Cell::kF64, Quantity::kOther, "", 1.0},
        {16, "Analog IN 1/V", Cell::kF32, Quantity::kOther, "", 1.0},
        {19, "control/V", Cell::kF32, Quantity::kOther, "", 1.0},
        {20, "control/mA", Cell::kF32, Quantity::kOther, "", 1.0},
        {23, "dq/mA.h", Cell::kF64, Quantity::kOther, "", 1.0},
        {24, "cycle number", Cell::kF64, Quantity::kCycle, "", 1.0},
        {32, "freq/Hz", Cell::kF32, Quantity::kOther, "", 1.0},
        {33, "|Ewe|/V", Cell::kF32, Quantity::kOther, "", 1.0},
        {34, "|I|/A", Cell::kF32, Quantity::kOther, "", 1.0},
        {35, "Phase(Z)/deg", Cell::kF32, Quantity::kOther, "", 1.0},
        {36, "|Z|/Ohm", Cell::kF32, Quantity::kOther, "", 1.0},
        {37, "Re(Z)/Ohm", Cell::kF32, Quantity::kOther, "", 1.0},
        {38, "-Im(Z)/Ohm", Cell::kF32, Quantity::kOther, "", 1.0},
        {39, "I Range", Cell::kU16, Quantity::kOther, "", 1.0},
        {70, "P/W", Cell::kF32, Quantity::kOther, "", 1.0},
        {76, "<I>/mA", Cell::kF32, Quantity::kCurrent, "mA", 1e-3},
        {77, "<Ewe>/V", Cell::kF32, Quantity::kPotential, "V", 1.0},
        {131, "Ns", Cell::kU16, Quantity::kOther, "", 1.0},
    };
    for (const MprColumn& c : kColumns)
        if (c.id == id) return &c;
    return nullptr;
}

std::size_t CellBytes(Cell c) {
    switch (c) {
        case Cell::kFlag:
            return 1;
        case Cell::kU16:
            return 2;
        case Cell::kU32:
            return 4;
        case Cell::kF32:
            return 4;
        case Cell::kF64:
            return 8;
    }
    return 0;
}

// The data module's versions: where their rows start.
std::size_t MprRowsAt(std::uint32_t version) {
    switch (version) {
        case 2:
            return 0x195;
        case 3:
            return 0x196;
        default:
            return 0;
    }
}

// The technique identifiers of the settings module this reader knows.
struct MprTechnique {
    std::uint8_t id;
    const char* name;
    std::optional<TechniqueId> technique;
};
const MprTechnique* MprTechniqueOf(std::uint8_t id) {
    static const MprTechnique kTechniques[] = {
        {0x18, "Cyclic Voltammetry (CV)", TechniqueId::kSweep},
        {0x32, "Cyclic Voltammetry Advanced (CVA)", TechniqueId::kSweep},
        {0x6C, "Linear Sweep Voltammetry (LSV)", TechniqueId::kSweep},
    };
    for (const MprTechnique& t : kTechniques)
        if (t.id == id) return &t;
    return nullptr;
}

}  // namespace

bool IsNativeDataFile(std::string_view bytes) {
    if (IsMprFile(bytes)) return true;
    // A JSON object, in UTF-16 with its byte-order mark or in UTF-8.
    std::size_t i = 0, unit = 1;
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                              (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        i = bytes[0] == '\xFF' ? 2 : 3;
        unit = 2;
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        i = 3;
    }
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n')) i += unit;
    return i < bytes.size() && bytes[i] == '{';
}

bool IsMprFile(std::string_view bytes) {
    return bytes.substr(0, kMprMagic.size()) == kMprMagic;
}

DataTable ReadMprFile(std::string_view bytes) {
    const ByteReader r(bytes);
    if (!r.Has(0, kMprFileHeader))
        throw RunError("the .mpr file ends inside its file header (the file is truncated)");
    DataTable t;
    t.format = "EC-Lab raw data (.mpr)";
    const std::vector<MprModule> modules = MprModules(r, t.notes);
    const MprModule* data = nullptr;
    const MprModule* settings = nullptr;
    for (const MprModule& m : modules) {
        t.preview.push_back("module \"" + m.longName + "\", version " + std::to_string(m.version) +
                            ", " + m.date + ", " + std::to_string(m.length) + " bytes" +
                            (m.layout1150 ? " (EC-Lab 11.50 layout)" : ""));
        if (m.shortName == "VMP data" && !data) data = &m;
        if (m.shortName == "VMP Set" && !settings) settings = &m;
    }
    if (!data) throw RunError("the .mpr file holds no data module (\"VMP data\")");

    // The data module.
    const std::size_t d = data->dataAt;
    const std::size_t rowsAt = MprRowsAt(data->version);
    if (rowsAt == 0)
        throw RunError("the .mpr file's data module is of version " +
                       std::to_string(data->version) +
                       ", which Quelm does not know (it reads versions 2 and 3)");
    if (data->present < 5)
        throw RunError(
            "the .mpr file ends inside its data module's header (the file is truncated)");
    const std::uint32_t points = r.U32(d);
    const std::size_t ncols = r.U8(d + 4);
    if (5 + 2 * ncols > rowsAt || data->present < rowsAt)
        throw RunError("the .mpr file's data module lists " + std::to_string(ncols) +
                       " columns, more than its header holds, or ends before its rows");
    struct Field {
        const MprColumn* column;
        std::size_t offset;
    };
    std::vector<Field> fields;
    std::size_t rowBytes = 0;
    std::optional<std::size_t> flagOffset;
    for (std::size_t k = 0; k < ncols; ++k) {
        const std::uint16_t id = r.U16(d + 5 + 2 * k);
        const MprColumn* c = MprColumnOf(id);
        if (!c)
            throw RunError("column " + std::to_string(k + 1) +
                           " of the .mpr file's data module "
                           "has the identifier " +
                           std::to_string(id) +
                           ", which Quelm does "
                           "not know (the width of its values is unknown, so no row can be read)");
        for (const Field& f : fields)
            if (f.column->id == id)
                throw RunError("the .mpr file's data module lists the column identifier " +
                               std::to_string(id) + " twice");
        if (c->cell == Cell::kFlag) {
            if (!flagOffset) {
                flagOffset = rowBytes;
                rowBytes += 1;
            }
            fields.push_back({c, *flagOffset});
        } else {
            fields.push_back({c, rowBytes});
            rowBytes += CellBytes(c->cell);
        }
    }
    if (fields.empty() || rowBytes == 0)
        throw RunError("the .mpr file's data module lists no columns");
    const std::size_t held = (data->present - rowsAt) / rowBytes;
    std::size_t rows = points;
    if (held < points) {
        rows = held;
        t.notes.push_back("Left out: rows " + std::to_string(held + 1) + " to " +
                          std::to_string(points) + " of the .mpr file's " + std::to_string(points) +
                          ", which the file ends before (it is cut).");
    }
    t.columns.resize(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
        DataColumn& c = t.columns[k];
        c.name = fields[k].column->name;
        c.unit = fields[k].column->unit;
        c.quantity = fields[k].column->quantity;
        c.values.reserve(rows);
    }
    for (std::size_t i = 0; i < rows; ++i) {
        const std::size_t row = d + rowsAt + i * rowBytes;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const MprColumn& c = *fields[k].column;
            const std::size_t at = row + fields[k].offset;
            double v = kNaN;
            switch (c.cell) {
                case Cell::kFlag: {
                    std::uint8_t bits = r.U8(at) & c.mask, mask = c.mask;
                    while (mask && !(mask & 1)) mask >>= 1, bits >>= 1;
                    v = bits;
                    break;
                }
                case Cell::kU16:
                    v = r.U16(at);
                    break;
                case Cell::kU32:
                    v = r.U32(at);
                    break;
                case Cell::kF32:
                    v = r.F32(at);
                    break;
                case Cell::kF64:
                    v = r.F64(at);
                    break;
            }
            t.columns[k].values.push_back(std::isfinite(v) ? v * c.scale : kNaN);
        }
    }
    t.rows = rows;
    if (rows == 0) throw RunError("the .mpr file's data module holds no rows");
    t.potentialColumn = FirstOf(t.columns, Quantity::kPotential);
    t.currentColumn = FirstOf(t.columns, Quantity::kCurrent);
    t.timeColumn = FirstOf(t.columns, Quantity::kTime);
    if (t.potentialColumn < 0 || t.currentColumn < 0)
        throw RunError(
            "the .mpr file's data module holds no potential (Ewe) and current (I) "
            "columns");
    const int cycle = FirstOf(t.columns, Quantity::kCycle);
    t.segments =
        cycle >= 0
            ? SegmentsByValue(t.columns[static_cast<std::size_t>(cycle)].values, 0, rows, "cycle")
            : SplitCycles(t.columns[static_cast<std::size_t>(t.potentialColumn)].values, 0, rows);

    // The settings module: the technique.
    if (settings && settings->present >= 1) {
        const std::uint8_t id = r.U8(settings->dataAt);
        if (const MprTechnique* tech = MprTechniqueOf(id)) {
            t.settings.technique = tech->name;
            t.settings.techniqueId = tech->technique;
            t.settings.read.push_back(std::string("technique: ") + tech->name);
        } else {
            t.notes.push_back("The settings name the technique " + Hex(id) +
                              ", which Quelm does not know; the curve is imported as a sweep.");
        }
    }
    t.anodicPositive = true;
    t.signSource = SignSource::kFormat;
    t.signBasis = "EC-Lab's convention";
    return t;
}

// ---- PalmSens .pssession -----------------------------------------------------------------

namespace {

// A JSON value, parsed by recursive descent with a bound on nesting (RFC 8259).
struct Json {
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
    double number = 0.0;
    std::string text;
    std::vector<Json> items;
    // An array of numbers, or of objects that hold a number in "V" and no other array or
    // object (a session's DataValues), keeps just those numbers: 8 bytes a point, not a tree.
    std::vector<double> numbers;
    // An object's members: their names, and their values in the same order.
    std::vector<std::string> names;
    std::vector<Json> members;

    const Json* Member(std::string_view name) const {
        for (std::size_t k = 0; k < names.size(); ++k)
            if (names[k] == name) return &members[k];
        return nullptr;
    }
    std::string Text(std::string_view name) const {
        const Json* m = Member(name);
        return m && m->kind == kString ? m->text : std::string();
    }
};

class JsonParser {
  public:
    explicit JsonParser(std::string_view s) : s_(s) {}

    Json Document() {
        Json v = Value(0);
        return v;
    }
    std::size_t Position() const { return i_; }

  private:
    static constexpr int kMaxDepth = 64;

    // The number an array item stands for: a number, or an object of scalars with "V".
    static std::optional<double> PointValue(const Json& item) {
        if (item.kind == Json::kNumber) return item.number;
        if (item.kind != Json::kObject) return std::nullopt;
        std::optional<double> v;
        for (std::size_t k = 0; k < item.names.size(); ++k) {
            const Json& member = item.members[k];
            if (member.kind == Json::kArray || member.kind == Json::kObject) return std::nullopt;
            if (item.names[k] == "V" && member.kind == Json::kNumber) v = member.number;
        }
        return v;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        // Line and column as an editor counts them.
        long line = 1, column = 1;
        for (std::size_t k = 0; k < i_ && k < s_.size(); ++k) {
            if (s_[k] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(s_[k]) & 0xC0) != 0x80) {
                ++column;
            }
        }
        throw RunError("the session's JSON, line " + std::to_string(line) + ", column " +
                       std::to_string(column) + ": " + what);
    }
    void Blank() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    bool Take(char c) {
        Blank();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (Take(c)) return;
        if (i_ >= s_.size())
            Fail(std::string("the text ends where '") + c + "' belongs (the file is cut)");
        Fail(std::string("'") + c + "' expected");
    }
    Json Value(int depth) {
        if (depth > kMaxDepth) Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        Blank();
        if (i_ >= s_.size()) Fail("the text ends where a value belongs (the file is cut)");
        Json v;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            v.kind = Json::kObject;
            if (Take('}')) return v;
            do {
                Blank();
                if (i_ >= s_.size() || s_[i_] != '"') Fail("a member's name expected");
                std::string name = String();
                Expect(':');
                v.names.push_back(std::move(name));
                v.members.push_back(Value(depth + 1));
            } while (Take(','));
            Expect('}');
        } else if (c == '[') {
            ++i_;
            v.kind = Json::kArray;
            if (Take(']')) return v;
            do {
                Json item = Value(depth + 1);
                const std::optional<double> number = PointValue(item);
                if (number && v.items.empty()) {
                    v.numbers.push_back(*number);
                    continue;
                }
                for (double x : v.numbers) {
                    Json n;
                    n.kind = Json::kNumber;
                    n.number = x;
                    v.items.push_back(std::move(n));
                }
                v.numbers.clear();
                v.items.push_back(std::move(item));
            } while (Take(','));
            Expect(']');
        } else if (c == '"') {
            v.kind = Json::kString;
            v.text = String();
        } else if (s_.compare(i_, 4, "true") == 0 || s_.compare(i_, 5, "false") == 0) {
            v.kind = Json::kBool;
            v.number = s_[i_] == 't' ? 1 : 0;
            i_ += s_[i_] == 't' ? 4 : 5;
        } else if (s_.compare(i_, 4, "null") == 0) {
            i_ += 4;
        } else {
            v.kind = Json::kNumber;
            const char* first = s_.data() + i_;
            const char* last = s_.data() + s_.size();
            auto [end, ec] = std::from_chars(first, last, v.number);
            if (ec != std::errc() || end == first || !std::isfinite(v.number))
                Fail("a value expected");
            i_ += static_cast<std::size_t>(end - first);
        }
        return v;
    }
    unsigned Hex4() {
        if (i_ + 4 > s_.size()) Fail("a \\u escape is cut");
        unsigned u = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            u <<= 4;
            if (h >= '0' && h <= '9')
                u |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                u |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                u |= static_cast<unsigned>(h - 'A' + 10);
            else
                Fail("a \\u escape holds a character that is no hexadecimal digit");
        }
        return u;
    }
    std::string String() {
        ++i_;  // the opening quote
        std::string out;
        while (true) {
            if (i_ >= s_.size()) Fail("a string is not closed (the file is cut)");
            const char c = s_[i_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) Fail("a string is not closed (the file is cut)");
            const char e = s_[i_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    unsigned u = Hex4();
                    if (u >= 0xD800 && u < 0xDC00 && i_ + 1 < s_.size() && s_[i_] == '\\' &&
                        s_[i_ + 1] == 'u') {
                        i_ += 2;
                        const unsigned low = Hex4();
                        if (low >= 0xDC00 && low < 0xE000)
                            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    }
                    if (u < 0x80) {
                        out += static_cast<char>(u);
                    } else if (u < 0x800) {
                        out += static_cast<char>(0xC0 | (u >> 6));
                        out += static_cast<char>(0x80 | (u & 0x3F));
                    } else if (u < 0x10000) {
                        out += static_cast<char>(0xE0 | (u >> 12));
                        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (u & 0x3F));
                    } else {
                        out += static_cast<char>(0xF0 | (u >> 18));
                        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
                        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (u & 0x3F));
                    }
                    break;
                }
                default:
                    out += e;
                    break;  // \" \\ \/
            }
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

struct PsUnit {
    Quantity quantity;
    const char* unit;
    double scale;
};

// The unit types a session writes, by the name after "PalmSens.Units.".
std::optional<PsUnit> PsUnitOf(const std::string& type) {
    static const std::map<std::string, PsUnit> kUnits = {
        {"Volt", {Quantity::kPotential, "V", 1.0}},
        {"MilliVolt", {Quantity::kPotential, "mV", 1e-3}},
        {"Ampere", {Quantity::kCurrent, "A", 1.0}},
        {"MilliAmpere", {Quantity::kCurrent, "mA", 1e-3}},
        {"MicroAmpere",
         {Quantity::kCurrent,
          "\xC2\xB5"
          "A",
          1e-6}},
        {"NanoAmpere", {Quantity::kCurrent, "nA", 1e-9}},
        {"PicoAmpere", {Quantity::kCurrent, "pA", 1e-12}},
        {"Time", {Quantity::kTime, "s", 1.0}},
        {"Second", {Quantity::kTime, "s", 1.0}},
    };
    const std::string prefix = "PalmSens.Units.";
    if (type.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    auto found = kUnits.find(type.substr(prefix.size()));
    if (found == kUnits.end()) return std::nullopt;
    return found->second;
}

// The method's "KEY=value" lines, keys in upper case.
std::map<std::string, std::string> MethodLines(const std::string& method) {
    std::map<std::string, std::string> out;
    std::size_t from = 0;
    while (from <= method.size()) {
        std::size_t end = method.find_first_of("\r\n", from);
        if (end == std::string::npos) end = method.size();
        const std::string line = method.substr(from, end - from);
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && !line.empty() && line[0] != '#') {
            std::string key = TrimText(line.substr(0, eq));
            for (char& c : key)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            out[key] = TrimText(line.substr(eq + 1));
        }
        from = end + 1;
    }
    return out;
}

std::optional<double> MethodNumber(const std::map<std::string, std::string>& m,
                                   std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        auto found = m.find(key);
        if (found == m.end()) continue;
        std::string v = found->second;
        std::replace(v.begin(), v.end(), ',', '.');
        double x = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
        if (ec == std::errc() && end == v.data() + v.size() && std::isfinite(x)) return x;
    }
    return std::nullopt;
}

// What the first measurement's method records.
void PsSettings(const std::string& method, DataTable& t) {
    const auto m = MethodLines(method);
    HeaderSettings& s = t.settings;
    auto id = m.find("METHOD_ID");
    if (id != m.end()) {
        static const std::map<std::string, std::pair<const char*, std::optional<TechniqueId>>>
            kMethods = {
                {"cv", {"Cyclic Voltammetry (cv)", TechniqueId::kSweep}},
                {"lsv", {"Linear Sweep Voltammetry (lsv)", TechniqueId::kSweep}},
                {"dpv", {"Differential Pulse Voltammetry (dpv)", TechniqueId::kDifferentialPulse}},
                {"npv", {"Normal Pulse Voltammetry (npv)", TechniqueId::kNormalPulse}},
                {"swv", {"Square Wave Voltammetry (swv)", TechniqueId::kSquareWave}},
            };
        auto known = kMethods.find(Lower(id->second));
        if (known != kMethods.end()) {
            s.technique = known->second.first;
            s.techniqueId = known->second.second;
            s.read.push_back(std::string("technique: ") + s.technique);
        } else {
            std::string name;
            for (char c : id->second) name += (c >= 0x20 && c < 0x7F) ? c : '?';
            t.notes.push_back("The method names the technique \"" + name.substr(0, 40) +
                              "\", which Quelm does not simulate; the curve is imported as a "
                              "sweep.");
        }
    }
    auto put = [&](double& field, std::optional<double> v, const std::string& words,
                   const char* unit, double scale = 1.0) {
        if (!v || !(*v > 0)) return;
        field = *v * scale;
        char text[64];
        std::snprintf(text, sizeof text, "%g", *v);
        s.read.push_back(words + " " + text + " " + unit);
    };
    put(s.stepPotential, MethodNumber(m, {"E_STEP"}), "E step", "V");
    if (auto v = MethodNumber(m, {"SCANRATE"}); v && *v > 0) {
        t.headerScanRate = *v;
        char text[64];
        std::snprintf(text, sizeof text, "%g", *v);
        s.read.push_back(std::string("scan rate ") + text + " V/s");
    }
    const bool pulse = s.techniqueId == TechniqueId::kDifferentialPulse ||
                       s.techniqueId == TechniqueId::kNormalPulse;
    if (pulse) {
        put(s.pulseHeight, MethodNumber(m, {"E_PULSE"}), "pulse height", "V");
        put(s.pulseWidth, MethodNumber(m, {"T_PULSE"}), "pulse width", "s");
    }
    if (s.techniqueId == TechniqueId::kSquareWave) {
        put(s.frequency, MethodNumber(m, {"FREQ", "FREQUENCY"}), "frequency", "Hz");
        put(s.amplitude, MethodNumber(m, {"E_AMP", "AMPLITUDE"}), "amplitude", "V");
        if (std::isfinite(s.frequency)) s.stepTime = 1.0 / s.frequency;
    } else if (std::isfinite(s.stepPotential) && t.headerScanRate > 0) {
        // A staircase of E_STEP at SCANRATE: one step every E_STEP / SCANRATE.
        s.stepTime = s.stepPotential / t.headerScanRate;
    }
    // The method's "#Corrosion analysis" AREA (cm2; 0 when the user set none) and its
    // "#Reference electrode" REF_ELECTRODE_NAME (empty when none), as PalmSens' method files
    // write them (PalmSens SDK, the .psmethod examples).
    put(s.area, MethodNumber(m, {"AREA"}), "electrode area", "cm2");
    if (auto ref = m.find("REF_ELECTRODE_NAME"); ref != m.end()) {
        // Text values are written percent-encoded ("Ag%2FAgCl", as the NOTES line shows).
        std::string name;
        const std::string& v = ref->second;
        for (std::size_t k = 0; k < v.size() && name.size() < 40; ++k) {
            char c = v[k];
            unsigned code = 0;
            if (c == '%' && k + 2 < v.size() &&
                std::from_chars(v.data() + k + 1, v.data() + k + 3, code, 16).ptr ==
                    v.data() + k + 3) {
                c = static_cast<char>(code);
                k += 2;
            }
            name += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
        name = TrimText(name);
        if (!name.empty()) {
            s.reference = name;
            s.read.push_back("reference electrode " + name);
        }
    }
}

}  // namespace

bool IsPsSessionText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t'))
        ++i;
    return i < text.size() && text[i] == '{' &&
           text.find("\"Measurements\"") != std::string_view::npos;
}

DataTable ReadPsSessionText(std::string_view text) {
    JsonParser parser(text);
    const Json root = parser.Document();
    DataTable t;
    t.format = "PalmSens session (.pssession)";
    // The software ends the file with a character after the object.
    std::size_t after = parser.Position();
    std::size_t stray = 0;
    for (; after < text.size(); ++after)
        if (!std::isspace(static_cast<unsigned char>(text[after])) && text[after] != '\0') ++stray;
    if (stray > 4)
        t.notes.push_back("Ignored: " + std::to_string(stray) +
                          " characters after the session's JSON object.");
    if (root.kind != Json::kObject) throw RunError("the session is not a JSON object");
    const Json* measurements = root.Member("Measurements");
    if (!measurements || measurements->kind != Json::kArray || measurements->items.empty())
        throw RunError("the session holds no measurement (\"Measurements\" is empty or missing)");
    t.columns.resize(3);
    t.columns[0].name = "potential";
    t.columns[0].quantity = Quantity::kPotential;
    t.columns[1].name = "current";
    t.columns[1].quantity = Quantity::kCurrent;
    t.columns[2].name = "time";
    t.columns[2].quantity = Quantity::kTime;
    t.columns[2].unit = "s";
    bool anyTime = false;
    std::size_t index = 0;
    for (const Json& m : measurements->items) {
        ++index;
        const std::string where = "measurement " + std::to_string(index);
        if (m.kind != Json::kObject) throw RunError("the session's " + where + " is no object");
        std::string title = m.Text("Title");
        if (title.empty()) title = where;
        if (index == 1) {
            PsSettings(m.Text("Method"), t);
            std::size_t from = 0;
            const std::string method = m.Text("Method");
            while (from < method.size() && t.preview.size() < 8) {
                std::size_t end = method.find_first_of("\r\n", from);
                if (end == std::string::npos) end = method.size();
                if (end > from)
                    t.preview.push_back(
                        method.substr(from, std::min<std::size_t>(end - from, 200)));
                from = end + 1;
            }
        }
        const Json* set = m.Member("DataSet");
        const Json* values = set ? set->Member("Values") : nullptr;
        if (!values || values->kind != Json::kArray)
            throw RunError("the session's " + where + " (" + title +
                           ") holds no \"DataSet\" "
                           "with \"Values\"");
        std::vector<double> arrays[3];
        bool found[3] = {false, false, false};
        for (const Json& a : values->items) {
            const std::string type = a.Text("Type");
            int q = -1;
            if (type.find("DataArrayPotentials") != std::string::npos) q = 0;
            if (type.find("DataArrayCurrents") != std::string::npos) q = 1;
            if (type.find("DataArrayTime") != std::string::npos) q = 2;
            if (q < 0 || found[q]) continue;  // other arrays (charge, scan markers) are not read
            const Json* unit = a.Member("Unit");
            const std::string unitType = unit ? unit->Text("Type") : "";
            const auto u = PsUnitOf(unitType);
            const char* what[3] = {"potentials", "currents", "times"};
            const Quantity expected[3] = {Quantity::kPotential, Quantity::kCurrent,
                                          Quantity::kTime};
            if (!u || u->quantity != expected[q])
                throw RunError("the " + std::string(what[q]) + " of the session's " + where +
                               " are in the unit \"" + unitType.substr(0, 60) +
                               "\", which Quelm does not know");
            if (t.columns[static_cast<std::size_t>(q)].unit.empty() || q == 2)
                t.columns[static_cast<std::size_t>(q)].unit = u->unit;
            const Json* dv = a.Member("DataValues");
            if (!dv || dv->kind != Json::kArray)
                throw RunError("the " + std::string(what[q]) + " of the session's " + where +
                               " hold no \"DataValues\"");
            std::vector<double>& out = arrays[q];
            out.reserve(dv->numbers.size() + dv->items.size());
            for (double x : dv->numbers) out.push_back(x * u->scale);
            for (const Json& p : dv->items) {
                const Json* v = p.kind == Json::kObject ? p.Member("V") : nullptr;
                out.push_back(v && v->kind == Json::kNumber ? v->number * u->scale : kNaN);
            }
            found[q] = true;
        }
        if (!found[0] || !found[1])
            throw RunError("the session's " + where + " (" + title +
                           ") holds no potential and "
                           "current arrays");
        if (arrays[0].size() != arrays[1].size() ||
            (found[2] && arrays[2].size() != arrays[0].size()))
            throw RunError("the arrays of the session's " + where + " (" + title +
                           ") are of different lengths (" + std::to_string(arrays[0].size()) +
                           " potentials, " + std::to_string(arrays[1].size()) + " currents)");
        const std::size_t first = t.columns[0].values.size();
        const std::size_t n = arrays[0].size();
        for (int q = 0; q < 3; ++q) {
            auto& col = t.columns[static_cast<std::size_t>(q)].values;
            if (found[q])
                col.insert(col.end(), arrays[q].begin(), arrays[q].end());
            else
                col.insert(col.end(), n, kNaN);
        }
        anyTime = anyTime || found[2];
        if (n == 0) continue;
        std::vector<DataSegment> cycles = SplitCycles(t.columns[0].values, first, n);
        for (DataSegment& c : cycles) {
            c.name = cycles.size() == 1 || measurements->items.size() > 1
                         ? (cycles.size() == 1 ? title : title + ", " + c.name)
                         : c.name;
            t.segments.push_back(c);
        }
    }
    if (!anyTime) t.columns.pop_back();
    t.rows = t.columns[0].values.size();
    if (t.rows == 0) throw RunError("the session's measurements hold no points");
    for (DataColumn& c : t.columns) c.name = c.name + " (" + c.unit + ")";
    t.potentialColumn = 0;
    t.currentColumn = 1;
    t.timeColumn = anyTime ? 2 : -1;
    t.anodicPositive = true;
    t.signSource = SignSource::kFormat;
    t.signBasis = "PSTrace's convention";
    return t;
}

}  // namespace quelm
