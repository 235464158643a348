#include "analytic/convolution_currents.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analytic/convolution.h"
#include "model/run_error.h"

namespace quelm {

namespace {

// Nodes per potential step of a pulse: spaced as (k / K)^2 after the step, so the fast start
// of each response is resolved. 24 keep every pulse current within 0.05 % of its converged
// value (the analytic cross-check measures it).
constexpr int kStepNodes = 24;
// The square wave's half periods follow each other without a fresh start; 12 nodes each keep
// its net current within 0.1 % of the converged value.
constexpr int kSquareWaveNodes = 12;
// A staircase step, graded as the pulse's, besides the nodes of its samples.
constexpr int kStaircaseNodes = 16;

// The sweep's nodes: at least one per 5 mV of potential (the peak potentials then stay within
// 0.7 mV of their converged values, the peak currents within 0.1 %), at most this many in all.
constexpr double kSweepNodeSpacing = 0.005;  // V
constexpr int kMaxSweepNodes = 8000;

bool ConvolvedElectrode(ElectrodeId electrode) {
    return electrode == ElectrodeId::kPlanar || IsSphericalFamily(electrode);
}

SpeciesKernel KernelFor(const ParameterSet& p, ElectrodeId electrode, double D, double decay) {
    SpeciesKernel k;
    k.D = D;
    k.decay = decay;
    k.radius = p.Radius;
    switch (electrode) {
        case ElectrodeId::kPlanar:
            k.field = DiffusionField::kPlanar;
            break;
        case ElectrodeId::kMicrodisc:
            k.field = DiffusionField::kMicrodisc;
            break;
        case ElectrodeId::kCylinder:
        case ElectrodeId::kHemicylinder:
            k.field = DiffusionField::kCylindrical;
            break;
        default:  // sphere and hemisphere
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

// Nodes of a run of steps from t = 0; `ends` receives the node index at the end of each.
void StepNodes(const std::vector<Segment>& segments, std::vector<double>& t, std::vector<double>& E,
               std::vector<std::size_t>& ends) {
    t.assign(1, 0.0);
    E.assign(1, segments.empty() ? 0.0 : segments.front().E);
    ends.clear();
    double start = 0.0;
    for (const Segment& s : segments) {
        if (!(s.duration > 0.0)) throw RunError(failure::kInvalidArgument);
        for (int k = 1; k <= kStepNodes; ++k) {
            const double u = static_cast<double>(k) / kStepNodes;
            t.push_back(start + s.duration * u * u);
            E.push_back(s.E);
        }
        start += s.duration;
        t.back() = start;
        ends.push_back(t.size() - 1);
    }
}

}  // namespace

bool ConvolutionHandles(const ParameterSet& p, int caseCode) {
    const ElectrodeId electrode = ElectrodeOfCase(caseCode);
    if (!ConvolvedElectrode(electrode)) return false;
    switch (TechniqueOfCase(caseCode)) {
        case TechniqueId::kSweep:
        case TechniqueId::kDifferentialPulse:
        case TechniqueId::kSquareWave:
            return true;
        case TechniqueId::kDc:
        case TechniqueId::kNormalPulse:
            // The sphere's step current has its closed form; the disc and the cylinders
            // have none.
            return electrode == ElectrodeId::kMicrodisc || electrode == ElectrodeId::kCylinder ||
                   electrode == ElectrodeId::kHemicylinder ||
                   p.Mechanism == MechanismId::kCatalytic;
        default:
            return false;
    }
}

void ConvolutionCurrents(const ParameterSet& p, int caseCode, int j, double E0, double Cox,
                         double Cred, CurveStore& store, Progress* progress) {
    const TechniqueId technique = TechniqueOfCase(caseCode);
    const ElectrodeId electrode = ElectrodeOfCase(caseCode);
    const bool catalytic = p.Mechanism == MechanismId::kCatalytic;

    ChargeTransfer reaction;
    reaction.ks = p.ks[j];
    reaction.alpha = p.alpha[j];
    reaction.n = p.n[j];
    reaction.E0 = E0;
    reaction.f = p.f;
    reaction.Cox = Cox;
    reaction.Cred = Cred;
    reaction.catalytic = catalytic;
    const double decay = catalytic ? p.kf[1] : 0.0;
    const SpeciesKernel ox = KernelFor(p, electrode, p.D[2 * j - 1], 0.0);
    const SpeciesKernel red = KernelFor(p, electrode, p.D[2 * j], decay);
    const double n = p.n[j];
    const int NP = store.NP;

    if (technique == TechniqueId::kSweep && p.Waveform == SweepWaveform::kStaircase) {
        // The staircase: every point a step of Estep / v at its potential from the end of the
        // one before, the first from the bulk solution; a point at its predecessor's potential
        // (the turning point written twice) takes no time and repeats its sample. The steps
        // are the periods of one graded grid, which holds the sampling times as nodes.
        const double period = Div(std::fabs(p.Estep), p.ScanRate);
        std::vector<double> offsets;
        for (int k = 1; k <= kStaircaseNodes; ++k) {
            const double u = static_cast<double>(k) / kStaircaseNodes;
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
            if (nodes.empty() || o - nodes.back() > 1e-3) nodes.push_back(o);
            else if (o == 1.0) nodes.back() = 1.0;
        std::vector<std::size_t> sampleAt;
        for (double o : samples) {
            std::size_t best = 0;
            for (std::size_t a = 1; a < nodes.size(); ++a)
                if (std::fabs(nodes[a] - o) < std::fabs(nodes[best] - o)) best = a;
            sampleAt.push_back(best + 1);  // node a + 1 of its period
        }
        const std::size_t K = nodes.size();
        // step[i]: the period of point i (0-based); repeated points share their predecessor's.
        std::vector<std::size_t> step(static_cast<std::size_t>(NP) + 1, 0);
        std::vector<double> E{store.X(1)};
        std::size_t periods = 0;
        for (int i = 1; i <= NP; ++i) {
            if (i == 1 || store.X(i) != store.X(i - 1)) {
                E.insert(E.end(), K, store.X(i));
                ++periods;
            }
            step[static_cast<std::size_t>(i)] = periods - 1;
        }
        const std::vector<double> J =
            ConvolveFluxesPeriodic(reaction, ox, red, period, nodes, E, progress);
        for (int i = 1; i <= NP; ++i) {
            const std::size_t q = step[static_cast<std::size_t>(i)];
            double sum = 0.0;
            for (std::size_t a : sampleAt) sum += J[q * K + a];
            store.W(i, j) = Checked(n * sum / static_cast<double>(sampleAt.size()));
        }
        return;
    }

    if (technique == TechniqueId::kSweep) {
        // The linear sweep between the programme's points; the turning potential written twice
        // takes no time.
        const double hPoint = Div(std::fabs(p.Estep), p.ScanRate);
        int m = std::max(1, static_cast<int>(std::ceil(std::fabs(p.Estep) / kSweepNodeSpacing)));
        m = std::min(m, std::max(1, kMaxSweepNodes / std::max(1, NP)));
        std::vector<double> E{store.X(1)};
        std::vector<std::size_t> node(static_cast<std::size_t>(NP) + 1, 0);
        for (int i = 2; i <= NP; ++i) {
            const double a = store.X(i - 1), b = store.X(i);
            if (a != b) {
                for (int s = 1; s <= m; ++s) E.push_back(a + (b - a) * s / m);
            }
            node[static_cast<std::size_t>(i)] = E.size() - 1;
        }
        const std::vector<double> J =
            ConvolveFluxesUniform(reaction, ox, red, hPoint / m, E, progress);
        for (int i = 1; i <= NP; ++i)
            store.W(i, j) = Checked(n * J[node[static_cast<std::size_t>(i)]]);
        return;
    }

    if (technique == TechniqueId::kSquareWave) {
        // Every half period has the same graded nodes, so the weights are computed once.
        std::vector<double> offsets;
        for (int k = 1; k <= kSquareWaveNodes; ++k) {
            const double u = static_cast<double>(k) / kSquareWaveNodes;
            offsets.push_back(u * u);
        }
        offsets.back() = 1.0;
        const double half = p.Epulse / 2.0;
        std::vector<double> E{store.X(1) - half};
        for (int i = 1; i <= NP; ++i) {
            E.insert(E.end(), kSquareWaveNodes, store.X(i) - half);
            E.insert(E.end(), kSquareWaveNodes, store.X(i) + half);
        }
        const std::vector<double> J =
            ConvolveFluxesPeriodic(reaction, ox, red, p.tp, offsets, E, progress);
        const std::size_t K = kSquareWaveNodes;
        for (int i = 1; i <= NP; ++i) {
            const std::size_t first = (2 * static_cast<std::size_t>(i) - 1) * K;
            store.W(i, j) = Checked(n * (J[first + K] - J[first]));
        }
        return;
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
        StepNodes(segments, t, E, ends);
        const std::vector<double> J = ConvolveFluxes(reaction, ox, red, t, E, nullptr);
        const double value =
            technique == TechniqueId::kDifferentialPulse ? J[ends[1]] - J[ends[0]] : J[ends[0]];
        store.W(i, j) = Checked(n * value);
    }
}

}  // namespace quelm
