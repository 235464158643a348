// The curve store: one shared potential axis, up to six curves, the simulator's working
// columns and the surface concentrations, with the counters that say what is valid.
//
// About 1 MB: allocate it on the heap (std::make_unique), never on the stack.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/parameters.h"
#include "model/tables.h"

namespace quelm {

// Where a curve came from, so a conversion never overwrites a measured curve.
enum class CurveOrigin { kNone, kSimulated, kImported };

// The potential programme a curve was recorded or simulated with. Zero means "not known"
// (a plain two-column file says nothing about its technique or scan rate).
struct CurveExperiment {
    std::optional<TechniqueId> Technique;  // empty when not known
    double Estart = 0.0;                   // V, the first point's potential
    double Eend = 0.0;       // V, the vertex (the turning point of a cycle, else the last point)
    double Estep = 0.0;      // V, always positive
    double ScanMode = 0.0;   // 0.5 single sweep, 1 one cycle, 2 two cycles
    double ScanRate = 0.0;   // V/s
    int NP = 0;              // points of the curve
    int PointsPerSweep = 0;  // points up to and including the turning point
    // A sweep's programme of segments (empty: E start, E end and the scan mode) and the rest
    // before its first point, as ParameterSet holds them.
    std::vector<ProgrammeSegment> Segments{};
    double RestTime = 0.0;
    // The waveform the curve was recorded or simulated with; empty when not known (an earlier
    // import), and the Instrument dialog's is then used.
    std::optional<SweepWaveform> Waveform{};
    StepSampling Sampling = StepSampling::kEndOfStep;
    double SampleFraction = 0.5;
    int SampleCount = 10;
    bool operator==(const CurveExperiment&) const = default;
};

// What is known about one column of Y besides its values. The kind (simulated, imported)
// stays in CurveStore::Origin.
struct CurveInfo {
    std::string Name;  // the file name of an imported curve, "simulated" for a simulation
    CurveExperiment Experiment;
    // The curve's own potentials when they differ from the shared X (a curve imported under
    // Overlap onto another programme); empty when X(1..NP) is its axis.
    std::vector<double> OwnX;
    // The user's name for the curve (the curve list's Rename), shown instead of its origin in
    // the legend; empty when it has none. A new curve in the column starts without one.
    std::string Label;
    bool Hidden = false;  // left off the plot (the curve list's tick), still in the store
    // The SHA-256 of the file an imported curve was read from (64 hexadecimal digits); empty
    // for any other curve.
    std::string Sha256;
    bool operator==(const CurveInfo&) const = default;
};
// One measured curve's residual after a fit.
struct FitResidualCurve {
    int measured = 0;            // the measured curve's column of Y
    int fitted = 0;              // its fitted curve's column; 0 when the store keeps none
    std::vector<double> values;  // measured minus fitted, the curve's point 1 first
    bool operator==(const FitResidualCurve&) const = default;
};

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
    // The column the simulator last wrote from its working columns W and Csurf; 0 when no
    // column holds them any more. The output quantity is derived only for that column, so a
    // curve made current later, transformed or imported is never overwritten by another's.
    int WorkCurve = 0;

    Table1<CurveOrigin, kMaxCurves> Origin{};
    Table1<CurveInfo, kMaxCurves> Info{};

    // Measured minus fitted of the last fit, one entry per measured curve (Auto Fit and
    // Manual Fit: curve 1 against curve 2; a global fit: every measured curve against its
    // fitted curve), for the plot to draw beside the fit. Emptied when a simulation or an
    // import brings a new curve, or a command changes a curve.
    std::vector<FitResidualCurve> FitResidual;
    // A member added here belongs in StoreRows too.
};

