#include "model/curve_store.h"

#include <algorithm>
#include <cmath>

namespace quelm {

namespace {

// Rows 0..rows of every column of `table` into `to`, column after column.
template <int Rows, int Cols>
void SaveColumns(const Table2<double, Rows, Cols>& table, int rows, std::vector<double>& to) {
    const auto n = static_cast<std::size_t>(rows) + 1;
    to.resize(n * (Cols + 1));
    for (int j = 0; j <= Cols; ++j)
        std::copy_n(table.Column(j), n, to.begin() + static_cast<std::ptrdiff_t>(n * j));
}

template <int Rows, int Cols>
void RestoreColumns(const std::vector<double>& from, int rows, Table2<double, Rows, Cols>& table) {
    const auto n = static_cast<std::size_t>(rows) + 1;
    for (int j = 0; j <= Cols; ++j)
        std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(n * j), n, table.Column(j));
}

// The rows a store's tables hold points in: 0..NP, within the tables.
int UsedRows(const CurveStore& store) {
    return std::clamp(store.NP, 0, kMaxPoints);
}

}  // namespace

void SaveRows(const CurveStore& store, StoreRows& rows) {
    rows.NP = store.NP;
    rows.FirstPoint = store.FirstPoint;
    rows.LastPoint = store.LastPoint;
    rows.CurrentCurve = store.CurrentCurve;
    rows.CurveCount = store.CurveCount;
    rows.StoredCurveCount = store.StoredCurveCount;
    rows.PointsPerSweep = store.PointsPerSweep;
    rows.ScanSign = store.ScanSign;
    rows.WorkCurve = store.WorkCurve;
    rows.Origin = store.Origin;
    rows.Info = store.Info;
    rows.FitResidual = store.FitResidual;
    const int used = UsedRows(store);
    rows.X.assign(store.X.data(), store.X.data() + used + 1);
    SaveColumns(store.Y, used, rows.Y);
    SaveColumns(store.W, used, rows.W);
    SaveColumns(store.Csurf, used, rows.Csurf);
}

void RestoreRows(const StoreRows& rows, CurveStore& store) {
    store.NP = rows.NP;
    store.FirstPoint = rows.FirstPoint;
    store.LastPoint = rows.LastPoint;
    store.CurrentCurve = rows.CurrentCurve;
    store.CurveCount = rows.CurveCount;
    store.StoredCurveCount = rows.StoredCurveCount;
    store.PointsPerSweep = rows.PointsPerSweep;
    store.ScanSign = rows.ScanSign;
    store.WorkCurve = rows.WorkCurve;
    store.Origin = rows.Origin;
    store.Info = rows.Info;
    store.FitResidual = rows.FitResidual;
    const int used = UsedRows(store);
    std::copy(rows.X.begin(), rows.X.end(), store.X.data());
    RestoreColumns(rows.Y, used, store.Y);
    RestoreColumns(rows.W, used, store.W);
    RestoreColumns(rows.Csurf, used, store.Csurf);
}

void SelectCurveSlot(CurveStore& store, bool fitMode, bool overlap) {
    if (!fitMode) store.FitResidual.clear();
    if (fitMode) {
        store.CurveCount = store.CurrentCurve = store.StoredCurveCount = 2;
    } else if (overlap && store.CurveCount < 5) {
        store.CurveCount = store.CurveCount + 1;
        store.CurrentCurve = store.StoredCurveCount = store.CurveCount;
    } else {
        store.CurveCount = store.CurrentCurve = store.StoredCurveCount = 1;
    }
}

std::string SlotDropQuestion(const CurveStore& store, bool fitMode, bool overlap,
                             const std::string& command) {
    if (fitMode) return {};
    const std::string count = std::to_string(store.CurveCount);
    if (!overlap) {
        // The columns of one simulation (the surface concentrations) go together without a
        // question; curves of their own (another run, a file, a fit) are asked for.
        bool others = false;
        for (int c = 2; c <= store.CurveCount; ++c)
            others = others || store.Origin(c) != store.Origin(1) ||
                     !(store.Info(c).Experiment == store.Info(1).Experiment) ||
                     store.Info(c).Name != store.Info(1).Name;
        if (!others) return {};
        return "The plot holds " + count +
               " curves and Overlap is clear: the new curve would replace them all (Display > "
               "Option > Overlap keeps them; Edit > Undo brings them back). " +
               command + " anyway?";
    }
    if (store.CurveCount < 5) return {};
    return "The plot holds " + count +
           " curves and Overlap keeps five: the new curve would replace curve 1, and curves 2 "
           "to " +
           count + " would be removed (Display > Curve List removes single curves). " + command +
           " anyway?";
}

