#include "files/measured_curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "files/data_sanity.h"
#include "model/number_text.h"
#include "model/programme.h"
#include "model/run_error.h"

namespace quelm {
namespace {

std::string Volts(double v) {
    return NumberText(std::round(v * 1e6) / 1e6) + " V";
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// Linear interpolation of (e, i) along one branch at the potentials `at`. The branch's points
// are ordered by potential first, so a little noise on the potential does no harm; a target
// beyond the branch's ends (by less than half a step) takes the end value.
std::vector<double> Interpolate(std::vector<std::pair<double, double>> branch,
                                const std::vector<double>& at) {
    std::stable_sort(branch.begin(), branch.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> out;
    out.reserve(at.size());
    for (double e : at) {
        auto hi = std::lower_bound(branch.begin(), branch.end(), e,
                                   [](const auto& p, double v) { return p.first < v; });
        if (hi == branch.begin()) {
            out.push_back(branch.front().second);
        } else if (hi == branch.end()) {
            out.push_back(branch.back().second);
        } else {
            auto lo = hi - 1;
            const double span = hi->first - lo->first;
            const double w = span > 0 ? (e - lo->first) / span : 0.0;
            out.push_back(lo->second + w * (hi->second - lo->second));
        }
    }
    return out;
}

// The column the user chose as `what`, refused by name when there is none or it holds text.
const DataColumn& ChosenColumn(const DataTable& table, int k, const char* what) {
    if (k < 0 || k >= static_cast<int>(table.columns.size()))
        throw RunError(std::string("no ") + what + " column chosen");
    const DataColumn& c = table.columns[static_cast<std::size_t>(k)];
    if (c.text) throw RunError("column " + std::to_string(k + 1) + " (" + c.name + ") holds text");
    return c;
}

// The earlier import: one cycle cut to Estart -> vertex (-> Estart) and resampled onto the
// scan mode's uniform steps.
PreparedCurve PrepareScanModeCycle(const DataTable& table, const CurveChoice& choice,
                                   int maxPoints) {
    const auto columns = static_cast<int>(table.columns.size());
    const DataColumn& ec = ChosenColumn(table, choice.potentialColumn, "potential");
    const DataColumn& ic = ChosenColumn(table, choice.currentColumn, "current");
    if (choice.potentialColumn == choice.currentColumn)
        throw RunError("the potential and the current are the same column");
    if (choice.segment >= table.segments.size()) throw RunError("no cycle chosen");
    const DataSegment& seg = table.segments[choice.segment];
    const DataColumn* tc = table.timeColumn >= 0 && table.timeColumn < columns
                               ? &table.columns[static_cast<std::size_t>(table.timeColumn)]
                               : nullptr;

    CheckMeasuredPoints(table, ec, ic, seg);
    const double sign = (table.anodicPositive ? -1.0 : 1.0) * (choice.flipSign ? -1.0 : 1.0);
    std::vector<double> e, i, t;
    for (std::size_t r = seg.first; r < seg.first + seg.count && r < table.rows; ++r) {
        if (!std::isfinite(ec.values[r]) || !std::isfinite(ic.values[r])) continue;
        e.push_back(ec.values[r]);
        i.push_back(sign * ic.values[r]);
        t.push_back(tc ? tc->values[r] : std::nan(""));
    }
    if (e.size() < 3)
        throw RunError(seg.name + " holds " + std::to_string(e.size()) +
                       " points with both a potential and a current; a curve needs at least 3");

    PreparedCurve out;
    std::vector<double> steps;
    for (std::size_t k = 1; k < e.size(); ++k) steps.push_back(std::fabs(e[k] - e[k - 1]));
    const double step = Median(steps);
    if (!(step > 0))
        throw RunError("the potential does not change along " + seg.name +
                       " (its median step is 0)");

    // A rest at the start potential (open circuit, quiet time) is not part of the sweep.
    std::size_t begin = 0;
    while (begin + 1 < e.size() && std::fabs(e[begin + 1] - e[0]) < 0.3 * step) ++begin;
    if (begin > 0) {
        out.notes.push_back("Left out: the first " + std::to_string(begin) +
                            " points, at rest at " + Volts(e[0]) + " before the sweep.");
        out.cut = true;
    }

    // The vertex: the farthest point of the first pass (as ExperimentFromPotentials).
    std::vector<double> pass(e.begin() + static_cast<std::ptrdiff_t>(begin), e.end());
    const CurveExperiment shape = ExperimentFromPotentials(pass);
    const std::size_t turn = begin + static_cast<std::size_t>(shape.PointsPerSweep) - 1;
    const double estart = e[begin];
    const double vertex = e[turn];
    const double dir = vertex >= estart ? 1.0 : -1.0;
    if (std::fabs(vertex - estart) < 2 * step)
        throw RunError(seg.name + " sweeps less than two potential steps");

    // The reverse sweep runs from the vertex back to the start potential; whatever follows
    // (a sweep beyond the start, further cycles) is left out.
    bool cycle = turn + 2 < e.size();
    std::size_t end = turn;  // last point used
    if (cycle) {
        std::size_t k = turn + 1;
        double farthest = e[turn];
        while (k < e.size() && dir * (e[k] - estart) > 0.5 * step) {
            farthest = dir < 0 ? std::max(farthest, e[k]) : std::min(farthest, e[k]);
            ++k;
        }
        if (k < e.size()) {
            end = k;
            if (end + 1 < e.size()) {
                double beyond = e[end];
                for (std::size_t m = end; m < e.size(); ++m)
                    beyond = dir < 0 ? std::max(beyond, e[m]) : std::min(beyond, e[m]);
                out.notes.push_back(
                    "Left out: the last " + std::to_string(e.size() - 1 - end) + " points, from " +
                    Volts(e[end]) + " on (the sweep past the start potential to " + Volts(beyond) +
                    " and anything after it), which Quelm cannot simulate as one cycle.");
                out.cut = true;
            }
        } else {
            cycle = false;
            out.notes.push_back("Left out: the reverse sweep, which stops at " + Volts(farthest) +
                                " short of the start potential " + Volts(estart) +
                                "; imported as a single sweep.");
            out.cut = true;
        }
    } else if (turn + 1 < e.size()) {
        out.notes.push_back("Left out: the last point after the vertex.");
        out.cut = true;
    }

    // Uniform steps over the span; as many as the file has, or as the store holds.
    const double span = std::fabs(vertex - estart);
    int count = std::max(1, static_cast<int>(std::lround(span / step)));
    const int pointsPerSweepMax = cycle ? maxPoints / 2 : maxPoints;
    const std::size_t used = end - begin + 1;
    if (count + 1 > pointsPerSweepMax) {
        count = pointsPerSweepMax - 1;
        out.shrunk = true;
    }
    // The numbers as the Instrument dialog shows them (ShownNumber): the programme simulated
    // is the one displayed, and a session saved after the import reopens with it.
    const double Estart = ShownNumber(estart);
    const double Eend = ShownNumber(vertex);
    const double Estep = ShownNumber(span / count);
    const int pointsPerSweep = static_cast<int>(std::lround(std::fabs(Eend - Estart) / Estep)) + 1;

    double largest = 0.0, smallest = span;
    for (std::size_t k = begin + 1; k <= end; ++k) {
        const double d = std::fabs(e[k] - e[k - 1]);
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
    }
    if (out.shrunk)
        out.notes.push_back("Resampled: the " + std::to_string(used) +
                            " points are more than the " + std::to_string(maxPoints) +
                            " the curve store holds; the curve was resampled to " +
                            std::to_string(cycle ? 2 * pointsPerSweep : pointsPerSweep) +
                            " points with E step " + NumberText(Estep) + " V.");
    else if (largest - smallest > 0.02 * step || std::fabs(Estep - step) > 0.02 * step)
        out.notes.push_back("Resampled: the potential steps run from " + NumberText(smallest) +
                            " to " + NumberText(largest) +
                            " V; the curve was interpolated onto a uniform step of " +
                            NumberText(Estep) + " V along each branch.");

    std::vector<double> forwardAt;
    for (int k = 1; k <= pointsPerSweep; ++k) forwardAt.push_back(Estart + Estep * (k - 1) * dir);
    std::vector<std::pair<double, double>> forward, reverse;
    for (std::size_t k = begin; k <= turn; ++k) forward.emplace_back(e[k], i[k]);
    for (std::size_t k = turn; k <= end && cycle; ++k) reverse.emplace_back(e[k], i[k]);
    out.x = forwardAt;
    out.y = Interpolate(forward, forwardAt);
    if (cycle) {
        std::vector<double> reverseAt(forwardAt.rbegin(), forwardAt.rend());
        std::vector<double> back = Interpolate(reverse, reverseAt);
        out.x.insert(out.x.end(), reverseAt.begin(), reverseAt.end());
        out.y.insert(out.y.end(), back.begin(), back.end());
    }

    CurveExperiment& x = out.experiment;
    x.Technique = TechniqueId::kSweep;
    x.Estart = Estart;
    x.Eend = Eend;
    x.Estep = Estep;
    x.ScanMode = cycle ? 1.0 : 0.5;
    x.NP = static_cast<int>(out.x.size());
    x.PointsPerSweep = pointsPerSweep;
    // The scan rate: the forward sweep's span over its duration, else the header's value.
    const double duration = std::fabs(t[turn] - t[begin]);
    if (std::isfinite(duration) && duration > 0) {
        x.ScanRate = std::fabs(e[turn] - e[begin]) / duration;
        out.scanRateKnown = true;
    } else if (table.headerScanRate > 0) {
        x.ScanRate = table.headerScanRate;
        out.scanRateKnown = true;
    }
    return out;
}

// The rows of the chosen cycles (all of them, one after the other, or the one chosen) with
// both a potential and a current, the current in Quelm's sign.
struct ChosenRows {
    std::vector<double> e, i, t;
    std::string name;  // "the file" or the cycle's name, for messages
};

ChosenRows RowsOf(const DataTable& table, const CurveChoice& choice) {
    const auto columns = static_cast<int>(table.columns.size());
    const DataColumn& ec = ChosenColumn(table, choice.potentialColumn, "potential");
    const DataColumn& ic = ChosenColumn(table, choice.currentColumn, "current");
    if (choice.potentialColumn == choice.currentColumn)
        throw RunError("the potential and the current are the same column");
    if (table.segments.empty() || (!choice.allCycles && choice.segment >= table.segments.size()))
        throw RunError("no cycle chosen");
    const DataColumn* tc = table.timeColumn >= 0 && table.timeColumn < columns
                               ? &table.columns[static_cast<std::size_t>(table.timeColumn)]
                               : nullptr;
    const double sign = (table.anodicPositive ? -1.0 : 1.0) * (choice.flipSign ? -1.0 : 1.0);
    ChosenRows out;
    out.name = choice.allCycles && table.segments.size() > 1 ? "the file"
                                                             : table.segments[choice.segment].name;
    // Cycles found from the potentials share their turning row: each row is taken once.
    std::size_t next = 0;
    for (std::size_t s = 0; s < table.segments.size(); ++s) {
        if (!choice.allCycles && s != choice.segment) continue;
        const DataSegment& seg = table.segments[s];
        CheckMeasuredPoints(table, ec, ic, seg);
        std::size_t end = seg.first + seg.count;
        // One cycle alone ends before the row the next one starts with.
        if (!choice.allCycles && s + 1 < table.segments.size())
            end = std::min(end, std::max(seg.first + 1, table.segments[s + 1].first));
        for (std::size_t r = std::max(seg.first, next); r < end && r < table.rows; ++r) {
            next = r + 1;
            if (!std::isfinite(ec.values[r]) || !std::isfinite(ic.values[r])) continue;
            out.e.push_back(ec.values[r]);
            out.i.push_back(sign * ic.values[r]);
            out.t.push_back(tc ? tc->values[r] : std::nan(""));
        }
    }
    if (out.e.size() < 3)
        throw RunError(out.name + " holds " + std::to_string(out.e.size()) +
                       " points with both a potential and a current; a curve needs at least 3");
    return out;
}

std::string Millivolts(double volts) {
    return NumberText(std::round(volts * 1e9) / 1e6) + " mV";
}

// The waveform and sampling of the import, and the sentence that says which and why: the
// header's sampling where the file records it, else the Import dialog's.
void TakeWaveform(const DataTable& table, const CurveChoice& choice, PreparedCurve& out) {
    CurveExperiment& x = out.experiment;
    x.Waveform = choice.waveform;
    if (choice.waveform == SweepWaveform::kLinearRamp) {
        out.waveformNote = "The waveform: linear ramp, as chosen in the Import dialog.";
        return;
    }
    const std::string step = "The waveform: staircase of " + Millivolts(x.Estep) +
                             " steps (the potential step of the file's points), ";
    auto mean = [](double fraction, int count) {
        return "its current the mean of " + std::to_string(count) + " samples over the last " +
               NumberText(std::round(fraction * 1000.0) / 10.0) + " % of each step";
    };
    x.SampleCount = choice.sampleCount;
    x.SampleFraction = choice.sampleFraction;
    const bool averaged = table.headerSampleFraction > 0.0 ||
                          (!table.headerEndOfStep && choice.sampling == StepSampling::kAverage);
    if (averaged && !(x.SampleCount >= 1 && x.SampleCount <= kMaxStepSamples))
        throw RunError("the staircase's sampling needs a whole number of 1 to " +
                       std::to_string(kMaxStepSamples) + " samples");
    if (table.headerSampleFraction > 0.0) {
        x.Sampling = StepSampling::kAverage;
        x.SampleFraction = table.headerSampleFraction;
        out.waveformNote = step + mean(x.SampleFraction, x.SampleCount) + ", as " +
                           table.headerSampling +
                           " record it (the samples as in the Import dialog).";
    } else if (table.headerEndOfStep) {
        x.Sampling = StepSampling::kEndOfStep;
        out.waveformNote =
            step + "sampled at the end of each step, as " + table.headerSampling + " records it.";
    } else {
        x.Sampling = choice.sampling;
        if (x.Sampling == StepSampling::kAverage &&
            !(x.SampleFraction > 0.0 && x.SampleFraction <= 1.0))
            throw RunError(
                "the staircase's sampling needs a last part of the step above 0 and "
                "up to 100 %");
        out.waveformNote =
            step +
            (x.Sampling == StepSampling::kEndOfStep ? std::string("sampled at the end of each step")
                                                    : mean(x.SampleFraction, x.SampleCount)) +
            ", as the Import dialog says: the file does not record the sampling.";
    }
}

// The whole programme the file recorded, on the file's own points: the rest at the first
// potential (points that do not move) becomes a hold, every pass between two turning points
// a ramp, every chosen cycle one after the other. The points lie on the lattice of the file's
// potential step anchored at the first potential (model/programme.h), so a staircase's
// points are the file's own and a ramp that starts one step past a turning point does not
// repeat it. Points off that lattice are interpolated along their ramp, and a file with more
// points than the store holds is laid on a coarser step; both are said.
PreparedCurve PrepareWholeProgramme(const DataTable& table, const CurveChoice& choice,
                                    int maxPoints) {
    const ChosenRows rows = RowsOf(table, choice);
    const std::vector<double>& e = rows.e;
    const std::size_t n = e.size();
    PreparedCurve out;

    std::vector<double> moves;
    for (std::size_t k = 1; k < n; ++k)
        if (std::fabs(e[k] - e[k - 1]) > 1e-9) moves.push_back(std::fabs(e[k] - e[k - 1]));
    const double typical = Median(moves);
    if (!(typical > 0))
        throw RunError("the potential does not change along " + rows.name +
                       " (its median step is 0)");

    // The rest at the start potential (open circuit, quiet time): points that do not move.
    std::size_t begin = 0;
    while (begin + 1 < n && std::fabs(e[begin + 1] - e[0]) < 0.3 * typical) ++begin;

    // The turning points: the farthest point of each pass, once the potential is more than
    // 2.5 steps on its way back (so noise on the potential turns nothing).
    const double hysteresis = 2.5 * typical;
    double dir = 0.0;
    for (std::size_t k = begin + 1; k < n && dir == 0.0; ++k)
        if (std::fabs(e[k] - e[begin]) > hysteresis) dir = e[k] > e[begin] ? 1.0 : -1.0;
    if (dir == 0.0) throw RunError(rows.name + " sweeps less than two potential steps");
    std::vector<std::size_t> ends;  // the last row of each ramp
    {
        double d = dir;
        std::size_t far = begin;
        for (std::size_t k = begin + 1; k < n; ++k) {
            if (d * (e[k] - e[far]) > 0) {
                far = k;
            } else if (d * (e[far] - e[k]) > hysteresis) {
                ends.push_back(far);
                d = -d;
                std::size_t next = far + 1;
                for (std::size_t j = far + 1; j <= k; ++j)
                    if (d * (e[j] - e[next]) > 0) next = j;
                far = next;
            }
        }
        ends.push_back(far);
        if (far + 1 < n) ends.push_back(n - 1);  // a last short way back
    }

    // The step: the way the ramps go over the intervals that move, which a staircase's rounded
    // potentials (1 mV written as .000999...) do not bias.
    double path = 0.0;
    std::size_t intervals = 0;
    for (std::size_t k = begin + 1; k < n; ++k) {
        if (std::fabs(e[k] - e[k - 1]) <= 0.5 * typical) continue;
        ++intervals;
        path += std::fabs(e[k] - e[k - 1]);
    }
    {
        // Telescoped along each ramp, so noise on a monotone staircase cancels.
        double way = 0.0;
        std::size_t first = begin;
        for (std::size_t end : ends) {
            way += std::fabs(e[end] - e[first]);
            if (end + 1 < n) way += std::fabs(e[end + 1] - e[end]);
            first = end + 1;
        }
        if (way > 0.0 && way <= path) path = way;
    }
    if (intervals == 0)
        throw RunError("the potential does not change along " + rows.name +
                       " (its median step is 0)");
    double fileStep = path / static_cast<double>(intervals);
    const double wayStep = fileStep;
    // The applied potentials E(k) = origin + step k: a least-squares line through the points
    // against their lattice index, so noise on a measured potential neither moves the
    // lattice's origin nor its step.
    double origin = e[begin];
    for (int pass = 0; pass < 2; ++pass) {
        double sk = 0.0, se = 0.0, skk = 0.0, ske = 0.0, m = 0.0;
        for (std::size_t r = begin; r < n; ++r) {
            const double k = static_cast<double>(std::lround((e[r] - origin) / fileStep * dir));
            sk += k;
            se += e[r];
            skk += k * k;
            ske += k * e[r];
            m += 1.0;
        }
        const double det = m * skk - sk * sk;
        if (!(det > 0.0)) break;
        const double slope = (m * ske - sk * se) / det;
        // A line far from the steps the ramps take is no lattice of them: keep the mean step.
        if (!(std::fabs(dir * slope / wayStep - 1.0) < 0.1)) break;
        origin = (se - slope * sk) / m;
        fileStep = dir * slope;
    }
    // On the numbers the Instrument dialog shows, as in PrepareScanModeCycle.
    origin = ShownNumber(origin);
    fileStep = ShownNumber(fileStep);

    // The lattice: the file's step, or a multiple of it when the store cannot hold the points.
    auto laidCount = [&](double step, int multiple) {
        std::size_t count =
            (begin + static_cast<std::size_t>(multiple) - 1) / static_cast<std::size_t>(multiple);
        std::size_t first = begin;
        for (std::size_t end : ends) {
            const long a = std::lround((e[first] - origin) / step * dir);
            const long b = std::lround((e[end] - origin) / step * dir);
            count += static_cast<std::size_t>(std::labs(b - a) + 1);
            first = end + 1;
        }
        return count;
    };
    int multiple = 1;
    double step = fileStep;
    while (laidCount(step, multiple) > static_cast<std::size_t>(maxPoints)) {
        ++multiple;
        step = ShownNumber(fileStep * multiple);
        if (multiple > 1000) throw RunError(rows.name + " holds more points than can be laid out");
    }
    const std::size_t holdPoints =
        begin == 0 ? 0 : (begin + static_cast<std::size_t>(multiple) - 1) / multiple;
    out.shrunk = multiple > 1;
    auto lattice = [&](double E) { return std::lround((E - origin) / step * dir); };
    auto potential = [&](long k) {
        return k >= 0 ? origin + step * static_cast<double>(k) * dir
                      : origin + step * static_cast<double>(-k) * -dir;
    };

    // The scan rate: the first ramp's span over its duration, else the header's value.
    CurveExperiment& x = out.experiment;
    x.Technique = TechniqueId::kSweep;
    const double duration = std::fabs(rows.t[ends.front()] - rows.t[begin]);
    if (std::isfinite(duration) && duration > 0) {
        x.ScanRate = std::fabs(e[ends.front()] - e[begin]) / duration;
        out.scanRateKnown = true;
    } else if (table.headerScanRate > 0) {
        x.ScanRate = table.headerScanRate;
        out.scanRateKnown = true;
    } else {
        x.ScanRate = 1.0;  // for the holds' durations until the import gives the rate
    }

    // The segments and the currents on their points.
    std::vector<ProgrammeSegment> segments;
    std::vector<double> y;
    std::size_t interpolated = 0;
    if (holdPoints > 0) {
        segments.push_back({ProgrammeSegment::Kind::kHold, origin, origin,
                            static_cast<double>(holdPoints) * step / x.ScanRate});
        for (std::size_t k = 0; k < begin; k += static_cast<std::size_t>(multiple))
            y.push_back(rows.i[k]);
    }
    std::size_t first = begin;
    int pointsPerSweep = 0;
    for (std::size_t r = 0; r < ends.size(); ++r) {
        const std::size_t end = ends[r];
        const long a = lattice(e[first]);
        const long b = lattice(e[end]);
        const long d = b >= a ? 1 : -1;
        // The ends as the segment table shows them (15 digits): they only name lattice points.
        segments.push_back({ProgrammeSegment::Kind::kRamp, ShownNumber(potential(a)),
                            ShownNumber(potential(b)), 0.0});
        const std::size_t count = static_cast<std::size_t>(std::labs(b - a) + 1);
        bool own = count == end - first + 1;
        for (std::size_t k = first; own && k <= end; ++k)
            own = lattice(e[k]) == a + d * static_cast<long>(k - first);
        if (own) {
            for (std::size_t k = first; k <= end; ++k) y.push_back(rows.i[k]);
        } else {
            std::vector<std::pair<double, double>> branch;
            for (std::size_t k = first; k <= end; ++k) branch.emplace_back(e[k], rows.i[k]);
            std::vector<double> at;
            for (long k = a;; k += d) {
                at.push_back(potential(k));
                if (k == b) break;
            }
            const std::vector<double> v = Interpolate(branch, at);
            y.insert(y.end(), v.begin(), v.end());
            interpolated += end - first + 1;
        }
        if (r == 0) pointsPerSweep = static_cast<int>(y.size());
        first = end + 1;
    }

    // One sweep without a rest is the single scan mode; anything else a programme of segments.
    const bool single = segments.size() == 1;
    ParameterSet laid;
    laid.Estep = step;
    laid.ScanRate = x.ScanRate;
    laid.Segments = segments;
    const ProgrammePoints points = LayProgramme(laid, maxPoints);
    if (points.E.size() != y.size())
        throw RunError("the programme of " + rows.name + " lays " +
                       std::to_string(points.E.size()) + " points for its " +
                       std::to_string(y.size()) + " currents");
    out.x = points.E;
    out.y = y;
    x.Estart = origin;
    x.Eend = segments[holdPoints > 0 ? 1 : 0].Eend;
    x.Estep = step;
    x.ScanMode = ends.size() >= 2 ? 1.0 : 0.5;
    x.NP = static_cast<int>(y.size());
    x.PointsPerSweep = pointsPerSweep;
    if (!single) x.Segments = segments;
    x.RestTime = table.headerRestTime;

    if (holdPoints > 0)
        out.notes.push_back("The rest: the first " + std::to_string(begin) + " points, at " +
                            Volts(origin) + " before the sweep, are simulated as a hold there.");
    if (x.RestTime > 0.0)
        out.notes.push_back("The rest before the first point: " + NumberText(x.RestTime) +
                            " s at " + Volts(origin) + ", as the header records it.");
    if (out.shrunk)
        out.notes.push_back("Resampled: the " + std::to_string(n) + " points are more than the " +
                            std::to_string(maxPoints) +
                            " the curve store holds; the curve was "
                            "resampled to " +
                            std::to_string(y.size()) + " points with E step " + NumberText(step) +
                            " V, " + std::to_string(multiple) + " times the file's " +
                            NumberText(fileStep) + " V (a staircase is simulated with that step).");
    else if (interpolated > 0)
        out.notes.push_back("Resampled: " + std::to_string(interpolated) + " of the " +
                            std::to_string(n) + " points do not lie on the file's step of " +
                            NumberText(step) +
                            " V from the first potential; their ramps were interpolated onto it.");
    if (!choice.allCycles && table.segments.size() > 1)
        out.notes.push_back("Imported " + rows.name + " of the file's " +
                            std::to_string(table.segments.size()) +
                            " cycles, as chosen; it is simulated from the bulk solution.");
    TakeWaveform(table, choice, out);
    return out;
}

}  // namespace

PreparedCurve PrepareMeasuredCurve(const DataTable& table, const CurveChoice& choice,
                                   int maxPoints) {
    if (choice.cutToScanMode) {
        CurveChoice one = choice;
        if (one.allCycles) one.segment = 0;
        return PrepareScanModeCycle(table, one, maxPoints);
    }
    return PrepareWholeProgramme(table, choice, maxPoints);
}

void SetPreparedScanRate(PreparedCurve& curve, double scanRate) {
    CurveExperiment& x = curve.experiment;
    for (ProgrammeSegment& s : x.Segments)
        if (s.kind == ProgrammeSegment::Kind::kHold) s.duration *= x.ScanRate / scanRate;
    x.ScanRate = scanRate;
}

}  // namespace quelm
