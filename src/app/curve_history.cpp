#include "app/curve_history.h"

#include <algorithm>
#include <utility>

namespace quelm {

namespace {

int UsedRows(int NP) {
    return std::clamp(NP, 0, kMaxPoints);
}

bool SameColumn(const std::vector<double>& kept, const double* column) {
    return std::equal(kept.begin(), kept.end(), column);
}

}  // namespace

std::unique_ptr<CurveSnapshot> TakeSnapshot(const CurveStore& store) {
    auto s = std::make_unique<CurveSnapshot>();
    const auto n = static_cast<std::ptrdiff_t>(UsedRows(store.NP)) + 1;
    s->X.assign(store.X.data(), store.X.data() + n);
    for (int c = 1; c <= kMaxCurves; ++c) {
        s->Y[c].assign(store.Y.Column(c), store.Y.Column(c) + n);
        s->kept[c] = true;
    }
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
    std::copy(s.X.begin(), s.X.end(), store.X.data());
    for (int c = 1; c <= kMaxCurves; ++c)
        if (s.kept[c]) std::copy(s.Y[c].begin(), s.Y[c].end(), store.Y.Column(c));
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

bool SameCurves(const CurveSnapshot& s, const CurveStore& store) {
    if (s.NP != store.NP || s.FirstPoint != store.FirstPoint || s.LastPoint != store.LastPoint ||
        s.CurrentCurve != store.CurrentCurve || s.CurveCount != store.CurveCount ||
        s.StoredCurveCount != store.StoredCurveCount || s.PointsPerSweep != store.PointsPerSweep ||
        s.ScanSign != store.ScanSign || !(s.Origin == store.Origin) || !(s.Info == store.Info) ||
        s.FitResidual != store.FitResidual || !SameColumn(s.X, store.X.data()))
        return false;
    for (int c = 1; c <= kMaxCurves; ++c)
        if (s.kept[c] && !SameColumn(s.Y[c], store.Y.Column(c))) return false;
    return true;
}

bool CurveHistory::Record(std::unique_ptr<CurveSnapshot> before, const CurveStore& now,
                          std::string what) {
    if (!before || SameCurves(*before, now)) return false;
    // A column the command left as it was need not be kept: the undo of every later change
    // puts its rows 0..NP back, and they hold these rows while the store has not shrunk.
    if (now.NP >= before->NP) {
        for (int c = 1; c <= kMaxCurves; ++c) {
            if (before->kept[c] && SameColumn(before->Y[c], now.Y.Column(c))) {
                before->kept[c] = false;
                before->Y[c] = {};
            }
        }
    }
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
