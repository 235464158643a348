#include "files/data_sanity.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// As many usual steps as a potential may lie beyond the others (the curve file's rule).
constexpr double kMaxBeyondSteps = 10.0;

std::string Where(const DataTable& table, std::size_t row) {
    if (row < table.rowLines.size()) return "line " + std::to_string(table.rowLines[row]);
    return "row " + std::to_string(row + 1) + " of the data";
}

}  // namespace

void CheckMeasuredPoints(const DataTable& table, const DataColumn& potential,
                         const DataColumn& current, const DataSegment& segment) {
    std::vector<std::size_t> rows;
    for (std::size_t r = segment.first; r < segment.first + segment.count && r < table.rows; ++r) {
        const double e = potential.values[r], i = current.values[r];
        if (std::isnan(e) || std::isnan(i)) continue;
        for (const auto& [value, column, unit] :
             {std::make_tuple(e, &potential, " V"), std::make_tuple(i, &current, " A")})
            if (!(std::fabs(value) <= kLargestMeasuredValue))
                throw RunError(Where(table, r) + ", column " + column->name + ": " +
                               NumberText(value) + unit +
                               " is no measured value (the import takes magnitudes up to 1e100)");
        rows.push_back(r);
    }
    if (rows.size() < 3) return;  // the import says that such a cycle makes no curve

    std::vector<double> steps;
    steps.reserve(rows.size() - 1);
    for (std::size_t k = 1; k < rows.size(); ++k)
        steps.push_back(std::fabs(potential.values[rows[k]] - potential.values[rows[k - 1]]));
    auto mid = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), mid, steps.end());
    const double usual = *mid;
    if (!(usual > 0)) return;  // a hold: the import says the potential does not change

    // The highest and the lowest point against the next ones: only those two can lie beyond
    // all the others.
    std::size_t high = 0, low = 0;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        if (potential.values[rows[k]] > potential.values[rows[high]]) high = k;
        if (potential.values[rows[k]] < potential.values[rows[low]]) low = k;
    }
    double nextHigh = -INFINITY, nextLow = INFINITY;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (k != high) nextHigh = std::max(nextHigh, potential.values[rows[k]]);
        if (k != low) nextLow = std::min(nextLow, potential.values[rows[k]]);
    }
    for (const auto& [k, beyond] : {std::make_pair(high, potential.values[rows[high]] - nextHigh),
                                    std::make_pair(low, nextLow - potential.values[rows[low]])})
        if (beyond > kMaxBeyondSteps * usual)
            throw RunError(Where(table, rows[k]) + ": the potential " +
                           ExactNumberText(potential.values[rows[k]]) + " V lies " +
                           NumberText(beyond) + " V beyond all the other potentials of " +
                           segment.name + ", more than ten times its usual step of " +
                           NumberText(usual) + " V: not a point of a potential programme");
}

}  // namespace quelm
