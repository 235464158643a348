#include "dialogs/form_expr.h"

#include <string>
#include <vector>

#include "dialogs/field_check.h"
#include "dialogs/form_ins.h"
#include "dialogs/form_mech.h"
#include "dialogs/initial_concentrations.h"
#include "dialogs/parameter_transfer.h"
#include "model/number_text.h"

namespace quelm {
namespace {

void Init(TextBox& box, const char* toolTip, const char* text) {
    box.SetToolTip(toolTip);
    box.SetText(text);
}

// Reaction captions of the built-in mechanisms 1..9 (charge rows, then chemical rows).
struct BuiltInCaptions {
    const char* heter[3];
    const char* homo;
};
constexpr BuiltInCaptions kCaptions[kBuiltInMechanismCount] = {
    {{"A+ne=B", nullptr, nullptr}, nullptr},
    {{"A+ne=B", "B+ne=C", nullptr}, nullptr},
    {{"A+ne=B", "B+ne=C", "C+ne=D"}, nullptr},
    {{"A+ne=B", "C+ne=D", nullptr}, nullptr},
    {{"A+ne=B", nullptr, nullptr}, "C=A"},
    {{"A+ne=B", nullptr, nullptr}, "B=C"},
    {{"A+ne=B", nullptr, nullptr}, "B=A"},
    {{"A+ne=B", nullptr, nullptr}, "C=A+pD"},
    {{"A(ads)+ne=B(ads)", nullptr, nullptr}, nullptr},
};

}  // namespace

FormExpr::FormExpr(DialogContext& context) : FormModel("Chemicals"), context_(context) {
    for (Control* c : std::initializer_list<Control*>{
             &FrameSpecies, &FrameHetero, &FrameHomo, &FrameCell, &FrameSurface, &TextGammaMax,
             &TextFrumkin, &FrameElectrolyte, &TextElectrolyteC, &TextElectrolyteCond, &TextVis,
             &CheckPreEqu, &CheckEarlierStep, &CheckProfile, &CheckMultiStart, &TextStarts, &cmdOK})
        c->Attach(this);
    specie.Attach(this);
    D.Attach(this);
    C.Attach(this);
    Cinit.Attach(this);
    Cond.Attach(this);
    heter.Attach(this);
    ks.Attach(this);
    alph.Attach(this);
    Eze.Attach(this);
    homo.Attach(this);
    pl.Attach(this);
    kf.Attach(this);
    kb.Attach(this);
    LabelKeq.Attach(this);
    CheckFitted.Attach(this);
    TextCmin.Attach(this);
    TextCmax.Attach(this);

    FrameSpecies.SetCaption("Species");
    const char* names[6] = {"A", "B", "C", "D", "E", "F"};
    const char* conductivities[6] = {"100", "200", "300", "400", "500", "500"};
    for (int s = 1; s <= 6; ++s) {
        const char* c = s == 1 ? "1e-3" : "0";
        specie(s).SetCaption(names[s - 1]);
        Init(D(s), "diffusion coefficient", "1e-5");
        Init(C(s), "analytical concentration", c);
        Cinit(s).SetToolTip("initial concentration");
        Cinit(s).SetCaption(c);
        CheckFitted(s).SetToolTip("fitted concentration");
        CheckFitted(s).SetValue(s == 1);
        // "mininum"/"maxinum" kept as users know them: docs/naming.md.
        Init(TextCmin(s), "mininum concentration", s == 1 ? "1e-4" : "0");
        Init(TextCmax(s), "maxinum concentration", "1e-2");
        Init(Cond(s - 1), "conductivity", conductivities[s - 1]);
    }

    // The starting bounds of a fit slot.
    const auto fitRange = [this](int slot, const char* minimum, const char* maximum) {
        TextCmin(slot).SetText(minimum);
        TextCmax(slot).SetText(maximum);
    };
    FrameHetero.SetCaption("Heterogeneous Reaction");
    const char* rows[4] = {"1", "2", "3", "4"};
    const char* e0[3] = {"0.1", "-0.1", "-0.2"};
    const char* e0Max[3] = {"0.2", "0.2", "0.3"};
    for (int i = 1; i <= 3; ++i) {
        heter(i).SetToolTip("charge reaction");
        heter(i).SetCaption(rows[i - 1]);
        Init(ks(i), "heterogeneous standard rate constant", "1e4");
        fitRange(kSlotKs - 1 + i, "1e-4", "100");
        Init(alph(i), "electron transfer coefficient", "0.5");
        fitRange(kSlotAlpha - 1 + i, "0.4", "0.6");
        Init(Eze(i), "standard electrode potential", e0[i - 1]);
        fitRange(kSlotE0 - 1 + i, "-0.2", e0Max[i - 1]);
    }

    FrameHomo.SetCaption("Homogeneous Reaction");
    for (int k = 1; k <= 4; ++k) {
        homo(k).SetToolTip("chemical reaction");
        homo(k).SetCaption(rows[k - 1]);
        pl(k).SetToolTip("stoichiometric number");
        pl(k).SetItems({"1", "2", "3", "4"});
        Init(kf(k), "forward chemical reaction rate constant", "10");
        fitRange(kSlotKf - 1 + k, "1", "100");
        Init(kb(k), "backward chemical reaction rate constant", "0.01");
        fitRange(kSlotKb - 1 + k, "0.001", "1");
        LabelKeq(k).SetToolTip("chemical equilibrium constant");
    }
    for (int s = 1; s <= 6; ++s) CheckFitted(kSlotD - 1 + s).SetToolTip("fitted diffusion coefficient");
    CheckFitted(kSlotRu).SetToolTip("fitted uncompensated resistance");
    CheckFitted(kSlotCd).SetToolTip("fitted double-layer capacitance");
    CheckFitted(kSlotGammaMax).SetToolTip("fitted surface capacity");
    CheckFitted(kSlotFrumkin).SetToolTip("fitted Frumkin interaction parameter");
    CheckFitted(kSlotGammaMax).Hide();  // shown while the scheme has adsorbed species
    CheckFitted(kSlotFrumkin).Hide();
    for (int k = 1; k <= 3; ++k) {
        CheckFitted(kSlotCd1 - 1 + k).Hide();  // shown while Cd has a potential dependence
        CheckFitted(kSlotCd1 - 1 + k).SetCaption("Cd" + std::to_string(k));
        CheckFitted(kSlotCd1 - 1 + k)
            .SetToolTip("fitted E" +
                        std::string(k == 1   ? ""
                                    : k == 2 ? "²"
                                             : "³") +
                        " coefficient of the double-layer capacitance");
    }
    for (int slot = kEarlierFitSlots + 1; slot <= kFitSlots; ++slot) {
        TextCmin(slot).SetText(SlotMinimum(slot));
        TextCmax(slot).SetText(SlotMaximum(slot));
    }
    for (int slot = 1; slot <= kFitSlots; ++slot) {
        TextCmin(slot).SetVisible(CheckFitted(slot).Value());
        TextCmax(slot).SetVisible(CheckFitted(slot).Value());
    }

    FrameCell.SetCaption("Ru and Cd");
    FrameSurface.SetCaption("Surface");
    FrameSurface.Hide();
    Init(TextGammaMax, kSurfaceHeadings[0].toolTip, "1e-10");
    Init(TextFrumkin, kSurfaceHeadings[1].toolTip, "0");
    FrameElectrolyte.SetCaption("Electrolyte");
    Init(TextElectrolyteC, "support electrolyte concentration", "0.01");
    Init(TextElectrolyteCond, "conductivity", "100");
    Init(TextVis, "kinematic viscosity of solution", "0.01");
    CheckPreEqu.SetCaption("pre-equilibration");
    CheckPreEqu.SetValue(true);
    CheckEarlierStep.SetCaption("earlier step rule");
    CheckEarlierStep.SetToolTip(
        "fit with the earlier step rule, which leaves a parameter whose step would cross a "
        "bound where it is");
    CheckProfile.SetCaption("profile intervals");
    CheckProfile.SetToolTip(
        "give every fitted parameter its profile-likelihood interval (slower; parameters whose "
        "linear interval is not trustworthy always get one)");
    CheckMultiStart.SetCaption("multi-start");
    CheckMultiStart.SetToolTip(
        "fit again from the given number of starts spread over the bounds (logarithmically for "
        "positive parameters), in parallel, and report how many reach the best least square");
    Init(TextStarts, "number of starts of the multi-start (1 to 200)", "8");
    cmdOK.SetCaption("OK");

    // Handlers last, so the start-up values above run none of them.
    for (int s = 1; s <= 6; ++s) C(s).OnChange([this] { C_Change(); });
    for (int i = 1; i <= 3; ++i) Eze(i).OnChange([this, i] { Eze_Change(i); });
    for (int k = 1; k <= 4; ++k) {
        kf(k).OnChange([this, k] { kf_Change(k); });
        kb(k).OnChange([this, k] { kb_Change(k); });
        LabelKeq(k).OnChange([this, k] { LabelKeq_Change(k); });
        pl(k).OnChange([this, k] { pl_Change(k); });
    }
    for (int slot = 1; slot <= kFitSlots; ++slot)
        CheckFitted(slot).OnClick([this, slot] { CheckFitted_Click(slot); });
    CheckPreEqu.OnClick([this] { CheckPreEqu_Click(); });
}

void FormExpr::Form_Load() {
    for (int k = 1; k <= 4; ++k) pl(k).SetListIndex(0);
}

bool FormExpr::Form_Activate() {
    if (!context_.formIns->OK()) return false;
    // The slots of Cd(E)'s coefficients while the Instrument dialog gives Cd a potential
    // dependence (a constant Cd has only its own slot).
    const ParameterSet& params = *context_.params;
    const bool polynomial = params.Cdl1 != 0.0 || params.Cdl2 != 0.0 || params.Cdl3 != 0.0;
    for (int k = 0; k < 3; ++k) CheckFitted(kSlotCd1 + k).SetVisible(polynomial);
    const MechanismTables& t = *context_.tables;
    const bool digital = context_.formMech->CheckDigital.Value();
    // The tables' species names are the scheme's own: the user's, or the built-in surface
    // couple's (the other built-in mechanisms leave the names of a scheme before them).
    const bool ownNames = digital || context_.params->Mechanism == MechanismId::kSurfaceCouple;

    for (int s = 2; s <= 6; ++s) {
        for (Control* c : std::initializer_list<Control*>{&specie(s), &D(s), &C(s), &Cinit(s),
                                                          &CheckFitted(s), &Cond(s - 1),
                                                          &CheckFitted(kSlotD - 1 + s)})
            c->Hide();
    }
    for (int s = 1; s <= t.NSpecies; ++s) {
        // The built-in surface couple names its species (A(ads), B(ads)) too.
        if (ownNames) specie(s).SetCaption(t.SpeciesName(s));
        for (Control* c : std::initializer_list<Control*>{&specie(s), &D(s), &C(s), &Cinit(s),
                                                          &CheckFitted(s), &Cond(s - 1),
                                                          &CheckFitted(kSlotD - 1 + s)})
            c->Show();
        C_Change();
    }
    // Adsorbed species (model/surface.h): the C field holds Γ, and nothing diffuses.
    for (int s = 1; s <= 6; ++s) {
        const bool adsorbed = ownNames && s <= t.NSpecies && t.IsAdsorbed(s);
        C(s).SetToolTip(adsorbed ? "initial surface concentration Γ (mol/cm²)"
                                 : "analytical concentration");
        D(s).SetEnabled(!adsorbed);
        Cinit(s).SetToolTip(adsorbed ? "initial surface concentration Γ (mol/cm²)"
                                     : "initial concentration");
    }
    FrameSurface.SetVisible(digital && t.HasSurfaceSpecies());
    for (int slot : {kSlotGammaMax, kSlotFrumkin})
        CheckFitted(slot).SetVisible(digital && t.HasSurfaceSpecies());

    auto chargeRow = [this](int i, bool visible) {
        for (Control* c : std::initializer_list<Control*>{
                 &heter(i), &ks(i), &alph(i), &Eze(i), &CheckFitted(kSlotKs - 1 + i),
                 &CheckFitted(kSlotAlpha - 1 + i), &CheckFitted(kSlotE0 - 1 + i)})
            c->SetVisible(visible);
    };
    for (int i = 1; i <= 3; ++i) chargeRow(i, false);
    for (int i = 1; i <= t.NCharge; ++i) chargeRow(i, true);

    auto chemRow = [this](int k, bool visible) {
        for (Control* c : std::initializer_list<Control*>{
                 &pl(k), &homo(k), &kb(k), &kf(k), &CheckFitted(kSlotKf - 1 + k),
                 &CheckFitted(kSlotKb - 1 + k), &LabelKeq(k)})
            c->SetVisible(visible);
    };
    for (int k = 1; k <= 4; ++k) chemRow(k, false);
    for (int k = 1; k <= t.NChem(); ++k) {
        chemRow(k, true);
        kf_Change(k);
    }
    for (int i = 1; i <= 3; ++i) {
        const bool surface = ownNames && i <= t.NCharge && t.IsAdsorbed(t.ChargeSpecies(i, 1)) &&
                             t.IsAdsorbed(t.ChargeSpecies(i, 2));
        ks(i).SetToolTip(surface ? "standard rate constant of the surface couple (1/s)"
                                 : "heterogeneous standard rate constant");
    }
    for (int k = 1; k <= 4; ++k) {
        const bool adsorption =
            digital && k <= t.NChem1 && t.Chem1Kind(k) == FirstOrderKind::kAdsorption;
        kf(k).SetToolTip(adsorption ? "adsorption rate constant kads (cm³/(mol s))"
                                    : "forward chemical reaction rate constant");
        kb(k).SetToolTip(adsorption ? "desorption rate constant kdes (1/s)"
                                    : "backward chemical reaction rate constant");
    }

    const std::optional<MechanismId>& mechanism = context_.params->Mechanism;
    const int number = mechanism ? AsInt(*mechanism) : -1;
    if (mechanism == MechanismId::kUserScheme) {
        for (int i = 1; i <= t.NCharge; ++i) heter(i).SetCaption(t.ChargeText(i));
        for (int k = 1; k <= t.NChem(); ++k) homo(k).SetCaption(t.ChemText(k));
    } else if (number >= 1 && number <= kBuiltInMechanismCount) {
        const BuiltInCaptions& captions = kCaptions[number - 1];
        for (int i = 1; i <= 3; ++i)
            if (captions.heter[i - 1]) heter(i).SetCaption(captions.heter[i - 1]);
        if (captions.homo) homo(1).SetCaption(captions.homo);
    }
    return true;
}

// The number fields in the order they are checked; named: with the names of the messages
// (building them costs more than the check itself).
std::vector<NumberField> FormExpr::NumberFields(bool named) {
    std::vector<NumberField> fields;
    auto add = [&fields, named](const TextBox& box, const Heading& heading,
                                const std::string& row) {
        fields.push_back({&box, named ? FieldName(box, heading.caption) + " of " + row : ""});
    };
    auto bounds = [&](int slot, const Heading& min, const Heading& max, const std::string& row) {
        if (!CheckFitted(slot).Value()) return;
        fields.push_back(
            {&TextCmin(slot),
             named ? "the lower fit bound " + std::string(min.caption) + " of " + row : ""});
        fields.push_back(
            {&TextCmax(slot),
             named ? "the upper fit bound " + std::string(max.caption) + " of " + row : ""});
    };
    for (int s = 1; s <= 6; ++s) {
        const std::string row = named ? "species " + specie(s).Caption() : "";
        add(D(s), kSpeciesHeadings[1], row);
        add(C(s), kSpeciesHeadings[2], row);
        add(Cond(s - 1), kSpeciesHeadings[7], row);
        bounds(kSlotConcentration - 1 + s, kSpeciesHeadings[5], kSpeciesHeadings[6], row);
    }
    for (int i = 1; i <= 3; ++i) {
        const std::string row = named ? "charge reaction " + std::to_string(i) : "";
        add(ks(i), kHeteroHeadings[1], row);
        add(alph(i), kHeteroHeadings[5], row);
        add(Eze(i), kHeteroHeadings[9], row);
        bounds(kSlotKs - 1 + i, kHeteroHeadings[3], kHeteroHeadings[4], row);
        bounds(kSlotAlpha - 1 + i, kHeteroHeadings[7], kHeteroHeadings[8], row);
        bounds(kSlotE0 - 1 + i, kHeteroHeadings[11], kHeteroHeadings[12], row);
    }
    for (int k = 1; k <= 4; ++k) {
        const std::string row = named ? "chemical reaction " + std::to_string(k) : "";
        add(kf(k), kHomoHeadings[2], row);
        add(kb(k), kHomoHeadings[6], row);
        bounds(kSlotKf - 1 + k, kHomoHeadings[4], kHomoHeadings[5], row);
        bounds(kSlotKb - 1 + k, kHomoHeadings[8], kHomoHeadings[9], row);
    }
    add(TextGammaMax, kSurfaceHeadings[0], "the surface");
    add(TextFrumkin, kSurfaceHeadings[1], "the surface");
    const Heading surfaceBounds[] = {{kSurfaceSlotHeadings[1], ""},
                                     {kSurfaceSlotHeadings[2], ""},
                                     {kSurfaceSlotHeadings[4], ""},
                                     {kSurfaceSlotHeadings[5], ""}};
    bounds(kSlotGammaMax, surfaceBounds[0], surfaceBounds[1], "the surface");
    bounds(kSlotFrumkin, surfaceBounds[2], surfaceBounds[3], "the surface");
    const TextBox* electrolyte[3] = {&TextElectrolyteC, &TextElectrolyteCond, &TextVis};
    for (int j = 0; j < 3; ++j)
        fields.push_back(
            {electrolyte[j],
             named ? FieldName(*electrolyte[j], kElectrolyteHeadings[j].caption) : ""});
    return fields;
}

bool FormExpr::CheckFields() {
    std::vector<const TextBox*> boxes;
    for (const NumberField& field : NumberFields(false)) boxes.push_back(field.box);
    if (FieldsHoldNumbers(boxes)) return true;
    return CheckNumberFields(NumberFields(true), *context_.messages);
}

bool FormExpr::OK() {
    if (!CheckFields()) return false;
    if (!Form_Activate()) return false;
    return TransferParameters(context_);
}

void FormExpr::cmdOK_Click() {
    DialogAction action(context_);
    if (OK()) Hide();
}

void FormExpr::Eze_Change(int) {
    C_Change();
}

void FormExpr::kf_Change(int k) {
    double backward = ReadNumber(kb(k).Text());
    if (!(backward > 0.0)) return;
    try {
        double keq = Div(ReadNumber(kf(k).Text()), backward);
        LabelKeq(k).SetCaption(FormatNumber(keq, kKeqFormat));
    } catch (const RunError&) {
        // An equilibrium constant beyond the range of numbers: the caption stays.
    }
}

void FormExpr::kb_Change(int k) {
    kf_Change(k);
}

void FormExpr::LabelKeq_Change(int) {
    for (int s = 1; s <= 6; ++s) C_Change();
}

void FormExpr::pl_Change(int) {
    for (int s = 1; s <= 6; ++s) C_Change();
}

void FormExpr::CheckFitted_Click(int slot) {
    bool ticked = CheckFitted(slot).Value();
    TextCmin(slot).SetVisible(ticked);
    TextCmax(slot).SetVisible(ticked);
}

const char* FormExpr::SlotMinimum(int slot) {
    if (slot == kSlotGammaMax) return "1e-12";
    if (slot == kSlotFrumkin) return "-5";
    if (slot >= kSlotD && slot < kSlotD + 6) return "1e-7";
    if (slot >= kSlotCd1) return "-1e-3";  // a capacitance may fall as E rises
    return "0";
}

const char* FormExpr::SlotMaximum(int slot) {
    if (slot == kSlotGammaMax) return "1e-8";
    if (slot == kSlotFrumkin) return "5";
    if (slot >= kSlotD && slot < kSlotD + 6) return "1e-3";
    if (slot == kSlotRu) return "1e4";
    return "1e-3";
}

void FormExpr::CheckPreEqu_Click() {
    for (int s = 1; s <= 6; ++s) Cinit(s).SetCaption(DisplayedConcentration(C(s).Text()));
    if (CheckPreEqu.Value())
        for (int s = 1; s <= 6; ++s) C_Change();
}

}  // namespace quelm
