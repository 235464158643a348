#include "files/csv.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "files/bounded_read.h"
#include "files/safe_file.h"
#include "files/sha256.h"
#include "model/constants.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// Longer than any number text; a field beyond it is not a number.
constexpr std::size_t kMaxFieldLength = 1000;
constexpr std::size_t kMaxFields = 2 * static_cast<std::size_t>(kMaxPoints);

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && IsBlank(text[start])) ++start;
    while (end > start && IsBlank(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// Reads the free-field numbers of a curve file: fields separated by commas or line ends,
// blanks around a field ignored, blank lines skipped. Returns the failure's description, or
// nothing when every field was a number and the count stayed within the store.
std::optional<std::string> ReadFields(std::istream& in, std::vector<double>& values,
                                      std::vector<long>& valueLines, long firstLine) {
    std::string field;
    bool lineHasComma = false;
    bool fieldTooLong = false;
    long line = firstLine;
    std::optional<std::string> failure;

    auto finishField = [&]() -> bool {
        std::string text = Trim(field);
        field.clear();
        if (values.size() == kMaxFields) {
            failure = FailureText(failure::kSubscript);
            return false;
        }
        try {
            if (fieldTooLong) throw RunError(failure::kTypeMismatch);
            values.push_back(ReadNumberStrict(text));
            valueLines.push_back(line);
        } catch (const RunError& e) {
            failure = e.Description() + " in line " + std::to_string(line);
            return false;
        }
        fieldTooLong = false;
        return true;
    };
    // Every line holds one point: two numbers. A line of one number is refused when another
    // line follows it (at the end of the file it is the unfinished last point).
    std::size_t lineStart = 0;
    long shortLine = 0;
    auto finishLine = [&]() -> bool {
        bool blankLine = !lineHasComma && Trim(field).empty() && !fieldTooLong;
        lineHasComma = false;
        if (blankLine) {
            field.clear();
            return true;
        }
        if (!finishField()) return false;
        const std::size_t count = values.size() - lineStart;
        lineStart = values.size();
        auto wrongCount = [&](long at, std::size_t n) {
            failure = "line " + std::to_string(at) + " holds " + std::to_string(n) +
                      (n == 1 ? " number" : " numbers") +
                      "; every line of a curve file holds two: the potential and the value";
            return false;
        };
        if (shortLine != 0) return wrongCount(shortLine, 1);
        if (count > 2) return wrongCount(line, count);
        if (count == 1) shortLine = line;
        return true;
    };

    std::istreambuf_iterator<char> it(in);
    std::istreambuf_iterator<char> end;
    // A byte-order mark, as spreadsheet programs write it, is not part of the first field.
    static const char kBom[] = "\xEF\xBB\xBF";
    for (int k = 0; k < 3 && it != end && *it == kBom[k]; ++k, ++it) field += *it;
    if (field.size() == 3) field.clear();

    bool lastWasCr = false;
    for (; it != end; ++it) {
        char c = *it;
        if (c == '\n' && lastWasCr) {  // the LF of a CR LF pair
            lastWasCr = false;
            continue;
        }
        lastWasCr = c == '\r';
        if (c == '\r' || c == '\n') {
            if (!finishLine()) return failure;
            ++line;
        } else if (c == ',') {
            lineHasComma = true;
            if (!finishField()) return failure;
        } else if (field.size() < kMaxFieldLength) {
            field += c;
        } else {
            fieldTooLong = true;
        }
    }
    if (in.bad()) return std::string("the file cannot be read");
    if (!finishLine()) return failure;
    return std::nullopt;
}

// A potential step this many times the file's usual (median) step is not a step of a
// potential programme: an outlier point, which would make the programme's span and step.
constexpr double kMaxStepRatio = 10.0;

// Why the points (potential, value, potential, ...) cannot be a curve of a potential
// programme, with the line to look at. The export holds its files to the same rule, so it
// never writes a file the import refuses.
std::optional<std::string> ImplausiblePoint(const std::vector<double>& values,
                                            const std::vector<long>& lines) {
    std::vector<double> steps;
    for (std::size_t k = 2; k + 1 < values.size(); k += 2)
        steps.push_back(std::fabs(values[k] - values[k - 2]));
    if (steps.empty()) return std::nullopt;
    std::vector<double> sorted = steps;
    auto mid = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), mid, sorted.end());
    const double usual = *mid;
    if (usual == 0.0) return std::nullopt;  // the equal first potentials are said below
    for (std::size_t k = 0; k < steps.size(); ++k)
        if (steps[k] > kMaxStepRatio * usual)
            return "line " + std::to_string(lines[2 * k + 2]) + ": the potential " +
                   ExactNumberText(values[2 * k + 2]) + " lies " + NumberText(steps[k]) +
                   " V from the one before, more than ten times the file's usual step of " +
                   NumberText(usual) + " V: not a point of a potential programme";
    return std::nullopt;
}

}  // namespace

