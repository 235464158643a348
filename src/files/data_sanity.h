// The points of a measured curve that no potential programme and no current can be: checked
// before a curve is made from the chosen columns of a data file, so that one broken line
// never becomes the programme's span and step, nor an overflow in the store.
#pragma once

#include "files/data_file.h"

namespace quelm {

// The largest magnitude of a measured potential (V) or current (A) the import takes: far
// beyond any measurement, and small enough that differences, squares and the plot's units
// stay finite (the fit's limit on a measured value too).
inline constexpr double kLargestMeasuredValue = 1e100;

// Raises RunError naming the file's line (the row where the reader kept no lines) for
//  - an infinite potential or current, or one beyond kLargestMeasuredValue;
//  - a potential that lies beyond all the others of the cycle by more than ten times the
//    cycle's usual step (the median of the steps between successive points): an outlier
//    that would become the programme's start or vertex.
// Rows without a potential or a current (NaN) are no points and are skipped, as the import
// skips them.
void CheckMeasuredPoints(const DataTable& table, const DataColumn& potential,
                         const DataColumn& current, const DataSegment& segment);

}  // namespace quelm
