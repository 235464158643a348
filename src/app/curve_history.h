// Undo and redo of the commands that change curves (a simulation or an import over curves, a
// transform, a scaling, a fit, the curve list's delete and rename): each keeps the curves as
// they were before it, the last kDepth of them.
//
// A snapshot holds what a curve command may change: the shared axis, the columns of Y, the
// counters, each curve's origin and record, and the fit's residual; not the simulator's
// working columns W and Csurf, so a restored store derives no output quantity from them
// (WorkCurve is 0 after an undo or a redo). Of the axis and the columns it keeps the rows
// 0..NP (the rows beyond NP hold no point of any curve), and once the command is done only
// the columns the command changed: a simulation's entry is a few kilobytes, not a copy of
// the store.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/curve_store.h"

namespace quelm {

struct CurveSnapshot {
    std::vector<double> X;                              // X(0..NP)
    std::array<std::vector<double>, kMaxCurves + 1> Y;  // Y(0..NP, c); empty: not kept
    std::array<bool, kMaxCurves + 1> kept{};            // column c is in Y
    int NP = 0, FirstPoint = 0, LastPoint = 0, CurrentCurve = 0, CurveCount = 0,
        StoredCurveCount = 0, PointsPerSweep = 0, ScanSign = 0;
    Table1<CurveOrigin, kMaxCurves> Origin{};
    Table1<CurveInfo, kMaxCurves> Info{};
    std::vector<FitResidualCurve> FitResidual;
};

// Every column kept.
std::unique_ptr<CurveSnapshot> TakeSnapshot(const CurveStore& store);
// Puts back the kept columns and everything else the snapshot holds.
void RestoreSnapshot(const CurveSnapshot& snapshot, CurveStore& store);
// The store holds what the snapshot holds (its kept columns, over its rows).
bool SameCurves(const CurveSnapshot& snapshot, const CurveStore& store);

class CurveHistory {
  public:
    static constexpr std::size_t kDepth = 20;

    // Keeps `before` under the command's name when the store now differs from it; a new
    // change forgets what could be redone. False when nothing changed.
    bool Record(std::unique_ptr<CurveSnapshot> before, const CurveStore& now, std::string what);
    // Puts the curves back as they were before the last change (redo: after it); the name of
    // the change, or nothing when there is none.
    std::optional<std::string> Undo(CurveStore& store);
    std::optional<std::string> Redo(CurveStore& store);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    std::size_t Depth() const { return undo_.size(); }
    void Clear();

  private:
    struct Entry {
        std::unique_ptr<CurveSnapshot> curves;
        std::string what;
    };
    static std::optional<std::string> Swap(std::deque<Entry>& from, std::deque<Entry>& to,
                                           CurveStore& store);
    std::deque<Entry> undo_;
    std::deque<Entry> redo_;
};

}  // namespace quelm
