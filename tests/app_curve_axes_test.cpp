// Every curve keeps its own potentials: a later simulation of another programme or an import
// under Overlap never changes how an earlier curve is drawn, what Find Peak, the half-wave
// search, a transform or Export Curve make of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/peaks.h"
#include "analytic/simulate_curve.h"
#include "app/program_state.h"
#include "display/plot_curves.h"
#include "display/recording_surface.h"
#include "program_fixture.h"

namespace quelm {
namespace {

// The dots, line ends and squares drawn in one curve's ink, in the data's coordinates.
class CurveInkSurface final : public RecordingSurface {
  public:
    explicit CurveInkSurface(int curve) : curve_(curve) {}
    void Clear() override {
        RecordingSurface::Clear();
        points.clear();
    }
    void SetInk(Ink ink, int curve) override { mine_ = ink == Ink::kCurve && curve == curve_; }
    void Pixel(double x, double y) override {
        if (mine_) points.emplace_back(x, y);
    }
    void Line(double x1, double y1, double x2, double y2) override {
        (void)x1;
        (void)y1;
        if (mine_) points.emplace_back(x2, y2);
    }
    // A square's centre, the point it marks.
    void Rectangle(double x1, double y1, double x2, double y2) override {
        if (mine_) points.emplace_back(0.5 * (x1 + x2), 0.5 * (y1 + y2));
    }
    std::vector<std::pair<double, double>> points;

  private:
    int curve_;
    bool mine_ = false;
};

std::vector<double> Axis(const CurveStore& store) {
    std::vector<double> x;
    for (int i = 1; i <= store.NP; ++i) x.push_back(store.X(i));
    return x;
}

struct Fixture : TestProgram {
    CurveStore& store = *state.store;
    std::string csv = testing::TempDir() + std::to_string(getpid()) + "_quelm_curve_axes.csv";

