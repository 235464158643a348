#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "files/csv.h"
#include "model/constants.h"
#include "model/number_text.h"
#include "program_fixture.h"

namespace quelm {
namespace {

struct Fixture : TestProgram {
    CurveStore& store = *state.store;

    double PeakOf(int curve) const {
        double peak = 0;
        for (int i = store.FirstPoint; i <= store.LastPoint; ++i)
            peak = std::max(peak, store.Y(i, curve));
        return peak;
    }
};

TEST(SimulateCommand, AnalyticLinearSweepFromTheInitialState) {
    Fixture f;
    f.state.formMech.CheckDigital.SetValue(false);
    ASSERT_TRUE(f.state.RunCommand("mnuSimulate"));
    EXPECT_TRUE(f.log.messages.empty());
    EXPECT_EQ(f.state.params.CaseCode, 11);
    EXPECT_EQ(f.store.NP, 121);
    EXPECT_EQ(f.store.FirstPoint, 1);
    EXPECT_EQ(f.store.LastPoint, 121);
    EXPECT_EQ(f.store.CurveCount, 1);
    EXPECT_EQ(f.store.CurrentCurve, 1);
    EXPECT_DOUBLE_EQ(f.store.X(1), 0.3);
    EXPECT_NEAR(f.store.X(121), -0.3, 1e-12);
    for (int i = 1; i <= 121; ++i) EXPECT_EQ(f.store.Y(i, 1), f.store.W(i, 2));
    // A reversible reduction: peak 0.4463 n F A C sqrt(n f v D), with the pre-equilibrated
    // concentration 9.996e-4 M = 9.996e-7 mol/cm3.
    const ParameterSet& p = f.state.params;
    double expected = 0.4463 * kFaraday * 1 * 9.996e-7 * std::sqrt(p.f * 0.01 * 1e-5);
    EXPECT_NEAR(f.PeakOf(1), expected, 0.02 * expected);
    EXPECT_TRUE(f.state.menuBar.Enabled("mnuDisplay") && f.state.menuBar.Enabled("mnuData"));
}

TEST(SimulateCommand, OverlapFillsFiveCurvesThenStartsAgain) {
    Fixture f;
    f.state.formMech.CheckDigital.SetValue(false);
    f.state.formOption.overlap.SetValue(true);
    for (int want : {1, 2, 3, 4, 5, 1}) {
        f.state.RunCommand("mnuSimulate");
        EXPECT_EQ(f.store.CurrentCurve, want);
        EXPECT_EQ(f.store.CurveCount, want);
        EXPECT_GT(f.PeakOf(want), 0);
    }
    EXPECT_TRUE(f.log.messages.empty());
}

TEST(SimulateCommand, DigitalSchemeFromTheInitialState) {
    Fixture f;
    ASSERT_TRUE(f.state.RunCommand("mnuSimulate"));
    EXPECT_TRUE(f.log.messages.empty());
    EXPECT_FALSE(f.state.params.CaseCode.has_value());
    EXPECT_EQ(f.store.NP, 121);
    EXPECT_GT(f.PeakOf(1), 0);
    // The surface concentrations of the last digital run are there for the output quantity.
    f.state.formOption.ComboY.SetListIndex(3);
    f.state.ShowCurves();
    EXPECT_EQ(f.store.CurveCount, 2);
    EXPECT_GT(f.store.Y(121, 2), 0);  // B formed at the electrode by the end of the sweep
}

TEST(SimulateCommand, TemperatureAtAbsoluteZeroSimulatesNothing) {
    Fixture f;
    f.state.formMech.CheckDigital.SetValue(false);
    f.state.formIns.txttemp.SetText("-273.14");
    ASSERT_TRUE(f.state.RunCommand("mnuSimulate"));
    EXPECT_EQ(f.log.messages, std::vector<std::string>{kTemperatureTooLow});
    EXPECT_EQ(f.store.NP, 0);
    EXPECT_FALSE(f.state.menuBar.Enabled("mnuDisplay") || f.state.menuBar.Enabled("mnuData"));
}

TEST(SimulateCommand, ImportedCurveSurvivesThePlotOptionsOk) {
    Fixture f;
    ProgramState& s = f.state;
    s.formMech.CheckDigital.SetValue(false);
    s.RunCommand("mnuSimulate");  // curve 1 now holds a simulation, W its current

    std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_dialogs_import.csv";
    {
        std::ofstream out(path);
        out << "0.2,1e-6\n0.19,2e-6\n0.18,3e-6\n";
    }
    f.files.names.push_back(path);
    ImportContext context{f.files, f.log, s.resultText, false, false, {}};
    context.overlap = s.formOption.overlap.Value();
    context.writeBackInstrument = [&s](const std::string& estart, const std::string& estep) {
        s.formIns.Estart.SetText(estart);
        s.formIns.Estep.SetText(estep);
    };
    ASSERT_TRUE(ImportCurve(f.store, context));
    EXPECT_EQ(f.store.Origin(1), CurveOrigin::kImported);
    // The step written back recomputes the drop time.
    EXPECT_DOUBLE_EQ(ReadNumber(s.formIns.Estep.Text()), 0.01);
    EXPECT_DOUBLE_EQ(ReadNumber(s.formIns.td.Text()), 1);

    for (int quantity : {0, 1, 2}) {
        s.formOption.ComboY.SetListIndex(quantity);
        s.formOption.cmdOK_Click();
        EXPECT_EQ(f.store.Y(1, 1), 1e-6);
        EXPECT_EQ(f.store.Y(3, 1), 3e-6);
    }
    EXPECT_TRUE(f.log.messages.empty());
    std::remove(path.c_str());

    // A new simulation into the slot makes it a simulated curve again.
    s.formOption.ComboY.SetListIndex(0);
    s.RunCommand("mnuSimulate");
    EXPECT_EQ(f.store.Origin(1), CurveOrigin::kSimulated);
    EXPECT_EQ(f.store.Y(5, 1), f.store.W(5, 2));
}

}  // namespace
}  // namespace quelm
