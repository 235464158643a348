#include "fit_program_setup.h"

namespace quelm::fit_program {

void EnterWave(ProgramState& s, const Wave& w) {
    s.formExpr.Eze(1).SetText(NumberText(w.E0));
    s.formExpr.ks(1).SetText(NumberText(w.ks));
    s.formExpr.C(1).SetText(NumberText(w.C));
}

void ConfigureCyclic(ProgramState& s, int points, bool digital, int mechanism) {
    if (s.formMech.CheckDigital.Value() != digital) s.formMech.CheckDigital.SetValue(digital);
    if (!digital) s.formMech.mech.Select(mechanism);
    const int perSweep = points / 2;
    s.formIns.Estart.SetText("0.5");
    s.formIns.Eend.SetText("-0.5");
    s.formIns.V.SetText("0.1");
    s.formIns.Estep.SetText(NumberText(1.0 / (perSweep - 1)));
    s.formIns.ComboScan.SetListIndex(1);  // "cycle"
    EnterWave(s, kGenerating);
}

void TickSlots(ProgramState& s, std::initializer_list<SlotBounds> slots) {
    for (const SlotBounds& slot : slots) {
        s.formExpr.CheckFitted(slot.code).SetValue(true);
        s.formExpr.TextCmin(slot.code).SetText(slot.lo);
        s.formExpr.TextCmax(slot.code).SetText(slot.hi);
    }
}

void TickWave(ProgramState& s) {
    TickSlots(s, {{1, "1e-4", "1e-2"}, {7, "1e-4", "100"}, {13, "-0.2", "0.3"}});
}

void TickWaveAndD(ProgramState& s) {
    TickSlots(s, {{1, "1e-5", "1e-1"},
                  {7, "1e-6", "1e2"},
                  {13, "-0.3", "0.4"},
                  {kSlotD, "1e-7", "1e-3"}});
}

void SimulateMeasured(ProgramState& s) {
    s.formExpr.OK();
    FitEnvironment env = FitEnvironmentOf(s, 1);
    env.simulate(*s.platform.messages);
}

}  // namespace quelm::fit_program