std::string CurveSignLine(SignConvention sign) {
    return std::string(kCurveSignKey) + SignConventionText(sign);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CsvLine(double x, double y) {
    return FormatPrintLine(
               {PrintItem::Number(x), PrintItem::Text(",", ','), PrintItem::Number(y)},
               NumberDigits::kExact) +
           "\r\n";
}

bool ImportCurve(CurveStore& store, const ImportContext& context) {
    auto fail = [&](const std::string& description) {
        context.messageBox.Show("ReadData Error: " + description);
        return false;
    };

    std::string path = context.fileDialog.OpenFileName(kCsvFilter);
    if (path.empty()) return fail("no file chosen");
    std::istringstream in;
    std::string digest;
    bool stating = false;  // a file exported in another sign convention states it first
    try {
        std::string bytes = ReadFileBounded(path, CurveFileLimits());
        digest = Sha256Hex(bytes);
        stating = bytes.rfind(kCurveSignKey, 0) == 0;
        in.str(std::move(bytes));
    } catch (const RunError& e) {
        return fail(e.Description());
    }
    double sign = 1.0;
    long firstLine = 1;
    if (stating) {
        std::string stated, columns;
        std::getline(in, stated);
        std::getline(in, columns);
        auto chomp = [](std::string& l) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
        };
        chomp(stated);
        chomp(columns);
        if (stated == CurveSignLine(SignConvention::kIupac))
            sign = -1.0;
        else if (stated != CurveSignLine(SignConvention::kReductionPositive))
            return fail("line 1: \"" + stated.substr(0, 80) +
                        "\" is no sign convention Quelm knows");
        if (columns != kCurveColumnsLine)
            return fail("line 2 holds \"" + columns.substr(0, 80) + "\" where the column line \"" +
                        kCurveColumnsLine + "\" belongs");
        firstLine = 3;
    }

    // Everything is read and checked before the store changes, so a bad file leaves the
    // potential axis and the curves on display as they were.
    std::vector<double> values;
    std::vector<long> valueLines;
    if (auto failure = ReadFields(in, values, valueLines, firstLine)) return fail(*failure);
    if (sign < 0.0)
        for (std::size_t k = 1; k < values.size(); k += 2) values[k] = 0.0 - values[k];
    if (values.size() % 2 != 0)
        return fail("Input past end of file: the last point has no second number");
    if (auto failure = ImplausiblePoint(values, valueLines)) return fail(*failure);
    const int count = static_cast<int>(values.size() / 2);
    if (count < 2) return fail("the file holds fewer than two data points");
    double step = 0.0;
    try {
        step = std::fabs(Checked(values[2] - values[0]));
    } catch (const RunError& e) {
        return fail(e.Description());
    }
    // The step is the Instrument dialog's E step, which every simulation and fit divides by.
    if (step == 0.0)
        return fail("the first two potentials are equal, so the potential step would be 0");

    const std::string drop =
        SlotDropQuestion(store, context.fitMode, context.overlap, "Import");
    if (!drop.empty() && !context.messageBox.Ask(drop)) return false;  // No: nothing is read
    // The curves kept beside the new one (Overlap) keep their own potentials.
    const std::vector<double> before = SharedPotentials(store);
    SelectCurveSlot(store, context.fitMode, context.overlap);
    const int column = store.StoredCurveCount;
    for (int k = 1; k <= count; ++k) {
        store.X(k) = values[static_cast<std::size_t>(2 * k - 2)];
        store.Y(k, column) = values[static_cast<std::size_t>(2 * k - 1)];
    }
    store.NP = count;
    store.FirstPoint = 1;
    store.LastPoint = count;
    KeepOwnPotentials(store, column, before, 0.0);
    store.Origin(column) = CurveOrigin::kImported;
    std::vector<double> potentials;
    for (int k = 1; k <= count; ++k) potentials.push_back(store.X(k));
    store.Info(column) = {
        FileNameOf(path), ExperimentFromPotentials(potentials), {}, {}, false, digest};

    context.result.PrintResults(
        {PrintItem::Text("Number of data point = ", ','), PrintItem::Number(count)});
    context.result.PrintResults(
        {PrintItem::Text("E step = ", ','), PrintItem::Quantity(step, "V")});
    if (context.writeBackInstrument)
        context.writeBackInstrument(ExactNumberText(store.X(1)), NumberText(step));
    return true;
}

void ExportCurve(const CurveStore& store, FileDialog& fileDialog, MessageBox& messages,
                 SignConvention sign) {
    std::string path = fileDialog.SaveFileName(kCsvFilter);
    if (path.empty()) return;
    std::string content;
    const bool iupac = sign == SignConvention::kIupac;
    if (iupac) content = CurveSignLine(sign) + "\r\n" + kCurveColumnsLine + "\r\n";
    try {
        const int c = store.CurrentCurve;
        std::vector<double> values;
        std::vector<long> lines;
        for (int i = CurveFirst(store, c); i <= CurveLast(store, c); ++i) {
            const double x = CurveX(store, c, i), y = iupac ? 0.0 - store.Y(i, c) : store.Y(i, c);
            // "Inf" or "NaN" in the file would make a file the import refuses.
            if (!std::isfinite(x) || !std::isfinite(y))
                throw RunError("point " + std::to_string(i) + " is not a finite number (" +
                               ExactNumberText(std::isfinite(x) ? y : x) +
                               "), so the file could not be read back");
            content += CsvLine(x, y);
            values.insert(values.end(), {x, y});
            lines.insert(lines.end(), 2, static_cast<long>(lines.size() / 2 + 1));
        }
        if (auto failure = ImplausiblePoint(values, lines)) throw RunError(*failure);
    } catch (const RunError& error) {
        // an index beyond the store: nothing is written
        messages.Show(WriteErrorMessage("Export", path, error.Description()));
        return;
    }
    std::string reason;
    if (!ReplaceFileContent(path, content, &reason))
        messages.Show(WriteErrorMessage("Export", path, reason));
}

}  // namespace quelm
