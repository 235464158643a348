#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_state.h"
#include "dialogs/parameter_transfer.h"

namespace quelm {
namespace {

struct Fixture {
    MessageLog log;
    ProgramState state{Platform{&log}};
};

TEST(FormTechAndMech, StartUpState) {
    Fixture f;
    ProgramState& s = f.state;
    EXPECT_EQ(s.formTech.optTech.Selected(), 1);
    EXPECT_TRUE(s.formMech.CheckDigital.Value());
    EXPECT_TRUE(s.params.Digital);
    EXPECT_FALSE(s.formMech.Frame1.Visible());
    EXPECT_TRUE(s.formMech.Frame2.Visible());
    EXPECT_FALSE(s.menuBar.Enabled("mnuTheoPeak"));
    EXPECT_EQ(s.formMech.mech.Selected(), 1);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(s.formMech.mech(i).Enabled(), i == 1 || i == 4 || i == 7);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.formMech.NEL(i).Text(), "1");
    EXPECT_EQ(s.formMech.charge(1).Text(), "A");
    EXPECT_EQ(s.formMech.charge(2).Text(), "B");
    EXPECT_TRUE(s.formIns.txtRu.Enabled());
    // The accurate digital engine simulates the thin film and the rotating disk.
    EXPECT_FALSE(s.formMech.CheckFixedGrid.Value());
    EXPECT_FALSE(s.params.FixedGrid);
    EXPECT_TRUE(s.formIns.optElectrode(7).Enabled());
    EXPECT_TRUE(s.formIns.optElectrode(8).Enabled());

    s.formMech.OK();
    EXPECT_EQ(s.params.Technique, TechniqueId::kSweep);
    EXPECT_EQ(s.params.Mechanism, MechanismId::kUserScheme);
    EXPECT_EQ(s.tables.ChargeText(1), "A+1e=B");
}

TEST(FormTechAndMech, DigitalBoxSwitchesEverythingAndBack) {
    Fixture f;
    ProgramState& s = f.state;
    s.formIns.optElectrode.Select(8);  // stays selected through the switches
    s.formMech.CheckDigital.SetValue(false);
    EXPECT_FALSE(s.params.Digital);
    EXPECT_TRUE(s.formMech.Frame1.Visible());
    EXPECT_FALSE(s.formMech.Frame2.Visible());
    EXPECT_TRUE(s.menuBar.Enabled("mnuTheoPeak"));
    // The convolution takes the ohmic drop, the earlier closed forms do not.
    EXPECT_TRUE(s.formIns.txtRu.Enabled());
    s.formMech.CheckEarlier.SetValue(true);
    EXPECT_FALSE(s.formIns.txtRu.Enabled());
    s.formMech.CheckEarlier.SetValue(false);
    EXPECT_TRUE(s.formIns.txtRu.Enabled());
    EXPECT_TRUE(s.formIns.optElectrode(7).Enabled());
    EXPECT_TRUE(s.formIns.optElectrode(8).Enabled());

    s.formMech.CheckDigital.SetValue(true);
    EXPECT_TRUE(s.params.Digital);
    EXPECT_FALSE(s.formMech.Frame1.Visible());
    EXPECT_TRUE(s.formMech.Frame2.Visible());
    EXPECT_FALSE(s.menuBar.Enabled("mnuTheoPeak"));
    EXPECT_TRUE(s.formIns.txtRu.Enabled());
    EXPECT_TRUE(s.formIns.optElectrode(8).Enabled());
    // The fixed-grid engine simulates neither the thin film nor the rotating disk.
    s.formMech.CheckFixedGrid.SetValue(true);
    EXPECT_TRUE(s.params.FixedGrid);
    EXPECT_FALSE(s.formIns.optElectrode(7).Enabled());
    EXPECT_FALSE(s.formIns.optElectrode(8).Enabled());
    EXPECT_EQ(s.formIns.optElectrode.Selected(), 8);
    EXPECT_EQ(s.params.Electrode, ElectrodeId::kRotatingDisk);
    s.formMech.CheckDigital.SetValue(false);  // the analytic simulation has both
    EXPECT_TRUE(s.formIns.optElectrode(8).Enabled());
    EXPECT_FALSE(s.formMech.CheckFixedGrid.Enabled());
    s.formMech.CheckDigital.SetValue(true);
    EXPECT_TRUE(s.formMech.CheckFixedGrid.Enabled());
    EXPECT_FALSE(s.formIns.optElectrode(8).Enabled());
    s.formMech.CheckFixedGrid.SetValue(false);
    EXPECT_FALSE(s.params.FixedGrid);
    EXPECT_TRUE(s.formIns.optElectrode(8).Enabled());
}

TEST(FormTechAndMech, TechniqueOkAndMechanismOkRecompileFromTheFields) {
    Fixture f;
    ProgramState& s = f.state;
    s.formTech.optTech.Select(5);
    s.formTech.Show();
    s.formTech.CmdOK_Click();
    EXPECT_EQ(s.params.Technique, TechniqueId::kSquareWave);
    EXPECT_FALSE(s.formTech.Visible());

    s.formMech.chem(1).SetText("B");
    s.formMech.chem(2).SetText("C");
    s.formMech.Command1_Click();
    EXPECT_EQ(s.tables.NSpecies, 3);
    EXPECT_EQ(s.tables.NChem1, 1);
    EXPECT_EQ(s.tables.ChemText(1), "B=C");
    s.tables.NChem1 = 0;  // nothing changed in the dialog: OK still recompiles
    s.formMech.OK();
    EXPECT_EQ(s.tables.NChem1, 1);

    // The Instrument dialog's next activation shows the square-wave fields.
    s.formIns.Show();
    EXPECT_FALSE(s.formIns.V.Visible());
    EXPECT_TRUE(s.formIns.TextF.Visible());
    EXPECT_TRUE(s.formIns.tp.Visible());
    EXPECT_FALSE(s.formIns.tp.Editable());
}

TEST(FormControls, ChangesBumpTheVersionAndCallTheListener) {
    Fixture f;
    FormMech& mech = f.state.formMech;
    int calls = 0;
    mech.SetListener([&calls] { ++calls; });
    auto before = mech.Version();
    mech.charge(3).SetText("C");
    mech.charge(3).SetText("C");  // same text: no change
    mech.Frame1.Show();
    EXPECT_EQ(mech.Version(), before + 2);
    EXPECT_EQ(calls, 2);
    EXPECT_THROW(mech.charge(7), RunError);
    EXPECT_THROW(mech.charge(0), RunError);
    EXPECT_THROW(mech.NEL(1).SetListIndex(3), RunError);
}

}  // namespace
}  // namespace quelm
