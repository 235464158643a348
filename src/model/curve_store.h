// The curve store: one shared potential axis, up to six curves, the simulator's working
// columns and the surface concentrations, with the counters that say what is valid.
//
// About 1 MB: allocate it on the heap (std::make_unique), never on the stack.
#pragma once

#include "model/constants.h"
#include "model/tables.h"

namespace quelm {

// Where a curve came from, so a conversion never overwrites a measured curve.
enum class CurveOrigin { kNone, kSimulated, kImported };

struct CurveStore {
    Table1<double, kMaxPoints> X{};
    Table2<double, kMaxPoints, kMaxCurves> Y{};
    Table2<double, kMaxPoints, kWorkColumns> W{};
    Table2<double, kMaxPoints, kSurfaceColumns> Csurf{};

    int NP = 0;
    int FirstPoint = 0;
    int LastPoint = 0;
    int CurrentCurve = 0;
    int CurveCount = 0;
    int StoredCurveCount = 0;
    int PointsPerSweep = 0;
    int ScanSign = 0;

    Table1<CurveOrigin, kMaxCurves> Origin{};
};

// Chooses the column of the next simulated or imported curve. The Overlap tick of the plot
// options is read at the moment of the call.
void SelectCurveSlot(CurveStore& store, bool fitMode, bool overlap);

}  // namespace quelm