    Fixture() {
        state.formMech.CheckDigital.SetValue(false);
        state.formIns.ComboScan.SetListIndex(1);  // cycle
        state.formOption.CheckLegend.SetValue(false);  // its swatches are squares too
    }
    ~Fixture() { std::remove(csv.c_str()); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void Simulate(const char* estart, const char* eend, const char* estep) {
        state.formIns.Estart.SetText(estart);
        state.formIns.Eend.SetText(eend);
        state.formIns.Estep.SetText(estep);
        ASSERT_TRUE(state.RunCommand("mnuSimulate"));
        ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    }

    // What the program makes of curve `c` now: its drawing, its peaks, its half-wave line and
    // its exported file.
    struct Reading {
        std::vector<std::pair<double, double>> drawn;
        std::vector<double> peakE;
        std::string halfWave;
        std::string exported;
    };
    Reading Read(int c) {
        Reading r;
        CurveInkSurface surface(c);
        state.DrawPlotOn(surface);
        r.drawn = surface.points;
        EXPECT_TRUE(state.RunCommand("mnuFindPeak"));
        for (int k = 1; k <= state.lastPeaks->Count[c]; ++k)
            r.peakE.push_back(state.lastPeaks->PeakE(k, c));
        EXPECT_TRUE(state.RunCommand("mnuFindHalfwaveE"));
        const std::string prefix = "Peak  " + std::to_string(c) + " :";
        for (const std::string& line : state.resultText.Lines())
            if (line.rfind(prefix, 0) == 0 && line.find("E1/2") != std::string::npos)
                r.halfWave = line;
        const int current = store.CurrentCurve;
        store.CurrentCurve = c;
        files.names.push_back(csv);
        EXPECT_TRUE(state.RunCommand("mnuExport"));
        store.CurrentCurve = current;
        std::ifstream in(csv);
        std::stringstream text;
        text << in.rdbuf();
        r.exported = text.str();
        EXPECT_TRUE(log.messages.empty()) << log.messages.front();
        return r;
    }
};

void ExpectSame(const Fixture::Reading& was, const Fixture::Reading& now, const char* after) {
    SCOPED_TRACE(after);
    // The squares' centres come from the frame's ranges: equal to rounding.
    ASSERT_EQ(now.drawn.size(), was.drawn.size());
    for (std::size_t i = 0; i < now.drawn.size(); ++i) {
        ASSERT_NEAR(now.drawn[i].first, was.drawn[i].first, 1e-12) << i;
        ASSERT_NEAR(now.drawn[i].second, was.drawn[i].second, 1e-18) << i;
    }
    EXPECT_EQ(now.peakE, was.peakE);
    EXPECT_EQ(now.halfWave, was.halfWave);
    EXPECT_EQ(now.exported, was.exported);
}

TEST(CurveAxes, LaterProgrammesAndImportsLeaveEarlierCurvesAlone) {
    Fixture f;
    f.Simulate(".4", "-.2", ".001");
    const Fixture::Reading first = f.Read(1);
    ASSERT_EQ(first.drawn.size(), 1202u);
    ASSERT_EQ(first.peakE.size(), 2u);  // the cathodic and the anodic peak of the cycle
    ASSERT_FALSE(first.halfWave.empty());

    f.state.formOption.overlap.SetValue(true);
    f.Simulate(".6", "-.2", ".002");
    ASSERT_EQ(f.store.CurveCount, 2);
    ASSERT_EQ(f.store.NP, 802);
    ExpectSame(first, f.Read(1), "a second simulation from 0.6 V at 2 mV steps");
    const Fixture::Reading second = f.Read(2);
    EXPECT_EQ(second.drawn.size(), 802u);
    EXPECT_EQ(second.drawn.front().first, 0.6);

    // An instrument's file of yet another programme as curve 3.
    ASSERT_TRUE(f.state.RunCommand("mnuImportData"));
    f.state.formImport.txtFile.SetText(std::string(QUELM_SOURCE_DIR) +
                                       "/tests/data/import/eclab_cv.mpt");
    f.state.formImport.cmdOK_Click();
    ASSERT_TRUE(f.log.messages.empty()) << f.log.messages.front();
    ASSERT_EQ(f.store.CurveCount, 3);
    ExpectSame(first, f.Read(1), "an import");
    ExpectSame(second, f.Read(2), "an import");

    // A transform of curve 1 now is the transform it had on its own programme.
    auto fresh = std::make_unique<Fixture>();
    fresh->Simulate(".4", "-.2", ".001");
    ASSERT_TRUE(fresh->state.RunCommand("mnuDerivative"));
    f.store.CurrentCurve = 1;
    ASSERT_TRUE(f.state.RunCommand("mnuDerivative"));
    ASSERT_TRUE(f.log.messages.empty()) << f.log.messages.front();
    for (int i = 1; i <= 1202; ++i) ASSERT_EQ(f.store.Y(i, 1), fresh->store.Y(i, 1)) << i;
}

TEST(CurveAxes, AFailedSimulationLeavesTheSharedAxisAsItWas) {
    Fixture f;
    f.Simulate(".4", "-.2", ".001");
    const std::vector<double> before = Axis(f.store);
    f.state.formOption.overlap.SetValue(true);
    // The analytic path refuses a set without a case code after the new axis was built.
    f.state.formIns.Estart.SetText(".6");
    f.state.formIns.Estep.SetText(".002");
    ASSERT_TRUE(f.state.TransferParameters());
    ParameterSet p = f.state.params;
    p.CaseCode.reset();
    SimulationServices services;
    services.messages = f.state.platform.messages;
    services.overlap = true;
    SimulateCurve(p, f.state.tables, f.store, f.state.Limits(), services);
    EXPECT_FALSE(f.log.messages.empty());
    EXPECT_EQ(f.store.CurveCount, 1);
    EXPECT_EQ(Axis(f.store), before);
}

}  // namespace
}  // namespace quelm
