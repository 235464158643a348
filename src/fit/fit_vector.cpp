#include "fit/fit_vector.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {

void BuildFitVector(const FitSlots& slots, const ParameterSet& params, const MechanismTables& mech,
                    FitVector& vector) {
    vector.NumFitted = 0;
    for (int code = 1; code <= kFitCodes; ++code) {
        if (slots[code].ticked && slots[code].visible) {
            vector.NumFitted = vector.NumFitted + 1;
            vector.FitCode[vector.NumFitted] = code;
        }
    }

    // Current values by code; only the rows of the compiled mechanism are read, and of the
    // chemical reactions only the X = Y ones.
    Table1<double, kFitCodes> current{};
    const bool analytical = vector.followParameters && vector.initialState.Active();
    for (int s = 1; s <= mech.NSpecies; ++s)
        current[s] = analytical ? vector.initialState.analytical[s] : params.C[s];
    for (int i = 1; i <= mech.NCharge; ++i) {
        current[6 + i] = params.ks[i];
        current[9 + i] = params.alpha[i];
        current[12 + i] = params.E0[i];
    }
    // The earlier rule reads the X = Y rows only; the model that follows the parameters reads
    // the W + X = Y + Z rows too.
    const int chemRows = vector.followParameters ? std::min(mech.NChem(), kMaxChem) : mech.NChem1;
    for (int k = 1; k <= chemRows; ++k) {
        current[15 + k] = params.kf[k];
        current[19 + k] = params.kb[k];
    }
    for (int s = 1; s <= mech.NSpecies; ++s) current[kCodeD - 1 + s] = params.D[s];
    current[kCodeRu] = params.Ru;
    current[kCodeCd] = params.Cdl;
    current[kCodeCd1] = params.Cdl1;
    current[kCodeCd1 + 1] = params.Cdl2;
    current[kCodeCd1 + 2] = params.Cdl3;
    current[kCodeGammaMax] = params.GammaMax;
    current[kCodeFrumkin] = params.FrumkinG;

    for (int i = 1; i <= vector.NumFitted; ++i) {
        const int code = vector.FitCode[i];
        vector.x[i] = current[code];
        vector.lower[i] = ReadNumber(slots[code].minText);
        vector.upper[i] = ReadNumber(slots[code].maxText);
        vector.positive[i] = FitCodeIsPositive(code);
    }
    for (int i = 1; i <= vector.NumFitted; ++i) {
        vector.initial[i] = vector.x[i];
        vector.x[i] = std::max(vector.lower[i], std::min(vector.x[i], vector.upper[i]));
    }
}

void WriteFitVector(const FitVector& vector, const ParamVector& p, const MechanismTables& mech,
                    ParameterSet& params) {
    for (int i = 1; i <= vector.NumFitted; ++i) WriteFitParameter(params, vector.FitCode[i], p[i]);
    if (!vector.followParameters) return;
    for (int i = 1; i <= vector.NumFitted; ++i) {
        const int code = vector.FitCode[i];
        if (code < 16 || code > 23) continue;
        const int k = code <= 19 ? code - 15 : code - 19;
        if (params.kb[k] > 0.0) params.Keq[k] = params.kf[k] / params.kb[k];
    }
    if (!vector.initialState.Active()) return;
    InitialStateRule rule = vector.initialState;
    for (int i = 1; i <= vector.NumFitted; ++i)
        if (vector.FitCode[i] >= 1 && vector.FitCode[i] <= kMaxSpecies)
            rule.analytical[vector.FitCode[i]] = p[i];
    ApplyInitialState(rule, mech, params);
}

