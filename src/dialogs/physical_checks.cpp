#include "dialogs/physical_checks.h"

#include "dialogs/field_check.h"
#include "dialogs/form_expr.h"
#include "dialogs/form_ins.h"
#include "dialogs/form_mech.h"
#include "model/number_text.h"

namespace quelm {
namespace {

std::string Rule(const std::string& name, const char* rule, const std::string& typed) {
    return "Error: " + name + " " + rule + ", not " + typed + ".";
}

}  // namespace

std::string PhysicalValueFault(const DialogContext& context) {
    const ParameterSet& p = *context.params;
    const MechanismTables& t = *context.tables;
    const FormIns& ins = *context.formIns;
    const FormExpr& expr = *context.formExpr;
    const FormMech& mech = *context.formMech;
    auto positive = [](const TextBox& box, const std::string& name) -> std::string {
        const double value = ReadNumber(box.Text());
        if (value > 0.0) return {};
        return Rule(name, "must be above 0", "\"" + box.Text() + "\"");
    };

    auto notNegative = [](const TextBox& box, const std::string& name) -> std::string {
        if (!(ReadNumber(box.Text()) < 0.0)) return {};
        return Rule(name, "must not be negative", "\"" + box.Text() + "\"");
    };

    // The step and the scan rate are taken as magnitudes, so only 0 is impossible. The drop
    // time follows E step / v with their signs, so a negative step or rate is named here
    // before the drop time it made is.
    if (p.Estep == 0.0) return "Error: " + FieldName(ins.Estep) + " must not be 0.";
    // The techniques with a scan rate: all but square wave.
    const bool sweep = p.Technique != TechniqueId::kSquareWave;
    if (sweep && p.ScanRate == 0.0) return "Error: " + FieldName(ins.V) + " must not be 0.";
    if (ReadNumber(ins.Estep.Text()) < 0.0)
        return Rule(FieldName(ins.Estep),
                    "must be above 0 (the sweep's direction follows E start and E end)",
                    "\"" + ins.Estep.Text() + "\"");
    if (sweep && ReadNumber(ins.V.Text()) < 0.0)
        return Rule(FieldName(ins.V), "must be above 0", "\"" + ins.V.Text() + "\"");
    // Square wave: the pulse width is 1/(2f), written by the frequency's handler only for a
    // number above 0, so f = 0 would run with the pulse width of an earlier frequency.
    if (p.Technique == TechniqueId::kSquareWave) {
        if (auto fault = positive(ins.TextF, FieldName(ins.TextF)); !fault.empty()) return fault;
    }
    if (auto fault = positive(ins.td, FieldName(ins.td)); !fault.empty()) return fault;
    if (p.Technique == TechniqueId::kNormalPulse || !SamplesOnePotential(p.Technique)) {
        if (auto fault = positive(ins.tp, FieldName(ins.tp)); !fault.empty()) return fault;
    }
    // A pulse lasts part of its drop's life: the current is sampled at the end of the pulse.
    if (p.Technique == TechniqueId::kNormalPulse && !(p.td > p.tp))
        return "Error: " + FieldName(ins.td) + " must be longer than " + FieldName(ins.tp) +
               " for normal pulse, not " + ins.td.Text() + " s with a pulse of " + ins.tp.Text() +
               " s.";
    if (auto fault = notNegative(ins.Noise, FieldName(ins.Noise)); !fault.empty()) return fault;
    if (auto fault = notNegative(ins.Cdl, FieldName(ins.Cdl)); !fault.empty()) return fault;

    const ElectrodeId e = p.Electrode;
    const bool radial = e != ElectrodeId::kPlanar && e != ElectrodeId::kThinFilm;
    if (radial) {
        if (auto fault = positive(ins.radius, FieldName(ins.radius)); !fault.empty()) return fault;
    }
    if (e == ElectrodeId::kCylinder || e == ElectrodeId::kHemicylinder ||
        e == ElectrodeId::kThinFilm) {
        const std::string name = FieldName(ins.leng, ins.LabelLength.Caption());
        if (auto fault = positive(ins.leng, name); !fault.empty()) return fault;
    }
    if (auto fault = positive(ins.ARE, FieldName(ins.ARE)); !fault.empty()) return fault;
    if (e == ElectrodeId::kRotatingDisk) {
        if (auto fault = positive(ins.TextRrate, FieldName(ins.TextRrate)); !fault.empty())
            return fault;
    }

    bool anyConcentration = false;
    for (int s = 1; s <= t.NSpecies && s <= kMaxSpecies; ++s) {
        const std::string row = " of species " + expr.specie(s).Caption();
        const std::string dName = FieldName(expr.D(s), kSpeciesHeadings[1].caption) + row;
        if (auto fault = positive(expr.D(s), dName); !fault.empty()) return fault;
        const double c = ReadNumber(expr.C(s).Text());
        if (c < 0.0)
            return Rule(FieldName(expr.C(s), kSpeciesHeadings[2].caption) + row,
                        "must not be negative", "\"" + expr.C(s).Text() + "\"");
        if (c > 0.0) anyConcentration = true;
    }
    if (!anyConcentration)
        return "Error: " + FieldName(expr.C(1), kSpeciesHeadings[2].caption) + " of species " +
               expr.specie(1).Caption() +
               " must be above 0: every analytical concentration is 0, so every current "
               "would be 0.";

    // A charge reaction without electron transfer (ks = 0) gives no current; a negative rate
    // constant is no rate.
    for (int i = 1; i <= t.NCharge && i <= kMaxCharge; ++i) {
        const std::string row = " of charge reaction " + std::to_string(i);
        if (auto fault =
                positive(expr.ks(i), FieldName(expr.ks(i), kHeteroHeadings[1].caption) + row);
            !fault.empty())
            return fault;
    }
    for (int k = 1; k <= t.NChem() && k <= kMaxChem; ++k) {
        const std::string row = " of chemical reaction " + std::to_string(k);
        if (auto fault =
                notNegative(expr.kf(k), FieldName(expr.kf(k), kHomoHeadings[2].caption) + row);
            !fault.empty())
            return fault;
        if (auto fault =
                notNegative(expr.kb(k), FieldName(expr.kb(k), kHomoHeadings[6].caption) + row);
            !fault.empty())
            return fault;
    }

    for (int i = 1; i <= t.NCharge && i <= kMaxCharge; ++i) {
        if (mech.NEL(i).Text().empty())
            return "Error: the electron number n of charge reaction " + std::to_string(i) +
                   " is empty: choose 1, 2 or 3.";
    }
    return {};
}

}  // namespace quelm
