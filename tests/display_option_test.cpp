#include <gtest/gtest.h>

#include "dialogs/form_option.h"

namespace quelm {
namespace {

TEST(FormOption, StartUpState) {
    FormOption f;
    EXPECT_EQ(f.Caption(), "Option");
    struct Box {
        const CheckBox& box;
        const char* caption;
        const char* tip;
        bool ticked;
    };
    const Box boxes[] = {
        {f.CheckGrid, "Grid", "", false},
        {f.overlap, "Overlap", "overlap plot", false},
        {f.CheckXdir, "X direction: + -> -", "X axis Direction from positive to negative", true},
        {f.Xauto, "X auto", "auto scale of X axis ", true},
        {f.Yauto, "Y auto", "auto scale of Y axis ", true},
    };
    for (const Box& b : boxes) {
        EXPECT_EQ(b.box.Caption(), b.caption);
        EXPECT_EQ(b.box.ToolTip(), b.tip);
        EXPECT_EQ(b.box.Value(), b.ticked) << b.caption;
    }
    EXPECT_EQ(f.XminText.Text(), "-0.3");
    EXPECT_EQ(f.XmaxText.Text(), "0.3");
    EXPECT_EQ(f.YminText.Text(), "-1e-3");
    EXPECT_EQ(f.YmaxText.Text(), "1e-3");
    EXPECT_EQ(f.Label2.ToolTip(), "mininum X value");
    EXPECT_EQ(f.Label5.ToolTip(), "maxinum Y value");
    for (bool shown :
         {f.XminText.Visible(), f.XmaxText.Visible(), f.YminText.Visible(), f.YmaxText.Visible(),
          f.Label2.Visible(), f.Label3.Visible(), f.Label4.Visible(), f.Label5.Visible()})
        EXPECT_FALSE(shown);
    EXPECT_EQ(f.ComboY.Text(), "current I");
    EXPECT_EQ(f.ComboY.Items().size(), 5u);  // the last, "coverage Γ", for adsorbed species
    // Currents in Quelm's own sign unless IUPAC's is chosen, which also turns the x axis.
    EXPECT_EQ(f.ComboSign.Text(), "Quelm: reduction current +");
    EXPECT_EQ(f.Settings().Sign, SignConvention::kReductionPositive);
    f.ComboSign.SetListIndex(1);
    EXPECT_EQ(f.ComboSign.Text(), "IUPAC: anodic current +");
    EXPECT_EQ(f.Settings().Sign, SignConvention::kIupac);
    EXPECT_EQ(f.Settings().YSign(), -1.0);
    EXPECT_FALSE(f.Settings().XReversed);
    f.ComboY.SetListIndex(1);  // a resistance has no sign convention
    EXPECT_EQ(f.Settings().YSign(), 1.0);
    f.ComboY.SetListIndex(0);
    f.ComboSign.SetListIndex(0);
    EXPECT_TRUE(f.Settings().XReversed);
    EXPECT_EQ(f.Frame1(4).Caption(), "Curve 5");
    EXPECT_EQ(f.linestyle1(0).Caption(), "...........");
    EXPECT_EQ(f.linestyle2(0).Caption(), "oooooo");
    EXPECT_EQ(f.linestyle3(0).Caption(), "______");

    f.ApplyOptions();
    using enum CurveStyle;
    const CurveStyle styles[] = {kNone, kSquares, kLine, kDots, kDots, kDots, kNone};
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(f.LineStyle(c), styles[c]) << "curve " << c;
    EXPECT_FALSE(f.Grid);
    EXPECT_FALSE(f.Overlap);
}

TEST(FormOption, AutoBoxesShowAndHideTheirLimitFields) {
    FormOption f;
    f.Xauto.SetValue(false);
    EXPECT_TRUE(f.Label2.Visible() && f.XminText.Visible() && f.Label3.Visible() &&
                f.XmaxText.Visible());
    EXPECT_FALSE(f.YminText.Visible());
    f.Yauto.SetValue(false);
    EXPECT_TRUE(f.Label4.Visible() && f.YminText.Visible() && f.Label5.Visible() &&
                f.YmaxText.Visible());
    f.Xauto.SetValue(true);
    EXPECT_FALSE(f.Label2.Visible() || f.XminText.Visible() || f.Label3.Visible() ||
                 f.XmaxText.Visible());
}

TEST(FormOption, ApplyReadsManualLimitsAndKeepsAutomaticOnes) {
    FormOption f;
    f.Limits = {1.0, 2.0, 3.0, 4.0};
    f.XminText.SetText("abc");     // hidden behind X auto: not read
    f.ApplyOptions();              // both axes automatic: the limits stay
    EXPECT_EQ(f.Limits.Xmin, 1.0);
    EXPECT_EQ(f.Limits.Ymax, 4.0);

    f.Xauto.SetValue(false);
    f.XmaxText.SetText(" 0.2 ");
    f.XminText.SetText("-2e-1");
    EXPECT_EQ(f.ApplyOptions(), "");
    EXPECT_DOUBLE_EQ(f.Limits.Xmax, 0.2);
    EXPECT_DOUBLE_EQ(f.Limits.Xmin, -0.2);
    EXPECT_EQ(f.Limits.Ymin, 3.0);

    f.Yauto.SetValue(false);
    f.CheckGrid.SetValue(true);
    f.overlap.SetValue(true);
    f.SelectLineStyle(1, 3);
    f.SelectLineStyle(5, 2);
    f.ApplyOptions();
    EXPECT_DOUBLE_EQ(f.Limits.Ymin, -1e-3);
    EXPECT_DOUBLE_EQ(f.Limits.Ymax, 1e-3);
    EXPECT_TRUE(f.Grid);
    EXPECT_TRUE(f.Overlap);
    EXPECT_EQ(f.LineStyle(1), CurveStyle::kLine);
    EXPECT_EQ(f.LineStyle(5), CurveStyle::kSquares);
    EXPECT_EQ(f.LineStyle(6), CurveStyle::kNone);
    EXPECT_THROW(f.SelectLineStyle(6, 1), RunError);
}

// A limit of a hand-scaled axis whose whole text is not a number is named with what was
// typed, and nothing of the dialog is applied (the plot keeps what it had).
TEST(FormOption, ALimitThatIsNotANumberIsNamedAndNothingApplies) {
    struct Case {
        TextBox FormOption::*box;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {&FormOption::XminText, "0,2",
         "Error: the mininum X value X min is not a number: \"0,2\" (a decimal comma is the "
         "likely cause: write 0.2 with a point)."},
        {&FormOption::XmaxText, "0.2V",
         "Error: the maxinum X value X max is not a number: \"0.2V\"."},
        {&FormOption::YminText, "", "Error: the mininum Y value Y min is empty."},
        {&FormOption::YmaxText, "1e309",
         "Error: the maxinum Y value Y max is too large a number: \"1e309\" (the largest number "
         "the program holds is about 1.8E+308)."},
    };
    for (const Case& c : cases) {
        FormOption f;
        f.Xauto.SetValue(false);
        f.Yauto.SetValue(false);
        f.ApplyOptions();
        const PlotLimits before = f.Limits;
        f.CheckGrid.SetValue(true);
        f.SelectLineStyle(1, 1);
        f.XminText.SetText("-0.5");  // a good field beside the bad one is not taken either
        (f.*c.box).SetText(c.typed);
        EXPECT_EQ(f.ApplyOptions(), c.message) << c.typed;
        EXPECT_TRUE(f.Limits.Xmin == before.Xmin && f.Limits.Xmax == before.Xmax &&
                    f.Limits.Ymin == before.Ymin && f.Limits.Ymax == before.Ymax)
            << c.typed;
        EXPECT_FALSE(f.Grid) << c.typed;
        EXPECT_EQ(f.LineStyle(1), CurveStyle::kSquares) << c.typed;
    }
}

TEST(FormOption, OkAppliesHidesAndRedrawsOnce) {
    FormOption f;
    int redraws = 0;
    int changes = 0;
    f.ShowCurves = [&] {
        EXPECT_FALSE(f.Visible());
        EXPECT_TRUE(f.Grid);  // applied before the redraw
        ++redraws;
    };
    f.SetListener([&] { ++changes; });
    f.Show();
    f.CheckGrid.SetValue(true);
    EXPECT_FALSE(f.Grid);  // a tick alone does not apply
    const auto version = f.Version();
    f.cmdOK_Click();
    EXPECT_EQ(redraws, 1);
    EXPECT_GT(f.Version(), version);
    EXPECT_GT(changes, 2);
}

}  // namespace
}  // namespace quelm
