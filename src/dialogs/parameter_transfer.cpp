#include "dialogs/parameter_transfer.h"

#include "dialogs/form_expr.h"
#include "dialogs/form_ins.h"
#include "dialogs/form_mech.h"
#include "model/constants.h"
#include "model/number_text.h"

namespace quelm {

bool TransferParameters(DialogContext& context) {
    // Every field is checked before anything is committed, so a rejected transfer changes
    // nothing (the Instrument dialog's OK checks its own fields first).
    if (!context.formExpr->CheckFields()) return false;
    if (!context.formIns->OK()) return false;
    ParameterSet& p = *context.params;
    const FormExpr& expr = *context.formExpr;
    const FormMech& mech = *context.formMech;

    p.Viscosity = ReadNumber(expr.TextVis.Text());
    p.ElectrolyteC = ReadNumber(expr.TextElectrolyteC.Text());
    p.ElectrolyteCond = ReadNumber(expr.TextElectrolyteCond.Text());
    p.GammaMax = ReadNumber(expr.TextGammaMax.Text());
    p.FrumkinG = ReadNumber(expr.TextFrumkin.Text());
    for (int i = 1; i <= kMaxCharge; ++i) {
        p.alpha(i) = ReadNumber(expr.alph(i).Text());
        p.E0(i) = ReadNumber(expr.Eze(i).Text());
        p.ks(i) = ReadNumber(expr.ks(i).Text());
        p.n(i) = ReadNumber(mech.NEL(i).Text());
    }
    for (int k = 1; k <= kMaxChem; ++k) {
        p.kf(k) = ReadNumber(expr.kf(k).Text());
        p.kb(k) = ReadNumber(expr.kb(k).Text());
        p.Keq(k) = ReadNumber(expr.LabelKeq(k).Caption());
        p.p(k) = ReadNumber(expr.pl(k).Text());
    }
    for (int s = 1; s <= kMaxSpecies; ++s) {
        p.D(s) = ReadNumber(expr.D(s).Text());
        p.C(s) = ReadNumber(expr.Cinit(s).Caption());
        p.Cond(s) = ReadNumber(expr.Cond(s - 1).Text());
    }
    p.FixedGrid = mech.CheckFixedGrid.Value();
    p.EarlierJumpSteps = mech.CheckEarlierSteps.Value();
    p.EarlierForms = mech.CheckEarlier.Value();
    p.EarlierConvolution = mech.CheckEarlierConvolution.Value();
    if (!p.Digital) p.CaseCode = CaseCodeOf(p.Technique, p.Electrode);
    // The temperature is above absolute zero: the Instrument dialog's OK checked it.
    p.f = (kFaraday / kGasConstant) / p.Temperature;
    p.RTF = 1 / p.f;
    context.transferred = true;
    return true;
}

}  // namespace quelm