void WriteFitParameter(ParameterSet& params, int code, double value) {
    if (code >= 1 && code <= 6) {
        params.C[code] = value;
    } else if (code >= 7 && code <= 9) {
        params.ks[code - 6] = value;
    } else if (code >= 10 && code <= 12) {
        params.alpha[code - 9] = value;
    } else if (code >= 13 && code <= 15) {
        params.E0[code - 12] = value;
    } else if (code >= 16 && code <= 19) {
        params.kf[code - 15] = value;
    } else if (code >= 20 && code <= 23) {
        params.kb[code - 19] = value;
    } else if (code >= kCodeD && code < kCodeD + 6) {
        params.D[code - kCodeD + 1] = value;
    } else if (code == kCodeRu) {
        params.Ru = value;
    } else if (code == kCodeCd) {
        params.Cdl = value;
    } else if (code == kCodeCd1) {
        params.Cdl1 = value;
    } else if (code == kCodeCd1 + 1) {
        params.Cdl2 = value;
    } else if (code == kCodeCd1 + 2) {
        params.Cdl3 = value;
    } else if (code == kCodeGammaMax) {
        params.GammaMax = value;
    } else if (code == kCodeFrumkin) {
        params.FrumkinG = value;
    }
}

namespace {

// Whether the compiled scheme and the engine have the parameter of a code.
std::string MissingFromScheme(int code, const ParameterSet& params, const MechanismTables& mech) {
    if (code >= 1 && code <= 6 && code > mech.NSpecies)
        return "the scheme has " + std::to_string(mech.NSpecies) + " species";
    if (code >= kCodeD && code < kCodeD + 6 && code - kCodeD + 1 > mech.NSpecies)
        return "the scheme has " + std::to_string(mech.NSpecies) + " species";
    if (code >= 7 && code <= 15) {
        const int i = (code - 7) % 3 + 1;
        if (i > mech.NCharge)
            return "the scheme has " + std::to_string(mech.NCharge) + " charge-transfer reaction" +
                   (mech.NCharge == 1 ? "" : "s");
    }
    if (code >= 16 && code <= 23) {
        const int k = code <= 19 ? code - 15 : code - 19;
        if (k > mech.NChem())
            return "the scheme has " + std::to_string(mech.NChem()) + " chemical reaction" +
                   (mech.NChem() == 1 ? "" : "s");
    }
    if (code >= kCodeD && code < kCodeD + 6 && mech.IsAdsorbed(code - kCodeD + 1))
        return mech.SpeciesName(code - kCodeD + 1) + " is adsorbed and does not diffuse";
    if (code == kCodeGammaMax || code == kCodeFrumkin) {
        bool adsorption = false;
        for (int k = 1; k <= mech.NChem1 && k <= kMaxChem; ++k)
            adsorption = adsorption || mech.Chem1Kind(k) == FirstOrderKind::kAdsorption;
        if (!adsorption) return "the scheme has no adsorption (A = A(ads))";
    }
    // The convolution solves the ohmic drop; the earlier closed forms have none.
    if (code == kCodeRu && !params.Digital && params.EarlierForms)
        return "the earlier closed forms have no ohmic drop (clear \"earlier closed forms\" or "
               "tick \"Digital simulation\" to fit Ru)";
    return "";
}

}  // namespace

std::string FitSetupFault(const FitSlots& slots, const ParameterSet& params,
                          const MechanismTables& mech, bool strict,
                          const InitialStateRule* initial) {
    int ticked = 0;
    for (int code = 1; code <= kFitCodes; ++code)
        if (slots[code].ticked && slots[code].visible) ++ticked;
    if (ticked > kMaxFitted)
        return std::to_string(ticked) + " parameters are ticked, but a fit takes at most " +
               std::to_string(kMaxFitted) + ": untick " + std::to_string(ticked - kMaxFitted) +
               " of them";
    if (!strict) return "";
    for (int code = 1; code <= kFitCodes; ++code) {
        if (!slots[code].ticked || !slots[code].visible) continue;
        const std::string name = FitCodeName(code);
        if (const std::string why = MissingFromScheme(code, params, mech); !why.empty())
            return name + " is ticked, but " + why + ": untick it";
        for (const auto& [text, which] : {std::pair{&slots[code].minText, "lower"},
                                          std::pair{&slots[code].maxText, "upper"}}) {
            if (text->empty()) continue;
            try {
                (void)ReadNumberStrict(*text);
            } catch (const RunError&) {
                return std::string("the ") + which + " bound of " + name + " is not a number: \"" +
                       *text + "\"";
            }
        }
    }
    FitVector vector;
    vector.followParameters = true;
    if (initial) vector.initialState = *initial;
    BuildFitVector(slots, params, mech, vector);
    for (int i = 1; i <= vector.NumFitted; ++i) {
        const std::string name = FitCodeName(vector.FitCode[i]);
        const double lo = vector.lower[i];
        const double hi = vector.upper[i];
        if (lo > hi)
            return "the bounds of " + name + " are inverted: the lower " + NumberText(lo) +
                   " is above the upper " + NumberText(hi);
        if (lo == hi)
            return "the bounds of " + name + " are equal (" + NumberText(lo) +
                   "): a fitted parameter needs room between them";
        const double start = vector.initial[i];
        if (start < lo || start > hi)
            return "the start of " + name + " (" + NumberText(start) +
                   ") lies outside its bounds " + NumberText(lo) + " to " + NumberText(hi) +
                   ": change the start or the bounds";
    }
    return "";
}

