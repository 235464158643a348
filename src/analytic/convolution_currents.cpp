#include "analytic/convolution_currents.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analytic/convolution.h"
#include "model/constants.h"
#include "model/number_text.h"
#include "model/programme.h"
#include "model/run_error.h"

namespace quelm {

namespace {

// Every curve is computed on two grids, the second with twice the nodes of the first, and
// the two are combined by Richardson's extrapolation (Phil. Trans. R. Soc. A 210 (1911) 307)
// for an error falling as h^3/2: the order of product integration with a piecewise linear
// unknown against the kernel's 1 / sqrt(t) singularity (Linz, Analytical and Numerical
// Methods for Volterra Equations, SIAM 1985, ch. 8), which is what is left wherever the
// surface concentration moves smoothly (finite kinetics, an ohmic drop, the sweep). Without
// it a square wave at ks = 0.01 cm/s was 1.1 % high, a normal pulse through 100 ohm 0.6 %.
constexpr double kRichardsonGain = 2.8284271247461903;  // 2^(3/2)

// Nodes per potential step of a pulse on the first grid: spaced as (k / K)^2 after the step,
// so the fast start of each response is resolved. With the extrapolation every pulse current
// below keeps within 0.05 % of the accurate digital engine converged (square wave,
// differential and normal pulse, DC; reversible, ks = 0.01 and 0.002 cm/s, 100 ohm).
constexpr int kStepNodes = 16;
// The square wave's half periods follow each other without a fresh start, each with these
// nodes on the first grid.
constexpr int kSquareWaveNodes = 10;
// A staircase step, graded as the pulse's, besides the nodes of its samples.
constexpr int kStaircaseNodes = 16;

// The sweep's nodes on the first grid: at least one per 10 mV of potential, at most this many
// in all (peak currents then within 0.01 %, peak potentials within 0.05 mV).
constexpr double kSweepNodeSpacing = 0.01;  // V
constexpr int kMaxSweepNodes = 4000;
// The same for the second-order quadrature on its one grid: at least one node per 5 mV (peak
// currents within 0.03 % of Randles-Sevcik), per 1 mV at the closed layer (whose sharp
// reversible peak is 0.6 % high at 5 mV, 0.15 % at 2.5 mV).
constexpr double kQuadraticNodeSpacing = 0.005;   // V
constexpr double kQuadraticLayerSpacing = 0.001;  // V
constexpr int kMaxQuadraticNodes = 20000;

bool ConvolvedElectrode(ElectrodeId electrode) {
    return electrode == ElectrodeId::kPlanar || IsSphericalFamily(electrode) ||
           electrode == ElectrodeId::kThinFilm;
}

SpeciesKernel KernelFor(const ParameterSet& p, ElectrodeId electrode, double D, double decay) {
    SpeciesKernel k;
    k.D = D;
    k.decay = decay;
    k.radius = p.Radius;
    switch (GeometryOf(electrode).form) {
        case DiffusionForm::kPlanar:
            k.field = DiffusionField::kPlanar;
            break;
        case DiffusionForm::kMicrodisc:
            k.field = DiffusionField::kMicrodisc;
            break;
        case DiffusionForm::kCylindrical:
            k.field = DiffusionField::kCylindrical;
            break;
        case DiffusionForm::kThinLayer:
            k.field = DiffusionField::kThinLayer;
            k.length = p.Length;
            break;
        default:  // sphere and hemisphere (only the convolved electrodes come here)
            k.field = DiffusionField::kSpherical;
            break;
    }
    return k;
}

// A programme of potential steps, each held for its duration from the end of the one before.
struct Segment {
    double duration;
    double E;
};

// A step of a reversible couple is a jump of the surface concentration, which the piecewise
// linear concentration spreads over the step's first interval: the current at the sample then
// lags by half that interval. At the closed layer, whose current falls as exp(-pi2 D t / 4l2),
// that is -0.24 % at D td / l2 = 3 even after the extrapolation; a first node this far into
// each step makes the spread negligible.
constexpr double kLayerFirstNode = 1e-6;  // of the step's duration

// Nodes of a run of steps from t = 0; `ends` receives the node index at the end of each.
// `lead`: a first node at that fraction of each step (0: none).
void StepNodes(const std::vector<Segment>& segments, int perStep, double lead,
               std::vector<double>& t, std::vector<double>& E, std::vector<std::size_t>& ends) {
    t.assign(1, 0.0);
    E.assign(1, segments.empty() ? 0.0 : segments.front().E);
    ends.clear();
    double start = 0.0;
    for (const Segment& s : segments) {
        if (!(s.duration > 0.0)) throw RunError(failure::kInvalidArgument);
        if (lead > 0.0) {
            t.push_back(start + s.duration * lead);
            E.push_back(s.E);
        }
        for (int k = 1; k <= perStep; ++k) {
            const double u = static_cast<double>(k) / perStep;
            t.push_back(start + s.duration * u * u);
            E.push_back(s.E);
        }
        start += s.duration;
        t.back() = start;
        ends.push_back(t.size() - 1);
    }
}

// The nodes of `h` seconds a rest before the sweep takes; the history grows with them, so a
// rest beyond kMaxRestNodes of them is refused rather than run for minutes.
constexpr int kMaxRestNodes = 20000;
int RestNodes(const ParameterSet& p, double h) {
    if (!(p.RestTime > 0.0)) return 0;
    const int count = std::max(1, RoundToInt(Div(p.RestTime, h)));
    if (count > kMaxRestNodes)
        throw RunError("a rest of " + NumberText(p.RestTime) +
                       " s is too long for the analytic path at this scan rate; please use "
                       "the digital simulation");
    return count;
}

}  // namespace

bool ConvolutionHandles(const ParameterSet& p, int caseCode) {
    const ElectrodeId electrode = ElectrodeOfCase(caseCode);
    if (!ConvolvedElectrode(electrode)) return false;
    // The layer's wall would reflect the catalytic profile too: no kernel of that here.
    if (electrode == ElectrodeId::kThinFilm && p.Mechanism == MechanismId::kCatalytic) return false;
    switch (TechniqueOfCase(caseCode)) {
        case TechniqueId::kSweep:
        case TechniqueId::kDifferentialPulse:
        case TechniqueId::kSquareWave:
            return true;
        case TechniqueId::kDc:
        case TechniqueId::kNormalPulse:
            // The sphere's step current has its closed form; the disc, the cylinders and the
            // closed layer have none, and neither has a step through an ohmic drop.
            return GeometryOf(electrode).form == DiffusionForm::kMicrodisc ||
                   GeometryOf(electrode).form == DiffusionForm::kCylindrical ||
                   GeometryOf(electrode).form == DiffusionForm::kThinLayer ||
                   p.Mechanism == MechanismId::kCatalytic || p.Ru > 0.0;
        default:
            return false;
    }
}

void ConvolutionCurrents(const ParameterSet& p, int caseCode,
                         const std::vector<ConvolvedColumn>& columns, CurveStore& store,
                         Progress* progress) {
    const TechniqueId technique = TechniqueOfCase(caseCode);
    const ElectrodeId electrode = ElectrodeOfCase(caseCode);
    const bool catalytic = p.Mechanism == MechanismId::kCatalytic;
    if (columns.empty()) return;

    std::vector<ConvolvedReaction> reactions;
    for (const ConvolvedColumn& c : columns) {
        const int j = c.j;
        ConvolvedReaction r;
        r.reaction.ks = p.ks[j];
        r.reaction.alpha = p.alpha[j];
        r.reaction.n = p.n[j];
        r.reaction.E0 = c.E0;
        r.reaction.f = p.f;
        r.reaction.Cox = c.Cox;
        r.reaction.Cred = c.Cred;
        r.reaction.catalytic = catalytic;
        const double decay = catalytic ? p.kf[1] : 0.0;
        r.ox = KernelFor(p, electrode, p.D[2 * j - 1], 0.0);
        r.red = KernelFor(p, electrode, p.D[2 * j], decay);
        reactions.push_back(r);
    }
    OhmicDrop ohmic;
    if (p.Ru > 0.0) {
        ohmic.Ru = p.Ru;
        ohmic.ampsPerFlux = Checked(EngineArea(p) * kFaraday * kLitrePerCm3);
    }
    const std::size_t count = columns.size();
    const int NP = store.NP;
    // Per point (1-based): a hold's point, which takes its time at an unchanged potential.
    std::vector<char> held(static_cast<std::size_t>(NP) + 1, 0);
    if (UsesSegments(p)) {
        const ProgrammePoints points = LayProgramme(p, kMaxPoints);
        for (std::size_t i = 0; i < points.held.size() && i + 1 < held.size(); ++i)
            held[i + 1] = points.held[i];
    }
    // value[r][i - 1]: reaction r's flux (or flux difference) at point i on the grid `refine`
    // times as fine as the first.
    using Values = std::vector<std::vector<double>>;
    const bool ramp = technique == TechniqueId::kSweep && p.Waveform == SweepWaveform::kLinearRamp;
    // The ramp's second-order quadrature, on one grid.
    const bool quadratic = ramp && !p.EarlierConvolution;
    auto onGrid = [&](int refine) {
        Values value(count, std::vector<double>(static_cast<std::size_t>(NP), 0.0));
        if (technique == TechniqueId::kSweep && p.Waveform == SweepWaveform::kStaircase) {
            // The staircase: every point a step of Estep / v at its potential from the end of
            // the one before, the first from the bulk solution; a point at its predecessor's
            // potential (the turning point written twice) takes no time and repeats its
            // sample. The steps are the periods of one graded grid, which holds the sampling
            // times as nodes.
            const double period = Div(std::fabs(p.Estep), p.ScanRate);
            const int graded = kStaircaseNodes * refine;
            std::vector<double> offsets;
            for (int k = 1; k <= graded; ++k) {
                const double u = static_cast<double>(k) / graded;
                offsets.push_back(u * u);
            }
            std::vector<double> samples{1.0};
            if (p.Sampling == StepSampling::kAverage) {
                const int N = p.SampleCount;
                if (N < 1 || N > kMaxStepSamples || !(p.SampleFraction > 0.0) ||
                    !(p.SampleFraction <= 1.0))
                    throw RunError("the staircase's sampling needs 1 to " +
                                   std::to_string(kMaxStepSamples) +
                                   " samples over a part of the step above 0 % and up to 100 %");
                samples.clear();
                for (int k = 1; k <= N; ++k)
                    samples.push_back(k == N ? 1.0
                                             : 1.0 - p.SampleFraction +
                                                   p.SampleFraction * static_cast<double>(k) / N);
            }
            offsets.insert(offsets.end(), samples.begin(), samples.end());
            std::sort(offsets.begin(), offsets.end());
            // Nodes closer than a thousandth of a step are one node.
            std::vector<double> nodes;
            for (double o : offsets)
                if (nodes.empty() || o - nodes.back() > 1e-3)
                    nodes.push_back(o);
                else if (o == 1.0)
                    nodes.back() = 1.0;
            std::vector<std::size_t> sampleAt;
            for (double o : samples) {
                std::size_t best = 0;
                for (std::size_t a = 1; a < nodes.size(); ++a)
                    if (std::fabs(nodes[a] - o) < std::fabs(nodes[best] - o)) best = a;
                sampleAt.push_back(best + 1);  // node a + 1 of its period
            }
            const std::size_t K = nodes.size();
            // step[i]: the period of point i (0-based); repeated points share their
            // predecessor's, a hold's take a period each. A rest before the first point:
            // periods at X(1).
            std::vector<std::size_t> step(static_cast<std::size_t>(NP) + 1, 0);
            std::vector<double> E{store.X(1)};
            std::size_t periods = 0;
            const int restSteps = RestNodes(p, period);
            for (int r = 0; r < restSteps; ++r) {
                E.insert(E.end(), K, store.X(1));
                ++periods;
            }
            for (int i = 1; i <= NP; ++i) {
                if (i == 1 || store.X(i) != store.X(i - 1) || held[static_cast<std::size_t>(i)]) {
                    E.insert(E.end(), K, store.X(i));
                    ++periods;
                }
                step[static_cast<std::size_t>(i)] = periods - 1;
            }
            const Values J = ConvolveFluxesPeriodic(reactions, ohmic, period, nodes, E, progress);
            for (std::size_t r = 0; r < count; ++r) {
                for (int i = 1; i <= NP; ++i) {
                    const std::size_t q = step[static_cast<std::size_t>(i)];
                    double sum = 0.0;
                    for (std::size_t a : sampleAt) sum += J[r][q * K + a];
                    value[r][i - 1] = sum / static_cast<double>(sampleAt.size());
                }
            }
            return value;
        }
        if (technique == TechniqueId::kSweep) {
            // The linear sweep between the programme's points; the turning potential written
            // twice takes no time.
            const double hPoint = Div(std::fabs(p.Estep), p.ScanRate);
            const double spacing = !quadratic                            ? kSweepNodeSpacing
                                   : electrode == ElectrodeId::kThinFilm ? kQuadraticLayerSpacing
                                                                         : kQuadraticNodeSpacing;
            const int most = quadratic ? kMaxQuadraticNodes : kMaxSweepNodes;
            int m = std::max(1, static_cast<int>(std::ceil(std::fabs(p.Estep) / spacing)));
            m = std::min(m, std::max(1, most / std::max(1, NP))) * refine;
            std::vector<double> E{store.X(1)};
            std::vector<std::size_t> node(static_cast<std::size_t>(NP) + 1, 0);
            // A rest before the first point, and the points of a hold, at their potential.
            const int restNodes = RestNodes(p, hPoint / m);
            for (int r = 0; r < restNodes; ++r) E.push_back(store.X(1));
            node[1] = E.size() - 1;
            for (int i = 2; i <= NP; ++i) {
                const double a = store.X(i - 1), b = store.X(i);
                if (a != b) {
                    for (int s = 1; s <= m; ++s) E.push_back(a + (b - a) * s / m);
                } else if (held[static_cast<std::size_t>(i)]) {
                    E.insert(E.end(), static_cast<std::size_t>(m), b);
                }
                node[static_cast<std::size_t>(i)] = E.size() - 1;
            }
            const Values J =
                quadratic ? ConvolveFluxesQuadratic(reactions, ohmic, hPoint / m, E, progress)
                          : ConvolveFluxesUniform(reactions, ohmic, hPoint / m, E, progress);
            for (std::size_t r = 0; r < count; ++r)
                for (int i = 1; i <= NP; ++i)
                    value[r][i - 1] = J[r][node[static_cast<std::size_t>(i)]];
            return value;
        }
        if (technique == TechniqueId::kSquareWave) {
            // Every half period has the same graded nodes, so the weights are computed once.
            const int K = kSquareWaveNodes * refine;
            std::vector<double> offsets;
            for (int k = 1; k <= K; ++k) {
                const double u = static_cast<double>(k) / K;
                offsets.push_back(u * u);
            }
            offsets.back() = 1.0;
            const double half = p.Epulse / 2.0;
            std::vector<double> E{store.X(1) - half};
            for (int i = 1; i <= NP; ++i) {
                E.insert(E.end(), K, store.X(i) - half);
                E.insert(E.end(), K, store.X(i) + half);
            }
            const Values J = ConvolveFluxesPeriodic(reactions, ohmic, p.tp, offsets, E, progress);
            const std::size_t k = static_cast<std::size_t>(K);
            for (std::size_t r = 0; r < count; ++r) {
                for (int i = 1; i <= NP; ++i) {
                    const std::size_t first = (2 * static_cast<std::size_t>(i) - 1) * k;
                    value[r][i - 1] = J[r][first + k] - J[r][first];
                }
            }
            return value;
        }
        std::vector<double> t, E;
        std::vector<std::size_t> ends;
        // One fresh programme per point.
        for (int i = 1; i <= NP; ++i) {
            if (progress != nullptr && progress->StopRequested()) throw RunStopped();
            const double X = store.X(i);
            std::vector<Segment> segments;
            if (technique == TechniqueId::kDc) {
                segments = {{p.td, X}};
            } else if (technique == TechniqueId::kNormalPulse) {
                segments = {{p.tp, X + p.Epulse}};
            } else {
                if (!(p.td > p.tp))
                    throw RunError(
                        "Differential pulse needs a drop time td longer than the pulse width tp");
                const double sigma = i <= store.PointsPerSweep ? 1.0 : -1.0;
                segments = {{p.td - p.tp, X}, {p.tp, X + sigma * p.Epulse}};
            }
            StepNodes(segments, kStepNodes * refine,
                      electrode == ElectrodeId::kThinFilm ? kLayerFirstNode : 0.0, t, E, ends);
            const Values J = ConvolveFluxes(reactions, ohmic, t, E, nullptr);
            for (std::size_t r = 0; r < count; ++r)
                value[r][i - 1] = technique == TechniqueId::kDifferentialPulse
                                      ? J[r][ends[1]] - J[r][ends[0]]
                                      : J[r][ends[0]];
        }
        return value;
    };
    if (quadratic) {
        const Values value = onGrid(1);
        for (std::size_t r = 0; r < count; ++r)
            for (int i = 1; i <= NP; ++i)
                store.W(i, columns[r].j) =
                    Checked(reactions[r].reaction.n * value[r][static_cast<std::size_t>(i) - 1]);
        return;
    }
    const Values coarse = onGrid(1), fine = onGrid(2);
    // The closed layer thinner than the diffusion length makes the current l dC/dt, whose
    // error on the grid falls as h (the backward difference of the piecewise linear surface
    // concentration) beside the h^3/2 of the rest: a third grid, and Richardson's
    // extrapolation in two stages, h and then h^3/2. Without it the irreversible thin-layer
    // peak at 5 mV steps was 0.55 % low.
    // (The steps of the pulses and the staircase start on graded nodes: the two grids do.)
    const bool layerRamp = ramp && electrode == ElectrodeId::kThinFilm;
    Values merged = fine;
    if (layerRamp) {
        const Values finest = onGrid(4);
        for (std::size_t r = 0; r < count; ++r)
            for (std::size_t at = 0; at < merged[r].size(); ++at) {
                merged[r][at] = 2.0 * finest[r][at] - fine[r][at];
                merged[r][at] =
                    (kRichardsonGain * merged[r][at] - (2.0 * fine[r][at] - coarse[r][at])) /
                    (kRichardsonGain - 1.0);
            }
    }
    for (std::size_t r = 0; r < count; ++r) {
        for (int i = 1; i <= NP; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) - 1;
            // A sweep's first point is the flux after the first grid's first node (it has no
            // instant of its own, and the two grids' first nodes differ).
            const double value = ramp && i == 1 ? coarse[r][at]
                                 : layerRamp    ? merged[r][at]
                                                : (kRichardsonGain * fine[r][at] - coarse[r][at]) /
                                                   (kRichardsonGain - 1.0);
            store.W(i, columns[r].j) = Checked(reactions[r].reaction.n * value);
        }
    }
}

}  // namespace quelm
