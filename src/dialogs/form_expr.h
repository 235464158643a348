// The Chemicals dialog (`FormExpr`, caption "Chemicals"): per species, per charge-transfer
// reaction and per chemical reaction the chemical and kinetic parameters, the supporting
// electrolyte, the initial concentrations and the fit slots.
//
// Rows follow the compiled mechanism (Form_Activate). Chains run synchronously:
// kb(k) -> kb_Change -> kf_Change -> LabelKeq(k) caption -> LabelKeq_Change -> C_Change;
// C(s), Eze(i), pl(k) and CheckPreEqu also end in C_Change, which rewrites Cinit(1..6).
//
// Fit slots: CheckFitted(1..31) with TextCmin/TextCmax: 1..6 concentrations, 7..9 ks,
// 10..12 alpha, 13..15 E0, 16..19 kf, 20..23 kb (the earlier program's 23, numbered as
// always), 24..29 D of species 1..6, 30 Ru and 31 Cd of the Instrument dialog, 32..34 Cd's
// coefficients, 35 Γmax and 36 g of the Surface frame (an adsorbed species' C slot is its Γ). A
// bound pair is visible exactly when its box's click last ticked it; the rows' visibility never
// touches the bounds. CheckEarlierStep selects the earlier step rule of the fit.
#pragma once

#include "dialogs/dialog_context.h"
#include "model/form_controls.h"

namespace quelm {

struct NumberField;

// First fit slot of each parameter group.
inline constexpr int kSlotConcentration = 1;  // 1..6
inline constexpr int kSlotKs = 7;             // 7..9
inline constexpr int kSlotAlpha = 10;         // 10..12
inline constexpr int kSlotE0 = 13;            // 13..15
inline constexpr int kSlotKf = 16;            // 16..19
inline constexpr int kSlotKb = 20;            // 20..23
inline constexpr int kEarlierFitSlots = 23;
inline constexpr int kSlotD = 24;   // 24..29
inline constexpr int kSlotRu = 30;  // uncompensated resistance
inline constexpr int kSlotCd = 31;  // double-layer capacitance
inline constexpr int kSlotCd1 = 32;  // 32..34: its E, E2 and E3 coefficients

// The electrode surface (model/surface.h).
inline constexpr int kSlotGammaMax = 35;  // its capacity Γmax
inline constexpr int kSlotFrumkin = 36;   // Frumkin's g
inline constexpr int kFitSlots = 36;

// Headings of the D slots at the end of the species rows, and of the Ru and Cd slots.
inline constexpr const char* kDSlotHeadings[] = {"D fitted", "D min", "D max"};
inline constexpr const char* kSurfaceSlotHeadings[] = {"Γmax fitted", "Γmax min", "Γmax max",
                                                       "g fitted",    "g min",    "g max"};
inline constexpr const char* kCellSlotHeadings[] = {"Ru fitted", "Ru min (Ω)", "Ru max (Ω)",
                                                    "Cd fitted", "Cd min (F)", "Cd max (F)"};

// The display format of the initial concentrations and of the equilibrium constants.
inline constexpr const char* kCinitFormat = "0.###e-#";
inline constexpr const char* kKeqFormat = "#.###e-#";

// Column headings (caption, tooltip) of the frames, in column order, for the views.
struct Heading {
    const char* caption;
    const char* toolTip;
};
// The conductivity heading is a lambda in a symbol font followed by " (M/", an ohm sign, ")".
inline constexpr Heading kSpeciesHeadings[] = {{"", ""},
                                               {"D (cm ²/s)", "diffusion coefficient"},
                                               {"C anal (M)", "analytical concentration"},
                                               {"C init (M)", "initial concentration"},
                                               {"C fitted (M)", "fitted concentration"},
                                               {"C min (M)", "mininum concentration"},
                                               {"C max (M)", "maxinum concentration"},
                                               {"λ (M/Ω)", "conductivity"}};
inline constexpr Heading kHeteroHeadings[] = {{"Reaction", "charge reaction"},
                                              {"ks (cm/s)", "heterogeneous standard rate constant"},
                                              {"ks fitted", ""},
                                              {"ks min", ""},
                                              {"ks max", ""},
                                              {"α", "electron transfer coefficient"},
                                              {"fitted", ""},
                                              {"min", ""},
                                              {"max", ""},
                                              {"E° (V)", "standard electrode potential"},
                                              {"E° fitted (V)", ""},
                                              {"E° min", ""},
                                              {"E° max (V)", ""}};
inline constexpr Heading kHomoHeadings[] = {{"Reaction", "chemical reaction"},
                                            {"p", "stoichiometric number"},
                                            {"kf", "forward chemical reaction rate constant"},
                                            {"kf fitted", ""},
                                            {"kf min", ""},
                                            {"kf max", ""},
                                            {"kb", "backward chemical reaction rate constant"},
                                            {"kb fitted", ""},
                                            {"kb min", ""},
                                            {"kb max", ""},
                                            {"Keq", "chemical equilibrium constant"}};
// The electrode surface's frame, shown while the scheme has adsorbed species (model/surface.h).
inline constexpr Heading kSurfaceHeadings[] = {
    {"Γmax (mol/cm ²)", "surface capacity for adsorbed species"},
    {"g", "Frumkin interaction parameter (0: Langmuir, above 0: attraction)"}};
inline constexpr Heading kElectrolyteHeadings[] = {
    {"C (M)", "support electrolyte concentration"},
    {"λ (M/Ω)", "conductivity"},
    {"Vis (cm ²/s)", "kinematic viscosity of solution"}};

class FormExpr : public FormModel {
  public:
    explicit FormExpr(DialogContext& context);

