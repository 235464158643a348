#include "app/curve_history.h"

#include <utility>

namespace quelm {

std::unique_ptr<CurveSnapshot> TakeSnapshot(const CurveStore& store) {
    auto s = std::make_unique<CurveSnapshot>();
    s->X = store.X;
    s->Y = store.Y;
    s->NP = store.NP;
    s->FirstPoint = store.FirstPoint;
    s->LastPoint = store.LastPoint;
    s->CurrentCurve = store.CurrentCurve;
    s->CurveCount = store.CurveCount;
    s->StoredCurveCount = store.StoredCurveCount;
    s->PointsPerSweep = store.PointsPerSweep;
    s->ScanSign = store.ScanSign;
    s->Origin = store.Origin;
    s->Info = store.Info;
    s->FitResidual = store.FitResidual;
    return s;
}

void RestoreSnapshot(const CurveSnapshot& s, CurveStore& store) {
    store.X = s.X;
    store.Y = s.Y;
    store.NP = s.NP;
    store.FirstPoint = s.FirstPoint;
    store.LastPoint = s.LastPoint;
    store.CurrentCurve = s.CurrentCurve;
    store.CurveCount = s.CurveCount;
    store.StoredCurveCount = s.StoredCurveCount;
    store.PointsPerSweep = s.PointsPerSweep;
    store.ScanSign = s.ScanSign;
    store.Origin = s.Origin;
    store.Info = s.Info;
    store.FitResidual = s.FitResidual;
    // The working columns may belong to a later simulation now.
    store.WorkCurve = 0;
}

bool CurveHistory::Record(std::unique_ptr<CurveSnapshot> before, const CurveStore& now,
                          std::string what) {
    if (!before || *before == *TakeSnapshot(now)) return false;
    undo_.push_back({std::move(before), std::move(what)});
    if (undo_.size() > kDepth) undo_.pop_front();
    redo_.clear();
    return true;
}

std::optional<std::string> CurveHistory::Swap(std::deque<Entry>& from, std::deque<Entry>& to,
                                              CurveStore& store) {
    if (from.empty()) return std::nullopt;
    Entry entry = std::move(from.back());
    from.pop_back();
    std::unique_ptr<CurveSnapshot> current = TakeSnapshot(store);
    RestoreSnapshot(*entry.curves, store);
    std::string what = entry.what;
    to.push_back({std::move(current), std::move(entry.what)});
    if (to.size() > kDepth) to.pop_front();
    return what;
}

std::optional<std::string> CurveHistory::Undo(CurveStore& store) {
    return Swap(undo_, redo_, store);
}

std::optional<std::string> CurveHistory::Redo(CurveStore& store) {
    return Swap(redo_, undo_, store);
}

void CurveHistory::Clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace quelm
