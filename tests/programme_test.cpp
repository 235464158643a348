// Potential programmes of segments: the scan modes written as segments give the very points
// and curves of the scan modes; a programme of several vertices, cycles, a hold and a rest is
// simulated as the concatenation of its segments (against the exact superposition of its
// steps for a reversible couple: Christie and Lingane, J. Electroanal. Chem. 10 (1965) 176);
// the Instrument dialog reads vertices and cycles or a segment table, and refuses what it
// cannot mean.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analytic_setup.h"
#include "app/program_state.h"
#include "digital_reference.h"
#include "dialogs/form_ins.h"
#include "model/engine_name.h"
#include "model/programme.h"

namespace quelm {
namespace {

using namespace digital_reference;

struct ProgrammeRun {
    std::vector<double> x, y;
    std::vector<std::string> messages;
};

ProgrammeRun SimulateAll(const ParameterSet& p, const MechanismTables& mech) {
    RecordingMessages messages;
    const SimulationServices services = digital_setup::DigitalServices(messages);
    auto store = std::make_unique<CurveStore>();
    PlotLimits limits;
    SimulateCurve(p, mech, *store, limits, services);
    ProgrammeRun out;
    out.messages = messages.shown;
    for (int i = 1; i <= store->NP; ++i) {
        out.x.push_back(store->X(i));
        out.y.push_back(store->Y(i, store->CurrentCurve));
    }
    return out;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

ParameterSet Sweep(bool digital, bool staircase) {
    ParameterSet p = Reversible();
    p.ScanRate = 0.1;
    p.Estep = 0.005;
    p.td = p.Estep / p.ScanRate;
    if (staircase) p.Waveform = SweepWaveform::kStaircase;
    if (!digital) {
        const ParameterSet a = analytic_setup::AnalyticParams(11);
        p.Digital = false;
        p.Mechanism = a.Mechanism;
        p.CaseCode = a.CaseCode;
        p.EarlierForms = false;
    }
    return p;
}

const MechanismTables& MechanismOf(const ParameterSet& p) {
    static const MechanismTables digital = digital_setup::SchemeAB();
    static const MechanismTables analytic = analytic_setup::SimpleCharge();
    return p.Digital ? digital : analytic;
}

TEST(Programme, TheScanModesAsSegmentsGiveTheSamePointsAndCurvesBitForBit) {
    for (double mode : {0.5, 1.0, 2.0}) {
        for (bool digital : {true, false}) {
            for (bool staircase : {false, true}) {
                ParameterSet classic = Sweep(digital, staircase);
                classic.ScanMode = mode;
                // A span that is no whole number of steps: the last point is not E end.
                classic.Eend = -0.3012;
                ParameterSet segments = classic;
                std::vector<double> vertices{classic.Estart, classic.Eend};
                if (mode >= 1.0) vertices.push_back(classic.Estart);
                segments.Segments = VertexProgramme(vertices, mode == 2.0 ? 2 : 1);
                SCOPED_TRACE(EngineName(classic) + ", scan mode " + std::to_string(mode));
                const ProgrammeRun a = SimulateAll(classic, MechanismOf(classic));
                const ProgrammeRun b = SimulateAll(segments, MechanismOf(segments));
                ASSERT_TRUE(a.messages.empty()) << a.messages.front();
                ASSERT_TRUE(b.messages.empty()) << b.messages.front();
                EXPECT_TRUE(SameBits(a.x, b.x));
                EXPECT_TRUE(SameBits(a.y, b.y));
            }
        }
    }
}

// The staircase reference of a programme's points: point i is the step to E[i] lasting its
// time (td, or none for a turning point written twice), after a rest at E[0]; sampled at the
// end of each step. Superposition of Cottrell responses (SuperposedCurrent).
std::vector<double> ProgrammeReference(const ParameterSet& p, const ProgrammePoints& points) {
    const double td = p.Estep / p.ScanRate;
    std::vector<double> E{points.E.front()}, starts{0.0}, out;
    double t = p.RestTime;
    for (std::size_t i = 0; i < points.E.size(); ++i) {
        const bool takesTime = i == 0 || points.held[i] || points.E[i] != points.E[i - 1];
        if (!takesTime) {
            out.push_back(out.back());
            continue;
        }
        E.push_back(points.E[i]);
        starts.push_back(t);
        t += td;
        out.push_back(SuperposedCurrent(p, E, starts, t));
    }
    return out;
}

TEST(Programme, SeveralVerticesCyclesAHoldAndARestAreTheConcatenationOfTheirSegments) {
    // 0.3 -> -0.1 (the wave at 0.1 V), hold 1 s, -> 0.2, -> 0, twice; a rest of 3 s first.
    const std::vector<ProgrammeSegment> cycle = {
        {ProgrammeSegment::Kind::kRamp, 0.3, -0.1, 0.0},
        {ProgrammeSegment::Kind::kHold, -0.1, -0.1, 1.0},
        {ProgrammeSegment::Kind::kRamp, -0.1, 0.2, 0.0},
        {ProgrammeSegment::Kind::kRamp, 0.2, 0.0, 0.0},
        {ProgrammeSegment::Kind::kRamp, 0.0, 0.3, 0.0}};
    std::vector<ProgrammeSegment> programme;
    for (int c = 0; c < 2; ++c) programme.insert(programme.end(), cycle.begin(), cycle.end());

    // The points are the segments' own, one after the other.
    ParameterSet p = Sweep(true, true);
    p.Segments = programme;
    p.RestTime = 3.0;
    const ProgrammePoints points = LayProgramme(p, kMaxPoints);
    std::vector<double> joined;
    for (const ProgrammeSegment& s : programme) {
        ParameterSet one = p;
        one.Segments = {s};
        const ProgrammePoints own = LayProgramme(one, kMaxPoints);
        joined.insert(joined.end(), own.E.begin(), own.E.end());
    }
    ASSERT_EQ(points.E.size(), joined.size());
    for (std::size_t i = 0; i < joined.size(); ++i) EXPECT_NEAR(points.E[i], joined[i], 1e-12);
    EXPECT_EQ(points.E.size(), 2u * (81 + 20 + 61 + 41 + 61));

    // The staircase on both paths against the superposition of its steps.
    const std::vector<double> reference = ProgrammeReference(p, points);
    double peak = 0.0;
    for (double r : reference) peak = std::max(peak, std::fabs(r));
    for (bool digital : {true, false}) {
        ParameterSet q = Sweep(digital, true);
        q.Segments = programme;
        q.RestTime = 3.0;
        SCOPED_TRACE(EngineName(q));
        const ProgrammeRun run = SimulateAll(q, MechanismOf(q));
        ASSERT_TRUE(run.messages.empty()) << run.messages.front();
        ASSERT_EQ(run.y.size(), reference.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < reference.size(); ++i)
            worst = std::max(worst, std::fabs(run.y[i] - reference[i]) / peak);
        std::printf("%s: largest deviation %.3f %% of the peak\n", EngineName(q).c_str(),
                    100.0 * worst);
        EXPECT_LT(worst, 3e-3);
    }

    // The linear ramp: the two paths agree on the whole programme as on one sweep (measured
    // 0.50 % of the peak on the rising part of the first wave, where the analytic path's one
    // node per 5 mV lags; 0.3 % at the peak, as on a single sweep).
    ProgrammeRun ramps[2];
    for (bool digital : {true, false}) {
        ParameterSet q = Sweep(digital, false);
        q.Segments = programme;
        q.RestTime = 3.0;
        ramps[digital ? 0 : 1] = SimulateAll(q, MechanismOf(q));
        ASSERT_TRUE(ramps[digital ? 0 : 1].messages.empty());
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < ramps[0].y.size(); ++i)
        worst = std::max(worst, std::fabs(ramps[0].y[i] - ramps[1].y[i]) / peak);
    std::printf("linear ramp, digital against analytic: %.3f %% of the peak\n", 100.0 * worst);
    EXPECT_LT(worst, 1e-2);
}

TEST(Programme, TheInstrumentDialogReadsVerticesCyclesAndSegmentsAndRefusesNonsense) {
    MessageLog log;
    ProgramState s(Platform{&log});
    FormIns& ins = s.formIns;
    ins.txtVertices.SetText("0.3, -0.3 0.5;0.3");
    ins.txtCycles.SetText("2");
    ins.txtRest.SetText("5");
    ASSERT_TRUE(ins.OK());
    EXPECT_EQ(s.params.Segments.size(), 6u);
    EXPECT_EQ(s.params.Segments[2].Ebegin, 0.5);
    EXPECT_EQ(s.params.RestTime, 5.0);
    EXPECT_EQ(s.params.Estart, 0.3);
    EXPECT_EQ(s.params.Eend, -0.3);

    // The segment table wins over the vertices; a hold reads its time.
    ins.txtSegments.SetText("ramp 0.2 -0.2; hold -0.2 4 ; ramp -0.2 0.2");
    ins.txtCycles.SetText("1");
    ASSERT_TRUE(ins.OK());
    ASSERT_EQ(s.params.Segments.size(), 3u);
    EXPECT_EQ(s.params.Segments[1].kind, ProgrammeSegment::Kind::kHold);
    EXPECT_EQ(s.params.Segments[1].duration, 4.0);
    // Shown and read back: the same numbers.
    const std::vector<ProgrammeSegment> shown = {
        {ProgrammeSegment::Kind::kRamp, 0.1 + 0.2, -0.30000000000000004, 0.0}};
    ins.ShowProgramme(shown);
    ASSERT_TRUE(ins.OK());
    EXPECT_EQ(s.params.Segments, shown);

    const ParameterSet before = s.params;
    const struct {
        const char *vertices, *cycles, *segments, *rest, *says;
    } faults[] = {{"0.3 x", "1", "", "0", "the vertex \"x\" is not a number"},
                  {"0.3", "1", "", "0", "two potentials at least"},
                  {"0.3 -0.3", "0", "", "0", "Cycles must be a whole number"},
                  {"0.3 -0.3", "1.5", "", "0", "Cycles must be a whole number"},
                  {"", "1", "ramp 0.3", "0", "is not \"ramp E1 E2\" or \"hold E t\""},
                  {"", "1", "hold 0.3 0", "0", "holds for no time"},
                  {"", "1", "sweep 0.3 0.2", "0", "is not \"ramp E1 E2\""},
                  {"0.3 -0.3", "1", "", "-1", "the rest must not be negative"}};
    for (const auto& f : faults) {
        log.messages.clear();
        ins.txtVertices.SetText(f.vertices);
        ins.txtCycles.SetText(f.cycles);
        ins.txtSegments.SetText(f.segments);
        ins.txtRest.SetText(f.rest);
        EXPECT_FALSE(ins.OK()) << f.says;
        ASSERT_EQ(log.messages.size(), 1u) << f.says;
        EXPECT_EQ(log.messages[0].rfind(kProgrammeError, 0), 0u) << log.messages[0];
        EXPECT_NE(log.messages[0].find(f.says), std::string::npos) << log.messages[0];
        EXPECT_EQ(s.params.Segments, before.Segments);
    }

    // Empty vertices and segments: the scan mode's programme, as always.
    ins.txtVertices.SetText("");
    ins.txtSegments.SetText("");
    ins.txtCycles.SetText("1");
    ins.txtRest.SetText("0");
    ASSERT_TRUE(ins.OK());
    EXPECT_TRUE(s.params.Segments.empty());
}

}  // namespace
}  // namespace quelm
