#include "analytic/simulate_curve.h"

#include <cmath>
#include <string>
#include <vector>

#include "analytic/convolution_currents.h"
#include "analytic/corrections.h"
#include "analytic/current_functions.h"
#include "analytic/surface_confined.h"
#include "model/constants.h"
#include "model/engine_name.h"
#include "model/programme.h"
#include "model/run_error.h"

namespace quelm {

namespace {

// Which standard potential a row of the dispatch table passes.
enum class Potential { kEffective, kPlain, kMinusPulse, kPlusHalfPulse };
enum class Time { kTd, kTp };
enum class PulseArg { kEpulse, kSigned };

struct CaseRow {
    CurrentFunction function = nullptr;  // nullptr: no faradaic current
    Potential potential = Potential::kEffective;
    Time t1 = Time::kTd;
    PulseArg pulse = PulseArg::kEpulse;
    double factor = 1.0;
};

CaseRow RowFor(int caseCode) {
    const ElectrodeId electrode = ElectrodeOfCase(caseCode);
    const bool planar = electrode == ElectrodeId::kPlanar;
    const bool spherical = IsSphericalFamily(electrode);
    const bool thinFilm = electrode == ElectrodeId::kThinFilm;
    const bool rotatingDisk = electrode == ElectrodeId::kRotatingDisk;
    switch (TechniqueOfCase(caseCode)) {
        case TechniqueId::kSweep:
            if (planar || spherical || thinFilm) return {PlanarCurrent};
            if (rotatingDisk) return {RotatingDiskCurrent, Potential::kPlain, Time::kTp};
            break;
        case TechniqueId::kDc:
            if (planar || thinFilm) return {PlanarCurrent};
            if (spherical) return {SphericalCurrent};
            if (rotatingDisk) return {RotatingDiskCurrent, Potential::kPlain, Time::kTp};
            break;
        case TechniqueId::kNormalPulse:
            if (planar) return {PlanarCurrent, Potential::kMinusPulse, Time::kTp};
            if (spherical) return {SphericalCurrent, Potential::kMinusPulse, Time::kTp};
            break;
        case TechniqueId::kDifferentialPulse:
            if (planar) return {DiffPulsePlanar, Potential::kPlain, Time::kTp, PulseArg::kSigned};
            if (spherical)
                return {DiffPulseSpherical, Potential::kPlain, Time::kTp, PulseArg::kSigned};
            break;
        case TechniqueId::kSquareWave:
            if (planar)
                return {SquareWavePlanar, Potential::kPlusHalfPulse, Time::kTp, PulseArg::kEpulse,
                        kSquareWaveScale};
            if (spherical)
                return {SquareWaveSpherical, Potential::kPlusHalfPulse, Time::kTp,
                        PulseArg::kEpulse, kSquareWaveScale};
            break;
        default:
            break;
    }
    return {};
}

// Whether the run is a surface-confined couple, A(ads) + ne = B(ads) with nothing else: the
// built-in mechanism 9, or a scheme of that one reaction. Adsorbed species with anything more
// (adsorption from the solution, chemistry, a second reaction) have no closed form: refused.
// (The other built-in mechanisms are never read by their names, which may be a scheme's
// from before.)
bool SurfaceClosedForms(const ParameterSet& p, const MechanismTables& mech) {
    if (p.Mechanism == MechanismId::kSurfaceCouple) return true;
    if (p.Mechanism != MechanismId::kUserScheme || !mech.HasSurfaceSpecies()) return false;
    const bool couple = mech.NCharge == 1 && mech.NChem() == 0 &&
                        mech.IsAdsorbed(mech.ChargeSpecies(1, 1)) &&
                        mech.IsAdsorbed(mech.ChargeSpecies(1, 2));
    if (!couple)
        throw RunError(
            "adsorbed species coupled to species in solution or to chemistry have no closed "
            "form; please choose the digital simulation (the accurate engine)");
    return true;
}

// The surface-confined couple (analytic/surface_confined.h): column 1 in amperes, the same at
// every electrode (only the area enters), and the amounts of the two species as their
// surface concentrations.
void SurfaceCoupleCurrents(const ParameterSet& p, const MechanismTables& mech, CurveStore& store,
                           CorrectionContext& ctx, Progress* progress) {
    if (p.Ru != 0.0)
        throw RunError(
            "the analytic surface-confined couple has no ohmic drop; please set Ru to 0 or "
            "choose the digital simulation (the accurate engine)");
    SurfaceCouple couple;
    couple.n = p.n[1];
    couple.E0 = p.E0[1];
    couple.ks = p.ks[1];
    couple.alpha = p.alpha[1];
    couple.f = p.f;
    const int ox = mech.ChargeSpecies(1, 1), red = mech.ChargeSpecies(1, 2);
    if (ox < 1 || ox > kMaxSpecies || red < 1 || red > kMaxSpecies)
        throw RunError(failure::kSubscript);
    couple.GammaOx = p.C[ox];
    couple.GammaRed = p.C[red];
    const SurfaceColumns columns = SurfaceConfinedCurrents(p, couple, store, progress);
    const double ampsPerRate = Checked(EngineArea(p) * kFaraday);
    for (int i = 1; i <= store.NP; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        store.W(i, 1) = Checked(columns.rate[at] * ampsPerRate);
        store.Csurf(i, ox) = columns.gammaOx[at];
        store.Csurf(i, red) = columns.gammaRed[at];
    }
    // The column is the technique's current already: no transform of the closed forms.
    ctx.Convolved = true;
}

void AnalyticCurrents(const ParameterSet& p, int nCharge, int caseCode, double currentScale,
                      CurveStore& store, CorrectionContext& ctx, Progress* progress) {
    const std::optional<MechanismId> mechanism = p.Mechanism;
    // The closed forms know only the linear ramp of the scan modes: a staircase is the
    // superposition of its steps, and a programme of segments or a rest a history, which the
    // convolution computes.
    const bool convolve = TechniqueOfCase(caseCode) == TechniqueId::kSweep && NeedsConvolution(p);
    ctx.Convolved = (convolve || !p.EarlierForms) && ConvolutionHandles(p, caseCode);
    if (convolve && !ctx.Convolved)
        throw RunError(
            "a staircase, a programme of segments and a rest are simulated analytically at the "
            "planar, spherical, microdisc, cylindrical and thin-film electrodes; please choose "
            "the digital simulation for this electrode");
    const CaseRow row = RowFor(caseCode);
    const TechniqueId technique = TechniqueOfCase(caseCode);
    const ElectrodeId electrode = ElectrodeOfCase(caseCode);
    // The rotating-disk function takes D itself, the others its square root.
    const bool rotatingDisk = electrode == ElectrodeId::kRotatingDisk &&
                              (technique == TechniqueId::kSweep || technique == TechniqueId::kDc);
    // The earlier closed forms' thin film: the planar step current, shifted and differentiated
    // (the convolution has the closed layer's own kernel).
    const bool thinFilmSweep =
        technique == TechniqueId::kSweep && electrode == ElectrodeId::kThinFilm && !ctx.Convolved;
    const double HalfPulse = p.Epulse / 2.0;
    Table1<double, kMaxCharge> filmRatio{};
    std::vector<ConvolvedColumn> convolved;  // solved together after the loop

    for (int j = 1; j <= nCharge; ++j) {
        const double DoxArg = rotatingDisk ? p.D[2 * j - 1] : Sqrt(p.D[2 * j - 1]);
        const double DredArg = rotatingDisk ? p.D[2 * j] : Sqrt(p.D[2 * j]);
        double E0eff = p.E0[j];
        double Cox = p.C[2 * j - 1];
        double Cred = p.C[2 * j];
        double CatTime = 0.0;
        double CatScale = 0.0;
        if (mechanism == MechanismId::kPrecedingEquilibrium) {
            // Preceding equilibrium C = A + pD shifts the wave of A.
            E0eff = p.E0[j] + Div(p.RTF, p.n[j]) * (Log(p.Keq[1]) - p.p[1] * Log(p.C[4]));
            Cox = p.C[2];
            Cred = p.C[3];
        } else if (mechanism == MechanismId::kCatalytic) {
            const bool sampledAtDropTime =
                p.Technique == TechniqueId::kSweep || p.Technique == TechniqueId::kDc;
            CatTime = sampledAtDropTime ? p.td : p.tp;
            ctx.CatLambda = Sqrt(Checked(p.kf[1] * CatTime));
            CatScale = Checked(ctx.CatLambda * kSqrtPi * currentScale);
        }
        if (thinFilmSweep) {
            // K: the film's charge per td over the step current.
            filmRatio[j] = Div(Checked(kSqrtPi * p.n[j] * p.Length), DoxArg * Sqrt(p.td));
            E0eff = p.E0[j] + Div(p.RTF, p.n[j]) * Log(filmRatio[j]);
        }

        // Reaction j's constants; each use sets E0, the time and the potentials.
        CurrentArgs reaction;
        reaction.ks = p.ks[j];
        reaction.alpha = p.alpha[j];
        reaction.n = p.n[j];
        reaction.Cox = Cox;
        reaction.Cred = Cred;
        reaction.DoxArg = DoxArg;
        reaction.DredArg = DredArg;
        reaction.t2 = p.td;

        if (ctx.Convolved) {
            convolved.push_back({j, E0eff, Cox, Cred});
        } else if (row.function != nullptr) {
            double E0 = E0eff;
            switch (row.potential) {
                case Potential::kEffective:
                    E0 = E0eff;
                    break;
                case Potential::kPlain:
                    E0 = p.E0[j];
                    break;
                case Potential::kMinusPulse:
                    E0 = p.E0[j] - p.Epulse;
                    break;
                case Potential::kPlusHalfPulse:
                    E0 = p.E0[j] + HalfPulse;
                    break;
            }
            CurrentArgs args = reaction;
            args.E0 = E0;
            args.t1 = row.t1 == Time::kTd ? p.td : p.tp;
            for (int i = 1; i <= store.NP; ++i) {
                args.E = store.X(i);
                args.dE = p.Epulse;
                if (row.pulse == PulseArg::kSigned && i > store.PointsPerSweep) args.dE = -p.Epulse;
                store.W(i, j) = Checked(row.function(p, args) * row.factor);
            }
        }

        if (mechanism == MechanismId::kCatalytic && SamplesOnePotential(p.Technique) &&
            !ctx.Convolved) {
            CurrentArgs args = reaction;
            args.E0 = E0eff;
            args.t1 = CatTime;
            args.dE = p.Epulse;
            for (int i = 1; i <= store.NP; ++i) {
                args.E = store.X(i);
                store.W(i, 8) = Checked(PlanarCurrent(p, args) * CatScale);
            }
        }
    }

    if (ctx.Convolved) ConvolutionCurrents(p, caseCode, convolved, store, progress);

    for (int j = 1; j <= nCharge; ++j) {
        for (int i = 1; i <= store.NP; ++i) store.W(i, j) = Checked(store.W(i, j) * currentScale);
    }
    if (thinFilmSweep) {
        // The thin-film sweep current is the potential derivative of the film's charge; the
        // step current times Estep * K / n is that charge times the scan rate, so the
        // transform's derivative yields the current itself. K carries n for the potential
        // shift; the charge ratio itself does not, hence the division (else the peak would
        // grow as n^3 instead of n^2).
        for (int j = 1; j <= nCharge; ++j) {
            const double weight = Div(Checked(p.Estep * filmRatio[j]), p.n[j]);
            for (int i = 1; i <= store.NP; ++i) store.W(i, j) = Checked(store.W(i, j) * weight);
        }
    }
}

}  // namespace

std::string AnalyticalErrorMessage(const std::string& description) {
    return TryAgainMessage("Analytical simulation", description);
}

void BuildPotentialProgramme(const ParameterSet& params, CurveStore& store) {
    if (UsesSegments(params)) {
        // Laid out completely before anything is written, so a programme that does not fit
        // leaves the store as it was.
        const ProgrammePoints points = LayProgramme(params, kMaxPoints);
        const auto NP = static_cast<int>(points.E.size());
        int sign = -1;
        for (int d : points.direction)
            if (d != 0) {
                sign = d;
                break;
            }
        store.ScanSign = sign;
        store.PointsPerSweep = points.firstSegmentPoints;
        store.NP = NP;
        for (int i = 1; i <= NP; ++i) store.X(i) = points.E[static_cast<std::size_t>(i - 1)];
        return;
    }
    const int ScanSign = params.Eend > params.Estart ? 1 : -1;
    const int steps = RoundToInt16(std::fabs(Div(params.Eend - params.Estart, params.Estep)));
    const int PointsPerSweep = RoundToInt16(static_cast<double>(steps) + 1.0);
    const int NP = RoundToInt(2.0 * PointsPerSweep * params.ScanMode);
    // Checked before anything is written, so a programme that does not fit leaves the store
    // as it was.
    if (NP > kMaxPoints) throw RunError(failure::kSubscript);

    store.ScanSign = ScanSign;
    store.PointsPerSweep = PointsPerSweep;
    store.NP = NP;
    for (int i = 1; i <= PointsPerSweep; ++i) {
        store.X(i) = params.Estart + params.Estep * (i - 1) * ScanSign;
    }
    if (params.ScanMode == 1.0 || params.ScanMode == 2.0) {
        for (int i = 1; i <= PointsPerSweep; ++i) {
            store.X(PointsPerSweep + i) = store.X(PointsPerSweep - i + 1);
        }
    }
    if (params.ScanMode == 2.0) {
        for (int i = 1; i <= 2 * PointsPerSweep; ++i) {
            store.X(2 * PointsPerSweep + i) = store.X(i);
        }
    }
}

SimulationStatus SimulateCurve(const ParameterSet& params, const MechanismTables& mech,
                               CurveStore& store, PlotLimits& limits,
                               const SimulationServices& services) {
    // A simulation that fails or is refused writes no curve, so it must not take a slot
    // either: with five overlapped curves the slot rule starts again at 1, and keeping that
    // would drop curves 2..5 from the plot.
    const int curveCount = store.CurveCount;
    const int currentCurve = store.CurrentCurve;
    const int storedCurveCount = store.StoredCurveCount;
    // The shared axis as the curves kept beside the new one (Overlap) were made on: they keep
    // it as their own once the new programme replaces it, and a failed run puts it back.
    const std::vector<double> before = SharedPotentials(store);
    const int np = store.NP, pointsPerSweep = store.PointsPerSweep, scanSign = store.ScanSign;
    const int firstPoint = store.FirstPoint, lastPoint = store.LastPoint;
    auto restoreSlot = [&] {
        store.CurveCount = curveCount;
        store.CurrentCurve = currentCurve;
        store.StoredCurveCount = storedCurveCount;
        for (int k = 1; k <= np; ++k) store.X(k) = before[static_cast<std::size_t>(k - 1)];
        store.NP = np;
        store.PointsPerSweep = pointsPerSweep;
        store.ScanSign = scanSign;
        store.FirstPoint = firstPoint;
        store.LastPoint = lastPoint;
    };
    bool wroteCurve = false;
    SimulationStatus result = SimulationStatus::kSimulated;
    try {
        SelectCurveSlot(store, params.FitMode, services.overlap);
        CorrectionContext ctx;
        const double CurrentScale = EngineArea(params) * kFaraday * kLitrePerCm3;
        ctx.CurrentScale = CurrentScale;
        ctx.TotalColumn = mech.NCharge + 1;
        BuildPotentialProgramme(params, store);

        for (int j = 1; j <= ctx.TotalColumn; ++j) {
            for (int i = 1; i <= store.NP; ++i) store.W(i, j) = 0.0;
        }

        if (params.Digital) {
            if (!services.simulateDigital) {
                restoreSlot();
                return SimulationStatus::kRefused;
            }
            const DigitalOutcome outcome = services.simulateDigital(params, mech, store);
            if (services.messages != nullptr)
                for (const std::string& message : outcome.Messages())
                    services.messages->Show(message);
            if (outcome.Refused()) {
                restoreSlot();
                return SimulationStatus::kRefused;
            }
            if (outcome.Failed()) result = SimulationStatus::kFailed;
        } else {
            if (!params.CaseCode) throw RunError(failure::kInvalidArgument);
            if (SurfaceClosedForms(params, mech))
                SurfaceCoupleCurrents(params, mech, store, ctx, services.progress);
            else
                AnalyticCurrents(params, mech.NCharge, *params.CaseCode, CurrentScale, store, ctx,
                                 services.progress);
        }

        for (int j = 1; j <= mech.NCharge; ++j) {
            for (int i = 1; i <= store.NP; ++i) {
                store.W(i, ctx.TotalColumn) = Checked(store.W(i, ctx.TotalColumn) + store.W(i, j));
            }
        }

        ApplyCurveCorrections(params, ctx, store, limits);

        for (int i = 1; i <= store.NP; ++i) {
            store.Y(i, store.CurrentCurve) = store.W(i, ctx.TotalColumn);
        }
        store.Origin(store.CurrentCurve) = CurveOrigin::kSimulated;
        store.WorkCurve = store.CurrentCurve;
        store.Info(store.CurrentCurve) = {
            "simulated", SimulatedExperiment(params, store), {}, {}, false, {}};
        store.FirstPoint = 1;
        store.LastPoint = store.NP;
        KeepOwnPotentials(store, store.CurrentCurve, before, 0.0);
        wroteCurve = true;

        if (services.convertOutputQuantity) services.convertOutputQuantity(store);
    } catch (const RunStopped&) {
        // A stop asked for through services.progress: no message, the curve stays as it was,
        // and the caller learns of it.
        if (!wroteCurve) restoreSlot();
        throw;
    } catch (const RunError& e) {
        // The output-quantity step runs after the curve was written: the slot stays taken.
        if (!wroteCurve) restoreSlot();
        if (services.messages != nullptr)
            services.messages->Show(AnalyticalErrorMessage(e.Description()));
        return SimulationStatus::kFailed;
    }
    return result;
}

}  // namespace quelm