// What a command that may have to put the store back keeps of it: every member but the four
// tables, and of the tables the rows 0..NP of every column (the rows beyond NP hold no point
// of any curve). A few kilobytes for a usual curve where a copy of the store is 1 MB; kept
// for reuse, a copy allocates nothing once its vectors have grown.
struct StoreRows {
    int NP = 0, FirstPoint = 0, LastPoint = 0, CurrentCurve = 0, CurveCount = 0,
        StoredCurveCount = 0, PointsPerSweep = 0, ScanSign = 0, WorkCurve = 0;
    Table1<CurveOrigin, kMaxCurves> Origin{};
    Table1<CurveInfo, kMaxCurves> Info{};
    std::vector<FitResidualCurve> FitResidual;
    // Rows 0..NP, column after column (X: one column).
    std::vector<double> X, Y, W, Csurf;
};

void SaveRows(const CurveStore& store, StoreRows& rows);
// Puts back what SaveRows kept; the rows beyond its NP stay as they are.
void RestoreRows(const StoreRows& rows, CurveStore& store);

// Removes curve `curve` and moves the curves after it down one column with their records, so
// curve 4 becomes curve 3. The current curve stays the same curve; when it is the one removed,
// the curve that takes its place (or the new last) becomes current. A fit's residual of the
// removed curve goes, the others follow their curves. The only curve is never removed (a
// simulation or an import replaces it): false then, and for a number that is no curve.
bool RemoveCurve(CurveStore& store, int curve);

// The points of curve `curve`: its own potentials' count, or NP on the shared axis.
int CurvePoints(const CurveStore& store, int curve);

// The potential of point i (1..CurvePoints) of curve `curve`: its own when it keeps them, else
// the shared X(i). Every command that reads a curve against its potentials goes through this,
// so a curve drawn, analysed, transformed or written keeps the programme it was made with.
inline double CurveX(const CurveStore& store, int curve, int i) {
    const std::vector<double>& own = store.Info(curve).OwnX;
    return own.empty() ? store.X(i) : own[static_cast<std::size_t>(i - 1)];
}

// The first and the last point of curve `curve` the commands work on: FirstPoint..LastPoint on
// the shared axis, all of its own potentials otherwise.
int CurveFirst(const CurveStore& store, int curve);
int CurveLast(const CurveStore& store, int curve);

// The shared axis X(1..NP) as it is now, to hand to KeepOwnPotentials once it has changed.
std::vector<double> SharedPotentials(const CurveStore& store);

// After a new curve in column `column` brought its own shared axis: every other curve still in
// the store (1..CurveCount) that lay on the axis `before` keeps those potentials as its own,
// unless the new axis matches them point for point within `tolerance` (V). A curve that keeps
// its own potentials and now matches the shared axis gives them up.
void KeepOwnPotentials(CurveStore& store, int column, const std::vector<double>& before,
                       double tolerance);

// The programme of the curve just simulated from `params` into `store` (NP, PointsPerSweep
// and X as the simulator left them; the vertex is the potential of the turning point).
CurveExperiment SimulatedExperiment(const ParameterSet& params, const CurveStore& store);

// What a list of potentials says about its programme: Estart, the vertex (the first point
// farthest from the start in the direction it first moves), the median step, the scan mode (0.5
// when the vertex is the last point, 1 when the potential turns once, 2 when it comes back to the
// start and turns again), NP and PointsPerSweep. The technique stays unknown, the scan rate 0.
CurveExperiment ExperimentFromPotentials(const std::vector<double>& x);

// Chooses the column of the next simulated or imported curve. The Overlap tick of the plot
// options is read at the moment of the call.
void SelectCurveSlot(CurveStore& store, bool fitMode, bool overlap);

// The question to ask before SelectCurveSlot when it would drop curves: with Overlap ticked
// and five curves (or a fit's six) on the plot it starts again at column 1, so the new curve
// replaces curve 1 and the others go; with Overlap clear the new curve replaces every curve,
// which is asked when curves 2.. are more than columns of curve 1's own simulation.
// `command` ("Simulate", "Import") ends the question. Empty when nothing would go.
std::string SlotDropQuestion(const CurveStore& store, bool fitMode, bool overlap,
                             const std::string& command);

}  // namespace quelm
