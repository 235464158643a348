// Half-wave potential and wave height of every stored curve.
#pragma once

#include <span>

#include "display/text_output.h"
#include "model/curve_store.h"

namespace quelm {

// The largest and the smallest element; the running value is replaced only by a strictly
// larger (smaller) one, scanning from the first element. An empty span gives 0.
double ArrayMax(std::span<const double> a);
double ArrayMin(std::span<const double> a);

// For curves 1..CurveCount over points 1..NP: the potential of the first point whose
// magnitude lies within 5 % of half the wave height above the smallest magnitude, and the
// wave height. A curve with no point in that window is reported as such.
void FindHalfWave(const CurveStore& store, ResultText& results, const std::string& yUnit = "A");

}  // namespace quelm
