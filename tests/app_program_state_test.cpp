#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_state.h"
#include "program_fixture.h"

namespace quelm {
namespace {

using Fixture = TestProgram;

TEST(SimulateCommand, RunsTheFrameInOrder) {
    Fixture f;
    ProgramState& s = f.state;
    std::vector<std::string> steps;
    SimulationBy simulation(s, [&] {
        steps.push_back(f.cursor.waiting ? "simulate, waiting" : "simulate");
        EXPECT_DOUBLE_EQ(s.params.Temperature, 298.14);  // transferred before
        EXPECT_EQ(s.tables.NCharge, 1);
    });
    CountingHost host(s, [&] { steps.push_back("plot"); });
    ASSERT_TRUE(s.RunCommand("mnuSimulate"));
    EXPECT_EQ(steps, (std::vector<std::string>{"simulate, waiting", "plot"}));
    EXPECT_TRUE(s.menuBar.Enabled("mnuDisplay") && s.menuBar.Enabled("mnuData"));
    EXPECT_FALSE(f.cursor.waiting);
    EXPECT_EQ(f.cursor.waits, 1);
    ASSERT_TRUE(s.params.ElapsedTime.has_value());
    EXPECT_DOUBLE_EQ(*s.params.ElapsedTime, 1.5);
    EXPECT_TRUE(f.log.messages.empty());
}

TEST(SimulateCommand, RejectedTransferAbandonsTheCommand) {
    Fixture f;
    ProgramState& s = f.state;
    bool simulated = false;
    SimulationBy simulation(s, [&] { simulated = true; });
    s.formIns.V.SetText("0.01 V/s");
    ASSERT_TRUE(s.RunCommand("mnuSimulate"));
    EXPECT_FALSE(simulated);
    EXPECT_EQ(f.log.messages, std::vector<std::string>{
                                  "Error: the scan rate v (V/s) is not a number: \"0.01 V/s\"."});
    EXPECT_FALSE(s.menuBar.Enabled("mnuDisplay") || s.menuBar.Enabled("mnuData"));
    EXPECT_FALSE(s.params.ElapsedTime.has_value());
    EXPECT_FALSE(f.cursor.waiting);
}

TEST(ProgramCommands, DialogCommandsAndRegistration) {
    Fixture f;
    ProgramState& s = f.state;
    EXPECT_FALSE(s.RunCommand("mnuNoSuchThing"));
    s.formMech.chem(1).SetText("B");
    s.formMech.chem(2).SetText("C");
    ASSERT_TRUE(s.RunCommand("mnuExperimental"));  // compiles, then shows the rows
    EXPECT_TRUE(s.formExpr.Visible());
    EXPECT_EQ(s.tables.NChem1, 1);
    EXPECT_TRUE(s.formExpr.homo(1).Visible());
    EXPECT_EQ(s.formExpr.homo(1).Caption(), "B=C");
    for (const char* item : {"mnuTech", "mnuMechamism", "mnuInstrument"})
        EXPECT_TRUE(s.RunCommand(item));
    EXPECT_TRUE(s.formTech.Visible() && s.formMech.Visible() && s.formIns.Visible());

    int runs = 0;
    s.RegisterCommand("mnuTime", [&runs] { ++runs; });
    EXPECT_TRUE(s.RunCommand("mnuTime"));
    EXPECT_EQ(runs, 1);
}

// Without a host of its own the program plots on the platform's surface and Exit and Contents
// do nothing; a host set in their place gets all three, and once it goes the defaults are back.
TEST(ProgramHooks, DefaultsUntilAHostIsSetAndAgainAfterItGoes) {
    MessageLog log;
    RecordingSurface plot;
    ProgramState s{Platform{&log, nullptr, nullptr, nullptr, &plot}};
    const char* items[] = {"mnuPlot", "mnuExit", "mnuContents"};
    for (const char* item : items) ASSERT_TRUE(s.RunCommand(item));
    EXPECT_EQ(plot.Drawings(), 1);
    {
        CountingHost host(s);
        for (const char* item : items) ASSERT_TRUE(s.RunCommand(item));
        EXPECT_EQ(host.plots, 1);
        EXPECT_EQ(host.exits, 1);
        EXPECT_EQ(host.manuals, 1);
        EXPECT_EQ(plot.Drawings(), 1);
    }
    for (const char* item : items) ASSERT_TRUE(s.RunCommand(item));
    EXPECT_EQ(plot.Drawings(), 2);
}

}  // namespace
}  // namespace quelm