bool RemoveCurve(CurveStore& store, int curve) {
    if (curve < 1 || curve > store.CurveCount || store.CurveCount <= 1) return false;
    const int last = store.CurveCount;
    for (int c = curve; c < last; ++c) {
        for (int i = 0; i <= kMaxPoints; ++i) store.Y(i, c) = store.Y(i, c + 1);
        store.Origin(c) = store.Origin(c + 1);
        store.Info(c) = store.Info(c + 1);
    }
    for (int i = 0; i <= kMaxPoints; ++i) store.Y(i, last) = 0.0;
    store.Origin(last) = CurveOrigin::kNone;
    store.Info(last) = {};
    // A column number that named a later curve names it one lower now.
    auto follow = [curve](int& column) {
        if (column > curve) --column;
    };
    store.CurveCount = last - 1;
    if (store.CurrentCurve > curve || (store.CurrentCurve == curve && curve == last))
        --store.CurrentCurve;
    // The column of the last new curve: the output quantity shows curves up to it.
    if (store.StoredCurveCount >= curve) --store.StoredCurveCount;
    store.StoredCurveCount = std::clamp(store.StoredCurveCount, 1, store.CurveCount);
    if (store.WorkCurve == curve)
        store.WorkCurve = 0;
    else
        follow(store.WorkCurve);
    std::erase_if(store.FitResidual, [curve](const FitResidualCurve& fit) {
        return fit.measured == curve || fit.fitted == curve;
    });
    for (FitResidualCurve& fit : store.FitResidual) {
        follow(fit.measured);
        follow(fit.fitted);
    }
    return true;
}

int CurvePoints(const CurveStore& store, int curve) {
    const std::vector<double>& own = store.Info(curve).OwnX;
    return own.empty() ? store.NP : static_cast<int>(own.size());
}

int CurveFirst(const CurveStore& store, int curve) {
    return store.Info(curve).OwnX.empty() ? store.FirstPoint : 1;
}

int CurveLast(const CurveStore& store, int curve) {
    const std::vector<double>& own = store.Info(curve).OwnX;
    return own.empty() ? store.LastPoint : static_cast<int>(own.size());
}

std::vector<double> SharedPotentials(const CurveStore& store) {
    std::vector<double> x;
    x.reserve(static_cast<std::size_t>(std::max(store.NP, 0)));
    for (int k = 1; k <= store.NP; ++k) x.push_back(store.X(k));
    return x;
}

namespace {
bool SameAxis(const CurveStore& store, const std::vector<double>& x, double tolerance) {
    if (static_cast<int>(x.size()) != store.NP) return false;
    for (int k = 1; k <= store.NP; ++k)
        if (!(std::fabs(store.X(k) - x[static_cast<std::size_t>(k - 1)]) <= tolerance))
            return false;
    return true;
}
}  // namespace

void KeepOwnPotentials(CurveStore& store, int column, const std::vector<double>& before,
                       double tolerance) {
    const bool unchanged = SameAxis(store, before, tolerance);
    for (int c = 1; c <= store.CurveCount; ++c) {
        if (c == column || store.Origin(c) == CurveOrigin::kNone) continue;
        std::vector<double>& own = store.Info(c).OwnX;
        if (own.empty()) {
            if (!unchanged) own = before;
        } else if (SameAxis(store, own, 0.0)) {
            own.clear();
        }
    }
}

CurveExperiment SimulatedExperiment(const ParameterSet& params, const CurveStore& store) {
    CurveExperiment e;
    e.Technique = params.Technique;
    e.Estart = store.NP > 0 ? store.X(1) : params.Estart;
    const int turn = std::min(store.PointsPerSweep, store.NP);
    e.Eend = turn > 0 ? store.X(turn) : params.Eend;
    e.Estep = std::fabs(params.Estep);
    e.ScanMode = params.ScanMode;
    e.ScanRate = params.ScanRate;
    e.NP = store.NP;
    e.PointsPerSweep = store.PointsPerSweep;
    if (params.Technique == TechniqueId::kSweep) {
        e.Segments = params.Segments;
        e.RestTime = params.RestTime;
        e.Waveform = params.Waveform;
        e.Sampling = params.Sampling;
        e.SampleFraction = params.SampleFraction;
        e.SampleCount = params.SampleCount;
    }
    return e;
}

CurveExperiment ExperimentFromPotentials(const std::vector<double>& x) {
    CurveExperiment e;
    const int n = static_cast<int>(x.size());
    e.NP = n;
    if (n == 0) return e;
    e.Estart = x[0];
    std::vector<double> steps;
    for (std::size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
    if (!steps.empty()) {
        auto mid = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
        std::nth_element(steps.begin(), mid, steps.end());
        e.Estep = *mid;
    }
    // The first direction: where the potential first moves by more than two steps (so noise
    // on a resting start does not decide it).
    double sign = 1.0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i] - x[0]) > 2.0 * e.Estep) {
            sign = x[i] > x[0] ? 1.0 : -1.0;
            break;
        }
    // The vertex: the farthest point of the first pass, which ends once the potential is
    // clearly on its way back (more than half the excursion), so a later cycle's vertex or
    // noise on it is not taken.
    std::size_t turn = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double excursion = sign * (x[turn] - x[0]);
        if (sign * (x[i] - x[turn]) > 0)
            turn = i;
        else if (excursion > 0 && sign * (x[turn] - x[i]) > 0.5 * excursion)
            break;
    }
    e.Eend = x[turn];
    e.PointsPerSweep = static_cast<int>(turn) + 1;
    if (turn + 2 >= x.size()) {
        e.ScanMode = 0.5;
    } else {
        // A second cycle: after coming back near the start the potential heads out again.
        const double excursion = std::fabs(x[turn] - x[0]);
        bool second = false;
        bool back = false;
        for (std::size_t i = turn; i < x.size(); ++i) {
            if (sign * (x[i] - x[0]) <= 0.1 * excursion) back = true;
            if (back && sign * (x[i] - x[0]) > 0.5 * excursion) second = true;
        }
        e.ScanMode = second ? 2.0 : 1.0;
    }
    return e;
}

}  // namespace quelm