    // Frame "Species", rows s = 1..6.
    Frame FrameSpecies;
    ControlArray<Label, 1, 6> specie;  // "A" .. "F"
    ControlArray<TextBox, 1, 6> D;     // "1e-5"
    ControlArray<TextBox, 1, 6> C;     // "1e-3", then "0"
    ControlArray<Label, 1, 6> Cinit;   // written by C_Change
    ControlArray<TextBox, 0, 5> Cond;  // species s is Cond(s - 1)

    // Frame "Heterogeneous Reaction", rows i = 1..3.
    Frame FrameHetero;
    ControlArray<Label, 1, 3> heter;
    ControlArray<TextBox, 1, 3> ks;
    ControlArray<TextBox, 1, 3> alph;
    ControlArray<TextBox, 1, 3> Eze;

    // Frame "Homogeneous Reaction", rows k = 1..4.
    Frame FrameHomo;
    ControlArray<Label, 1, 4> homo;
    ControlArray<ComboBox, 1, 4> pl;  // items "1" .. "4"
    ControlArray<TextBox, 1, 4> kf;
    ControlArray<TextBox, 1, 4> kb;
    ControlArray<Label, 1, 4> LabelKeq;  // kf / kb, empty at start-up

    // The fit slots; the fitter writes the fitted value into the box's caption.
    ControlArray<CheckBox, 1, kFitSlots> CheckFitted;
    ControlArray<TextBox, 1, kFitSlots> TextCmin;
    ControlArray<TextBox, 1, kFitSlots> TextCmax;

    // Frame "Ru and Cd": the fit slots of the Instrument dialog's Ru and Cd.
    Frame FrameCell;

    // Frame "Surface": the capacity Γmax (mol/cm2, "1e-10") and Frumkin's g ("0") of the
    // adsorbed species, shown while the scheme has any.
    Frame FrameSurface;
    TextBox TextGammaMax, TextFrumkin;

    // Frame "Electrolyte".
    Frame FrameElectrolyte;
    TextBox TextElectrolyteC, TextElectrolyteCond, TextVis;

    CheckBox CheckPreEqu;       // "pre-equilibration", ticked at start-up
    CheckBox CheckEarlierStep;  // "earlier step rule", clear at start-up
    CheckBox CheckProfile;      // "profile intervals", clear at start-up
    CheckBox CheckMultiStart;   // "multi-start", clear at start-up
    TextBox TextStarts;         // its number of starts, "8" at start-up
    CommandButton cmdOK;   // "OK"

    // Selects "1" in every stoichiometric list.
    void Form_Load();
    // Commits the Instrument dialog (and so the mechanism), then shows the mechanism's rows
    // with their captions and recomputes the initial concentrations and equilibrium
    // constants. When the Instrument dialog rejects its confirmation nothing else happens
    // and the result is false.
    bool Form_Activate();
    // Form_Activate, then the parameter transfer; false when either was rejected.
    bool OK();
    // The strict check of the number fields the parameter transfer and a fit read: every
    // row's fields and the bounds of the ticked fit slots. False, with a message naming the
    // first field that is not a number.
    bool CheckFields();
    // The button: OK, then hide (the dialog stays open when OK is rejected).
    void cmdOK_Click();

    // Recomputes Cinit(1..6) from the typed concentrations: display format, pre-equilibration
    // passes, preconcentration. A step that cannot be computed leaves the captions it would
    // have written unchanged; the remaining steps still run.
    void C_Change();
    void Eze_Change(int i);
    // Keq caption = kf / kb in "#.###e-#" when kb > 0; otherwise the caption stays.
    void kf_Change(int k);
    void kb_Change(int k);
    void LabelKeq_Change(int k);
    void pl_Change(int k);
    // Shows the slot's bounds when ticked, hides them when clear.
    void CheckFitted_Click(int slot);
    void CheckPreEqu_Click();

    // The start-up bounds of a slot beyond the earlier 23 (24..31).
    static const char* SlotMinimum(int slot);
    static const char* SlotMaximum(int slot);

    // Amount of species 1 accumulated per analytical concentration during preconcentration
    // (a Levich-type transport rate with the electrode constant, times the time, over the
    // electrode volume, weighted by the fraction reduced at the preconcentration potential).
    // Raises RunError when a field is not a number or the result cannot be computed.
    double PreconcentrationFactor() const;

  protected:
    void Activate() override { Form_Activate(); }

  private:
    std::vector<NumberField> NumberFields(bool named);

    DialogContext& context_;
};

}  // namespace quelm