std::string HiddenTicks(const FitSlots& slots) {
    std::string names;
    for (int code = 1; code <= kFitCodes; ++code)
        if (slots[code].ticked && !slots[code].visible)
            names += (names.empty() ? "" : ", ") + FitCodeName(code);
    return names;
}

std::string MeasuredCurveFault(const CurveVector& y, int m) {
    for (int k = 1; k <= m; ++k) {
        if (std::isfinite(y[k]) && std::abs(y[k]) <= 1e100) continue;
        return "the measured curve holds " + NumberText(y[k]) + " at point " + std::to_string(k) +
               ", which no current can be: check the data file";
    }
    return "";
}

std::string FitCodeUnit(int code, const MechanismTables& mech) {
    if (code >= 1 && code <= 6) return mech.IsAdsorbed(code) ? "mol/cm²" : "M";
    if (code >= 7 && code <= 9) {
        const int i = code - 6;
        const bool surface = i <= mech.NCharge && mech.IsAdsorbed(mech.ChargeSpecies(i, 1)) &&
                             mech.IsAdsorbed(mech.ChargeSpecies(i, 2));
        return surface ? "1/s" : "cm/s";
    }
    if (code >= 16 && code <= 19 && code - 15 <= mech.NChem1 &&
        mech.Chem1Kind(code - 15) == FirstOrderKind::kAdsorption)
        return "cm³/(mol s)";
    if (code >= 10 && code <= 12) return "";
    if (code >= 13 && code <= 15) return "V";
    if (code >= 16 && code <= 23) {
        const int k = code <= 19 ? code - 15 : code - 19;
        return k > mech.NChem1 && code <= 19 ? "1/(M s)" : "1/s";
    }
    if (code >= kCodeD && code < kCodeD + 6) return "cm²/s";
    if (code == kCodeRu) return "Ω";
    if (code == kCodeCd) return "F";
    if (code == kCodeCd1) return "F/V";
    if (code == kCodeCd1 + 1) return "F/V²";
    if (code == kCodeCd1 + 2) return "F/V³";
    if (code == kCodeGammaMax) return "mol/cm²";
    return "";
}

std::string FitCodeName(int code) {
    const auto indexed = [](const char* name, int i) {
        return std::string(name) + "(" + std::to_string(i) + ")";
    };
    if (code >= 1 && code <= 6) return indexed("C", code);
    if (code >= 7 && code <= 9) return indexed("ks", code - 6);
    if (code >= 10 && code <= 12) return indexed("alpha", code - 9);
    if (code >= 13 && code <= 15) return indexed("E0", code - 12);
    if (code >= 16 && code <= 19) return indexed("kf", code - 15);
    if (code >= 20 && code <= 23) return indexed("kb", code - 19);
    if (code >= kCodeD && code < kCodeD + 6) return indexed("D", code - kCodeD + 1);
    if (code == kCodeRu) return "Ru";
    if (code == kCodeCd) return "Cd";
    if (code >= kCodeCd1 && code < kCodeCd1 + 3) return "Cd" + std::to_string(code - kCodeCd1 + 1);
    if (code == kCodeGammaMax) return "Gmax";
    if (code == kCodeFrumkin) return "g";
    return "";
}

bool FitCodeIsPositive(int code) {
    return (code >= 1 && code <= 9) || (code >= 16 && code <= kCodeCd) || code == kCodeGammaMax;
}

}  // namespace quelm
