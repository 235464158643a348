// Nothing escapes and nothing runs on values no experiment has: numbers beyond the range of
// numbers typed anywhere, plot limits too wide to draw, a failure that reaches the command
// dispatcher, physically impossible values before a simulation, and the limit message of
// the mechanism compiler once per command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/program_controls.h"
#include "app/program_session.h"
#include "app/program_state.h"
#include "dialogs/mechanism_compiler.h"
#include "display/plot_curves.h"
#include "program_fixture.h"

namespace quelm {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Program : TestProgram {
    ProgramControls controls{state};

    void Set(const std::string& address, const std::string& value) {
        const NamedControl* control = controls.Find(address);
        ASSERT_NE(control, nullptr) << address;
        control->set(value);
    }

    // Runs Simulate where it must refuse: nothing escapes and no curve is added. The messages
    // shown so far.
    std::vector<std::string> RefusedSimulation(const std::string& what) {
        const int curves = state.store->CurveCount;
        EXPECT_NO_THROW(state.RunCommand("mnuSimulate")) << what;
        EXPECT_EQ(state.store->CurveCount, curves) << what << ": nothing ran";
        return log.messages;
    }
};

TEST(BeyondTheRange, TypingNeverEscapesAHandlerAndSimulateNamesTheField) {
    struct Case {
        const char* electrode;  // selected before the typing
        const char* address;
        const char* named;  // part of the field's name in the message
    };
    const Case cases[] = {
        {"2", "FormIns.radius", "Radius (cm)"},  // radius_Change computes the area as you type
        {"5", "FormIns.leng", "electrode length"},
        {"1", "FormIns.Estart", "starting potential"},
        {"1", "FormIns.txttemp", "temperature"},
        {"1", "FormExpr.kf(1)", "forward chemical reaction rate constant"},  // kf_Change: Keq
        {"1", "FormExpr.kb(1)", "backward chemical reaction rate constant"},
        {"1", "FormExpr.C(1)", "analytical concentration"},  // C_Change: Cinit
        {"1", "FormExpr.Eze(1)", "standard electrode potential"},
        {"1", "FormExpr.D(1)", "diffusion coefficient"},
        {"1", "FormIns.Eend", "ending potential"},
        {"1", "FormIns.td", "drop time"},
        {"1", "FormIns.tp", "pulse time width"},
        {"1", "FormIns.Epulse", "pulse potential"},
        {"1", "FormIns.Noise", "Noise (%)"},
        {"1", "FormIns.Cdl", "double layer capacitor"},
        {"1", "FormIns.txtRu", "resistance R u"},
        {"1", "FormIns.ARE", "electrode area"},
        {"8", "FormIns.TextRrate", "rotation rate"},
        {"1", "FormExpr.Cond(0)", "conductivity"},
        {"1", "FormExpr.ks(1)", "heterogeneous standard rate constant"},
        {"1", "FormExpr.alph(1)", "electron transfer coefficient"},
        {"1", "FormExpr.TextVis", "kinematic viscosity"},
    };
    for (const Case& c : cases) {
        Program p;
        p.Set("FormIns.optElectrode", c.electrode);
        EXPECT_NO_THROW(p.Set(c.address, "1e309")) << c.address;
        const std::vector<std::string> messages = p.RefusedSimulation(c.address);
        ASSERT_EQ(messages.size(), 1u) << c.address;
        EXPECT_THAT(messages[0], HasSubstr(c.named)) << c.address;
        EXPECT_THAT(messages[0], HasSubstr("\"1e309\"")) << c.address;
    }
}

TEST(BeyondTheRange, APlotLimitIsNamedAndLimitsTooWideToDrawSaySo) {
    Program p;
    p.Set("FormMech.CheckDigital", "0");
    p.state.RunCommand("mnuSimulate");
    ASSERT_TRUE(p.log.messages.empty()) << p.log.messages.at(0);
    FormOption& o = p.state.formOption;
    const PlotLimits before = o.Limits;
    o.Show();
    o.Xauto.SetValue(false);
    o.XminText.SetText("1e309");
    EXPECT_NO_THROW(o.cmdOK_Click());
    EXPECT_EQ(p.log.messages,
              std::vector<std::string>{"Error: the mininum X value X min is too large a number: "
                                       "\"1e309\" (the largest number the program holds is "
                                       "about 1.8E+308)."});
    EXPECT_TRUE(o.Visible());  // the dialog stays open with the field to mend
    EXPECT_EQ(o.Limits.Xmin, before.Xmin);

    p.log.messages.clear();
    o.XminText.SetText("-1e308");
    o.XmaxText.SetText("1e308");
    EXPECT_NO_THROW(o.cmdOK_Click());
    ASSERT_EQ(p.log.messages.size(), 1u);
    EXPECT_THAT(p.log.messages[0], StartsWith(kPlotRangeError));
}

TEST(BeyondTheRange, ASessionWithSuchAValueChangesNoControl) {
    Program p;
    const std::string before = SessionText(p.state);
    std::string text = before;
    const std::string line = "\nradius = ";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + line.size(), text.find('\n', at + 1) - at - line.size(), "1e309");
    SessionParse parsed = ParseSession(text);
    ASSERT_TRUE(parsed.document);
    EXPECT_TRUE(RestoreSession(p.state, *parsed.document).has_value());
    EXPECT_EQ(SessionText(p.state), before);
}

