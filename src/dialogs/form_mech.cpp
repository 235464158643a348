#include "dialogs/form_mech.h"

#include "dialogs/form_ins.h"
#include "dialogs/form_tech.h"

namespace quelm {

FormMech::FormMech(DialogContext& context) : FormModel("Mechanism"), context_(context) {
    CheckDigital.Attach(this);
    CheckFixedGrid.Attach(this);
    CheckEarlierSteps.Attach(this);
    Frame1.Attach(this);
    mech.Attach(this);
    CheckEarlier.Attach(this);
    CheckEarlierConvolution.Attach(this);
    Frame2.Attach(this);
    HeadingCharge.Attach(this);
    HeadingChem.Attach(this);
    charge.Attach(this);
    NEL.Attach(this);
    chem.Attach(this);
    chem2.Attach(this);
    Command1.Attach(this);
    // A species name is a label of the plot, the reports and every message about the scheme.
    for (int i = 1; i <= 6; ++i) charge(i).maxLength = kSpeciesNameLimit;
    for (int i = 1; i <= 8; ++i) chem(i).maxLength = kSpeciesNameLimit;
    for (int i = 1; i <= 12; ++i) chem2(i).maxLength = kSpeciesNameLimit;

    CheckDigital.SetCaption("Digital simulation");
    CheckDigital.SetValue(true);
    CheckFixedGrid.SetCaption("fixed grid (earlier results)");
    CheckFixedGrid.SetToolTip("the digital engine of the earlier versions, for their results");
    CheckEarlierSteps.SetCaption("earlier pulse steps");
    CheckEarlierSteps.SetToolTip(
        "the accurate engine's finer sub-steps after every pulse and potential step, as in "
        "earlier versions, for their results");
    Frame1.SetCaption("Analytical Simulation");
    Frame1.Hide();
    struct Option {
        const char* caption;
        const char* toolTip;
        bool enabled;
    };
    const Option options[9] = {
        {"1)  A + ne = B", "simple charge reaction", true},
        {"2)  A + ne = B, B + ne = C", "2-step charge reaction", false},
        {"3)  A + ne = B, B + ne = C, C + ne = D", "3-step charge reaction", false},
        {"4)  A + ne = B, C + ne = D", "multicompoment charge reaction", true},
        {"5)  C = A, A + ne = B", "preceding (CE) reaction", false},
        {"6)  A + ne = B, B = C", "following (EC) reaction", false},
        {"7)  A + ne = B, B = A", "catalytic (EC') reaction", true},
        {"8)  C = A + pD, A + ne = B", "complex reaction", false},
        {"9)  A(ads) + ne = B(ads)", "surface-confined couple (Laviron)", true},
    };
    for (int i = 1; i <= 9; ++i) {
        mech(i).SetCaption(options[i - 1].caption);
        mech(i).SetToolTip(options[i - 1].toolTip);
        mech(i).SetEnabled(options[i - 1].enabled);
    }
    mech.Select(1);
    CheckEarlier.SetCaption("earlier closed forms");
    CheckEarlier.SetToolTip(
        "analytic simulation as in earlier versions: semi-differentiated step currents and "
        "empirical pulse factors");
    CheckEarlier.SetValue(false);
    CheckEarlierConvolution.SetCaption("earlier convolution");
    CheckEarlierConvolution.SetToolTip(
        "sweeps by the convolution of earlier versions: the surface concentration linear "
        "between nodes, on two grids extrapolated (slower, first order)");
    CheckEarlierConvolution.SetValue(false);
    HeadingCharge.SetCaption("Charge reaction");
    HeadingChem.SetCaption("Chemical reaction");
    charge(1).SetText("A");
    charge(2).SetText("B");
    for (int i = 1; i <= 3; ++i) NEL(i).SetItems({"1", "2", "3"});
    NEL(1).SetToolTip("electron number");
    Command1.SetCaption("OK");

    // Handlers last, so the start-up values above run none of them.
    CheckDigital.OnClick([this] { CheckDigital_Click(); });
    CheckFixedGrid.OnClick([this] { CheckFixedGrid_Click(); });
    CheckEarlierSteps.OnClick([this] { CheckEarlierSteps_Click(); });
    CheckEarlier.OnClick([this] { CheckEarlier_Click(); });
    CheckEarlierConvolution.OnClick(
        [this] { context_.params->EarlierConvolution = CheckEarlierConvolution.Value(); });
}

void FormMech::CheckEarlier_Click() {
    context_.params->EarlierForms = CheckEarlier.Value();
    // The convolution solves the ohmic drop; the earlier closed forms have none.
    if (!CheckDigital.Value()) context_.formIns->txtRu.SetEnabled(!CheckEarlier.Value());
}

void FormMech::CheckEarlierSteps_Click() {
    context_.params->EarlierJumpSteps = CheckEarlierSteps.Value();
}

void FormMech::Form_Load() {
    for (int i = 1; i <= 3; ++i) NEL(i).SetListIndex(0);
}

void FormMech::CheckDigital_Click() {
    if (context_.flipTheoPeak) context_.flipTheoPeak();
    Frame2.SetVisible(!Frame2.Visible());
    Frame1.SetVisible(!Frame1.Visible());
    context_.params->Digital = CheckDigital.Value();
    // The engine choice belongs to the digital simulation only.
    CheckFixedGrid.SetEnabled(CheckDigital.Value());
    FormIns& ins = *context_.formIns;
    if (context_.params->Digital) {
        ins.txtRu.SetEnabled(true);
        ins.optElectrode(AsInt(ElectrodeId::kThinFilm)).SetEnabled(!CheckFixedGrid.Value());
        ins.optElectrode(AsInt(ElectrodeId::kRotatingDisk)).SetEnabled(!CheckFixedGrid.Value());
        Frame2.Show();
    } else {
        Frame2.Hide();
        ins.txtRu.SetEnabled(!CheckEarlier.Value());
        ins.optElectrode(AsInt(ElectrodeId::kThinFilm)).SetEnabled(true);
        ins.optElectrode(AsInt(ElectrodeId::kRotatingDisk)).SetEnabled(true);
    }
}

void FormMech::CheckFixedGrid_Click() {
    context_.params->FixedGrid = CheckFixedGrid.Value();
    if (!CheckDigital.Value()) return;
    FormIns& ins = *context_.formIns;
    ins.optElectrode(7).SetEnabled(!CheckFixedGrid.Value());
    ins.optElectrode(8).SetEnabled(!CheckFixedGrid.Value());
}

void FormMech::OK() {
    context_.formTech->OK();
    CompileMechanism();
}

void FormMech::Command1_Click() {
    DialogAction action(context_);
    OK();
    Hide();
}

void FormMech::CompileMechanism() {
    context_.formTech->OK();
    // The limit messages once per action (see DialogContext::shownInAction).
    class OncePerAction : public MessageBox {
      public:
        explicit OncePerAction(DialogContext& context) : context_(context) {}
        void Show(const std::string& text) override { ShowOncePerAction(context_, text); }

      private:
        DialogContext& context_;
    } messages(context_);
    quelm::CompileMechanism(Input(), *context_.tables, context_.params->Mechanism, messages);
}

MechanismInput FormMech::Input() const {
    MechanismInput input;
    input.digital = CheckDigital.Value();
    input.selectedMech = mech.Selected();
    for (int f = 1; f <= 6; ++f) input.charge(f) = charge(f).Text();
    for (int i = 1; i <= 3; ++i) input.NEL(i) = NEL(i).Text();
    for (int f = 1; f <= 8; ++f) input.chem(f) = chem(f).Text();
    for (int f = 1; f <= 12; ++f) input.chem2(f) = chem2(f).Text();
    return input;
}

}  // namespace quelm
