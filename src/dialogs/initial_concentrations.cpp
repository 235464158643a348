#include "dialogs/initial_concentrations.h"

#include <algorithm>

#include "dialogs/form_expr.h"
#include "dialogs/form_ins.h"
#include "dialogs/form_mech.h"
#include "model/constants.h"
#include "model/number_text.h"

namespace quelm {

std::string DisplayedConcentration(const std::string& text) {
    try {
        return FormatNumber(ReadNumberStrict(text), kCinitFormat);
    } catch (const RunError&) {
        return text;
    }
}

double EquilibriumExtent(double K, double cW, double cX, double cY, double cZ, bool fourSpecies) {
    double a, b, c;
    if (!fourSpecies) {
        a = K;
        b = -K * (cW + cX) - 1;
        c = K * cW * cX - cY;
    } else {
        a = 1 - K;
        b = cY + cZ + K * (cW + cX);
        c = cY * cZ - K * cW * cX;
    }
    double root = Sqrt(Checked(b * b - 4 * a * c));
    double x1 = Div(-b - root, 2 * a);
    double x2 = Div(-b + root, 2 * a);
    if (x1 < 0) return x2;
    if (x2 < 0) return x1;
    return x1 < x2 ? x1 : x2;
}

void FormExpr::C_Change() {
    ParameterSet& p = *context_.params;
    const MechanismTables& t = *context_.tables;
    const FormMech& mechForm = *context_.formMech;
    const FormIns& insForm = *context_.formIns;

    try {
        p.f = Div(kFaraday, kGasConstant * p.Temperature);
    } catch (const RunError&) {
        // f keeps its value.
    }
    for (int s = 1; s <= 6; ++s) Cinit(s).SetCaption(DisplayedConcentration(C(s).Text()));

    auto caption = [this](int s) { return ReadNumberStrict(Cinit(s).Caption()); };
    auto write = [this](int s, double value) {
        Cinit(s).SetCaption(FormatNumber(value, kCinitFormat));
    };

    if (CheckPreEqu.Value()) {
        for (int i = 1; i <= t.NCharge; ++i) {
            try {
                int ox = t.ChargeSpecies(i, 1);
                int red = t.ChargeSpecies(i, 2);
                // A couple joining the solution and the surface has no common unit (refused
                // by the engines); its captions stay.
                if (t.IsAdsorbed(ox) != t.IsAdsorbed(red)) continue;
                double n = ReadNumberStrict(mechForm.NEL(i).Text());
                double e0 = ReadNumberStrict(Eze(i).Text());
                double estart = ReadNumberStrict(insForm.Estart.Text());
                double theta = Exp(n * p.f * (e0 - estart));
                double cOx = caption(ox);
                double cRed = caption(red);
                double x = Div(theta * cOx - cRed, 1 + theta);
                double newOx = Checked(cOx - x);
                double newRed = Checked(cRed + x);
                write(ox, newOx);
                write(red, newRed);
            } catch (const RunError&) {
                // This couple cannot be brought to equilibrium; its captions stay.
            }
        }
        for (int k = 1; k <= t.NChem1; ++k) {
            try {
                // An adsorption's kads / kdes is no ratio of the two amounts (model/surface.h).
                if (t.Chem1Kind(k) != FirstOrderKind::kSolution &&
                    t.Chem1Kind(k) != FirstOrderKind::kSurface)
                    continue;
                double K = ReadNumberStrict(LabelKeq(k).Caption());
                if (K == 0) continue;
                int sx = t.Chem1Species(k, 1);
                int sy = t.Chem1Species(k, 2);
                double cX = caption(sx);
                double cY = caption(sy);
                double x = Div(K * cX - cY, K + 1);
                double newX = Checked(cX - x);
                double newY = Checked(cY + x);
                write(sx, newX);
                write(sy, newY);
            } catch (const RunError&) {
                // The captions of this reaction stay.
            }
        }
        for (int j = 1; j <= t.NChem2; ++j) {
            try {
                double K = ReadNumberStrict(LabelKeq(t.NChem1 + j).Caption());
                if (K == 0) continue;
                int sw = t.Chem2Species(j, 1);
                int sx = t.Chem2Species(j, 2);
                int sy = t.Chem2Species(j, 3);
                int sz = t.Chem2Species(j, 4);
                bool fourSpecies = !mechForm.chem2(4 * j).Text().empty();
                double cW = caption(sw);
                double cX = caption(sx);
                double cY = caption(sy);
                double cZ = fourSpecies ? caption(sz) : 0.0;
                double x = EquilibriumExtent(K, cW, cX, cY, cZ, fourSpecies);
                double newW = std::max(Checked(cW - x), 0.0);
                double newX = std::max(Checked(cX - x), 0.0);
                double newY = Checked(cY + x);
                double newZ = fourSpecies ? Checked(cZ + x) : 0.0;
                write(sw, newW);
                write(sx, newX);
                write(sy, newY);
                if (fourSpecies) write(sz, newZ);
            } catch (const RunError&) {
                // The captions of this reaction stay.
            }
        }
    }

    if (insForm.CheckPreCon.Value()) {
        try {
            double accumulated = Checked(ReadNumberStrict(C(1).Text()) * PreconcentrationFactor());
            write(2, accumulated);
        } catch (const RunError&) {
            // Species 2 keeps its caption.
        }
    }
}

void ApplyInitialState(const InitialStateRule& rule, const MechanismTables& t, ParameterSet& p) {
    if (!rule.Active()) return;
    Table1<double, kMaxSpecies> c = rule.analytical;
    const auto species = [](int s) { return s >= 1 && s <= kMaxSpecies; };
    if (rule.preEquilibration) {
        for (int i = 1; i <= t.NCharge && i <= kMaxCharge; ++i) {
            try {
                const int ox = t.ChargeSpecies(i, 1);
                const int red = t.ChargeSpecies(i, 2);
                if (!species(ox) || !species(red)) continue;
                if (t.IsAdsorbed(ox) != t.IsAdsorbed(red)) continue;
                const double theta = Exp(p.n[i] * p.f * (p.E0[i] - p.Estart));
                const double x = Div(theta * c[ox] - c[red], 1 + theta);
                const double newOx = Checked(c[ox] - x);
                const double newRed = Checked(c[red] + x);
                c[ox] = newOx;
                c[red] = newRed;
            } catch (const RunError&) {
                // This couple stays as it is.
            }
        }
        // kf / kb as the dialog's LabelKeq shows it; its caption where kb is not positive.
        const auto constant = [&p](int k) {
            return p.kb[k] > 0.0 ? Div(p.kf[k], p.kb[k]) : p.Keq[k];
        };
        for (int k = 1; k <= t.NChem1 && k <= kMaxChem; ++k) {
            try {
                if (t.Chem1Kind(k) != FirstOrderKind::kSolution &&
                    t.Chem1Kind(k) != FirstOrderKind::kSurface)
                    continue;
                const double K = constant(k);
                if (K == 0) continue;
                const int sx = t.Chem1Species(k, 1);
                const int sy = t.Chem1Species(k, 2);
                if (!species(sx) || !species(sy)) continue;
                const double x = Div(K * c[sx] - c[sy], K + 1);
                const double newX = Checked(c[sx] - x);
                const double newY = Checked(c[sy] + x);
                c[sx] = newX;
                c[sy] = newY;
            } catch (const RunError&) {
            }
        }
        for (int j = 1; j <= t.NChem2 && j <= kMaxChem2 && t.NChem1 + j <= kMaxChem; ++j) {
            try {
                const double K = constant(t.NChem1 + j);
                if (K == 0) continue;
                const int sw = t.Chem2Species(j, 1);
                const int sx = t.Chem2Species(j, 2);
                const int sy = t.Chem2Species(j, 3);
                const int sz = t.Chem2Species(j, 4);
                const bool four = rule.fourSpecies[j];
                if (!species(sw) || !species(sx) || !species(sy) || (four && !species(sz)))
                    continue;
                const double x =
                    EquilibriumExtent(K, c[sw], c[sx], c[sy], four ? c[sz] : 0.0, four);
                const double newW = std::max(Checked(c[sw] - x), 0.0);
                const double newX = std::max(Checked(c[sx] - x), 0.0);
                const double newY = Checked(c[sy] + x);
                const double newZ = four ? Checked(c[sz] + x) : 0.0;
                c[sw] = newW;
                c[sx] = newX;
                c[sy] = newY;
                if (four) c[sz] = newZ;
            } catch (const RunError&) {
            }
        }
    }
    if (rule.preconcentration) {
        try {
            const double thetaP = Exp(Div(p.n[1] * kFaraday * (rule.ePre - p.E0[1]),
                                          kGasConstant * p.Temperature));
            const double omega = 2 * kPi * rule.rStir / 60;
            const double rate = rule.pConst * Pow(p.D[1], 2.0 / 3.0) * p.Area * Sqrt(omega) *
                                Pow(p.Viscosity, -1.0 / 6.0);
            c[2] = Checked(rule.analytical[1] *
                           Div(rate * rule.tPre, p.ElectrodeVolume * (1 + thetaP)));
        } catch (const RunError&) {
        }
    }
    for (int s = 1; s <= kMaxSpecies; ++s) p.C[s] = c[s];
}

double FormExpr::PreconcentrationFactor() const {
    const ParameterSet& p = *context_.params;
    const FormIns& ins = *context_.formIns;
    double ePre = ReadNumberStrict(ins.txtEPre.Text());
    double thetaP = Exp(Div(p.n(1) * kFaraday * (ePre - p.E0(1)), kGasConstant * p.Temperature));
    double omega = 2 * kPi * ReadNumberStrict(ins.txtRStir.Text()) / 60;
    double P = ReadNumberStrict(ins.txtPconst.Text());
    double tPre = ReadNumberStrict(ins.txtTPre.Text());
    double rate = P * Pow(p.D(1), 2.0 / 3.0) * p.Area * Sqrt(omega) * Pow(p.Viscosity, -1.0 / 6.0);
    return Div(rate * tPre, p.ElectrodeVolume * (1 + thetaP));
}

}  // namespace quelm