TEST(CommandDispatch, AFailureThatReachesItIsShownNotPassedOn) {
    Program p;
    p.state.RegisterCommand("mnuBroken", [] { throw RunError(failure::kOverflow); });
    p.state.RegisterCommand("mnuStopped", [] { throw RunStopped(); });
    EXPECT_NO_THROW(p.state.RunCommand("mnuBroken"));
    EXPECT_NO_THROW(p.state.RunCommand("mnuStopped"));  // a stop says so where it stops
    EXPECT_EQ(p.log.messages, std::vector<std::string>{"Error: Overflow."});
}

TEST(PhysicalValues, EachImpossibleValueIsNamedOnceAndNothingRuns) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> setup;  // set in order
        const char* message;
    };
    const Case cases[] = {
        {{{"FormIns.Estep", "0"}}, "Error: the potential step E step (V) must not be 0."},
        {{{"FormIns.V", "0"}}, "Error: the scan rate v (V/s) must not be 0."},
        {{{"FormIns.td", "0"}}, "Error: the drop time t drop  (s) must be above 0, not \"0\"."},
        {{{"FormTech.optTech", "3"}, {"FormIns.tp", "-0.05"}},
         "Error: the pulse time width t pulse (s) must be above 0, not \"-0.05\"."},
        {{{"FormIns.ARE", "0"}},
         "Error: the electrode area Area (cm ²) must be above 0, not \"0\"."},
        {{{"FormIns.optElectrode", "2"}, {"FormIns.radius", "-0.1"}},
         "Error: the electrode radius Radius (cm) must be above 0, not \"-0.1\"."},
        {{{"FormIns.optElectrode", "5"}, {"FormIns.leng", "0"}},
         "Error: the electrode length or film thickness Length (cm) must be above 0, not \"0\"."},
        {{{"FormMech.CheckDigital", "0"},
          {"FormIns.optElectrode", "8"},
          {"FormIns.TextRrate", "0"}},
         "Error: the electrode rotation rate Rotation (rpm) must be above 0, not \"0\"."},
        {{{"FormExpr.D(2)", "-1e-5"}},
         "Error: the diffusion coefficient D (cm ²/s) of species B must be above 0, not "
         "\"-1e-5\"."},
        {{{"FormExpr.C(1)", "-1e-3"}},
         "Error: the analytical concentration C anal (M) of species A must not be negative, "
         "not \"-1e-3\"."},
        {{{"FormExpr.C(1)", "0"}},
         "Error: the analytical concentration C anal (M) of species A must be above 0: every "
         "analytical concentration is 0, so every current would be 0."},
        {{{"FormMech.NEL(1)", ""}},
         "Error: the electron number n of charge reaction 1 is empty: choose 1, 2 or 3."},
        // Named by their own fields: before, these ran (or E step was refused as t drop).
        {{{"FormIns.Estep", "-1"}},
         "Error: the potential step E step (V) must be above 0 (the sweep's direction follows E "
         "start and E end), not \"-1\"."},
        {{{"FormIns.V", "-0.1"}}, "Error: the scan rate v (V/s) must be above 0, not \"-0.1\"."},
        {{{"FormTech.optTech", "3"}, {"FormIns.tp", "0.5"}},
         "Error: the drop time t drop  (s) must be longer than the pulse time width t pulse (s) "
         "for "
         "normal pulse, not 0.5 s with a pulse of 0.5 s."},
        {{{"FormTech.optTech", "5"}, {"FormIns.TextF", "0"}},
         "Error: the frequence f (Hz) must be above 0, not \"0\"."},
        {{{"FormIns.Noise", "-1"}},
         "Error: the ratio of noise to maxinum signal Noise (%) must not be negative, not "
         "\"-1\"."},
        {{{"FormIns.Cdl", "-1e-6"}},
         "Error: the double layer capacitor C d (F) must not be negative, not \"-1e-6\"."},
        {{{"FormExpr.ks(1)", "0"}},
         "Error: the heterogeneous standard rate constant ks (cm/s) of charge reaction 1 must be "
         "above 0, not \"0\"."},
        {{{"FormMech.CheckDigital", "0"}, {"FormMech.mech", "7"}, {"FormExpr.kf(1)", "-10"}},
         "Error: the forward chemical reaction rate constant kf of chemical reaction 1 must not "
         "be negative, not \"-10\"."},
    };
    for (const Case& c : cases) {
        Program p;
        for (const auto& [address, value] : c.setup) p.Set(address, value);
        ASSERT_TRUE(p.log.messages.empty()) << c.message << ": " << p.log.messages.at(0);
        EXPECT_EQ(p.RefusedSimulation(c.message), std::vector<std::string>{c.message});
    }
}

TEST(PhysicalValues, TheStartUpValuesAndATypicalRunPass) {
    Program p;
    p.Set("FormMech.CheckDigital", "0");
    p.state.RunCommand("mnuSimulate");
    EXPECT_TRUE(p.log.messages.empty()) << p.log.messages.at(0);
    EXPECT_EQ(p.state.store->CurveCount, 1);
}

TEST(MechanismLimits, EachLimitMessageOncePerCommand) {
    Program p;
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 1; i <= 6; ++i) p.Set("FormMech.charge(" + std::to_string(i) + ")", names[i - 1]);
    p.Set("FormMech.chem(1)", "G");  // a seventh and an eighth species
    p.Set("FormMech.chem(2)", "H");
    p.log.messages.clear();
    p.state.RunCommand("mnuSimulate");
    EXPECT_EQ(std::count(p.log.messages.begin(), p.log.messages.end(), kTooManySpecies), 1);
    p.state.RunCommand("mnuSimulate");  // the next command says it again
    EXPECT_EQ(std::count(p.log.messages.begin(), p.log.messages.end(), kTooManySpecies), 2);
}

}  // namespace
}  // namespace quelm
