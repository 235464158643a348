#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_state.h"
#include "dialogs/field_check.h"
#include "program_fixture.h"

namespace quelm {
namespace {

TEST(NumberFieldCheck, WholeTextMustBeANumber) {
    struct Case {
        const char* text;
        const char* fault;  // "" = a number
    };
    const Case cases[] = {
        {"2.5", ""},
        {" -2.5e-3 ", ""},
        {".5", ""},
        {"1e-400", ""},  // too small for a double: reads as 0, as everywhere else
        {"2,5",
         "is not a number: \"2,5\" (a decimal comma is the likely cause: write 2.5 with a "
         "point)"},
        {"1,5e-5",
         "is not a number: \"1,5e-5\" (a decimal comma is the likely cause: write "
         "1.5e-5 with a point)"},
        {"1,000,000", "is not a number: \"1,000,000\""},  // not one decimal comma
        {"warm", "is not a number: \"warm\""},
        {"5 mV", "is not a number: \"5 mV\""},
        {"", "is empty"},
        {"  ", "is empty"},
        {"1e309",
         "is too large a number: \"1e309\" (the largest number the program holds is "
         "about 1.8E+308)"},
        {"-1e400",
         "is too large a number: \"-1e400\" (the largest number the program holds is "
         "about 1.8E+308)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberTextFault(c.text), c.fault);
        const std::string message = NumberFieldMessage("the area A", c.text);
        EXPECT_EQ(message, *c.fault ? "Error: the area A " + std::string(c.fault) + "." : "");
    }
}

// The program on a test platform, with the dialogs and records the tests read.
struct Fixture : TestProgram {
    FormIns& ins = state.formIns;
    FormExpr& expr = state.formExpr;
};

// Each field, typed wrong, rejects the Instrument or Chemicals OK, the parameter transfer and
// the Simulate command with a message naming it; the parameter set and the store keep what
// they had.
TEST(NumberFieldCheck, EveryDialogFieldIsReadStrictlyWhenItsValuesAreTaken) {
    struct Case {
        TextBox& (*box)(Fixture&);
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {[](Fixture& f) -> TextBox& { return f.ins.ARE; }, "2,5",
         "Error: the electrode area Area (cm ²) is not a number: \"2,5\" (a decimal comma is "
         "the likely cause: write 2.5 with a point)."},
        {[](Fixture& f) -> TextBox& { return f.ins.txttemp; }, "warm",
         "Error: the temperature T ( °C) is not a number: \"warm\"."},
        {[](Fixture& f) -> TextBox& { return f.ins.Estart; }, "",
         "Error: the starting potential E start (V) is empty."},
        {[](Fixture& f) -> TextBox& { return f.ins.TextRrate; }, "1e309",
         "Error: the electrode rotation rate Rotation (rpm) is too large a number: \"1e309\" "
         "(the largest number the program holds is about 1.8E+308)."},
        {[](Fixture& f) -> TextBox& { return f.ins.leng; }, "1 cm",
         "Error: the electrode length or film thickness Length (cm) is not a number: "
         "\"1 cm\"."},
        {[](Fixture& f) -> TextBox& { return f.expr.D(2); }, "1e-5 cm2/s",
         "Error: the diffusion coefficient D (cm ²/s) of species B is not a number: "
         "\"1e-5 cm2/s\"."},
        {[](Fixture& f) -> TextBox& { return f.expr.kb(3); }, "x",
         "Error: the backward chemical reaction rate constant kb of chemical reaction 3 is not a "
         "number: \"x\"."},
        {[](Fixture& f) -> TextBox& { return f.expr.TextCmax(1); }, "1e-2,",
         "Error: the upper fit bound C max (M) of species A is not a number: \"1e-2,\"."},
        {[](Fixture& f) -> TextBox& { return f.expr.TextVis; }, "0,01",
         "Error: the kinematic viscosity of solution Vis (cm ²/s) is not a number: \"0,01\" (a "
         "decimal comma is the likely cause: write 0.01 with a point)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Fixture f;
        ASSERT_TRUE(f.state.TransferParameters());
        const ParameterSet before = f.state.params;
        f.ins.Estart.SetText("0.5");  // a change the rejected confirmations must not commit
        c.box(f).SetText(c.text);
        const std::vector<std::string> once{c.message};

        EXPECT_FALSE(f.state.TransferParameters());
        EXPECT_EQ(f.log.messages, once);
        EXPECT_DOUBLE_EQ(f.state.params.Estart, before.Estart);
        EXPECT_DOUBLE_EQ(f.state.params.Area, before.Area);

        f.log.messages.clear();
        f.state.RunCommand("mnuSimulate");
        EXPECT_EQ(f.log.messages, once);
        EXPECT_EQ(f.state.store->CurveCount, 0);  // nothing ran
    }
}

TEST(NumberFieldCheck, FieldsThatAreNotReadAreNotChecked) {
    Fixture f;
    f.expr.TextCmin(7).SetText("unused");  // ks slot, not ticked
    f.ins.txtTPre.SetText("10 min");       // preconcentration is off
    EXPECT_TRUE(f.state.TransferParameters());
    EXPECT_TRUE(f.log.messages.empty());

    f.ins.CheckPreCon.SetValue(true);
    f.log.messages.clear();
    EXPECT_FALSE(f.state.TransferParameters());
    EXPECT_EQ(f.log.messages,
              std::vector<std::string>{"Error: the preconcentration time t pre (s) is not a "
                                       "number: \"10 min\"."});
}

}  // namespace
}  // namespace quelm
