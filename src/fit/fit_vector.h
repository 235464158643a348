// The fittable parameters and the fit vector built from the Chemicals dialog's fit slots.
//
// Parameter codes are also the slot numbers: 1..6 C of species 1..6, 7..9 ks, 10..12 alpha,
// 13..15 E0 of charge reactions 1..3, 16..19 kf, 20..23 kb of chemical reactions 1..4 (the
// earlier program's 23 slots, whose numbers sessions and scripts keep), then 24..29 D of
// species 1..6, 30 Ru and 31 Cd, 32..34 the E, E2 and E3 coefficients of Cd(E), 35 the
// surface capacity Γmax and 36 Frumkin's g (model/surface.h). The C of an adsorbed species
// is its amount Γ (mol/cm2).
#pragma once

#include <string>

#include "dialogs/initial_concentrations.h"
#include "fit/marquardt.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/tables.h"

namespace quelm {

inline constexpr int kFitCodes = 36;
inline constexpr int kCodeD = 24;  // 24..29
inline constexpr int kCodeRu = 30;
inline constexpr int kCodeCd = 31;
inline constexpr int kCodeCd1 = 32;  // 32..34: Cd(E)'s E, E2 and E3 coefficients
inline constexpr int kCodeGammaMax = 35;
inline constexpr int kCodeFrumkin = 36;

// "C(1)", "ks(2)", "alpha(1)", "E0(3)", "kf(1)", "kb(4)", "D(2)", "Ru", "Cd", "Gmax", "g";
// "" outside.
std::string FitCodeName(int code);
// The unit of a code's value as the Chemicals and Instrument dialogs state it: "M", "cm/s",
// "" (alpha), "V", "1/s" (a second-order W + X row's rate constants: "1/(M s)"), "cm²/s",
// "Ω", "F"; on the surface "mol/cm²" (Γ, Γmax), "1/s" (a surface couple's ks) and
// "cm³/(mol s)" (an adsorption's kads).
std::string FitCodeUnit(int code, const MechanismTables& mech);
// A concentration, D, a rate constant, Ru or Cd: a value that is positive by nature.
bool FitCodeIsPositive(int code);

// The state of one "fitted" tick box with its bound fields, as the fitter needs it; the
// command layer fills it from the dialog so the fitter does not depend on form classes.
struct FitSlot {
    bool visible = false;
    bool ticked = false;
    std::string minText;
    std::string maxText;
    std::string caption;
};

using FitSlots = Table1<FitSlot, kFitCodes>;

struct FitVector {
    int NumFitted = 0;
    Table1<int, kMaxFitted> FitCode{};  // increasing codes; a 21st raises "Subscript out of range"
    ParamVector x{};
    ParamVector lower{};
    ParamVector upper{};
    ParamVector initial{};  // starting values as read, before clamping into the bounds
    Table1<bool, kMaxFitted> positive{};  // FitCodeIsPositive of each code
    // The model follows the parameters (the projected rule): every evaluation recomputes
    // what depends on them, the initial state by `initialState` (pre-equilibration,
    // preconcentration) and Keq = kf / kb of a fitted rate constant. A fitted C is then the
    // analytical (typed) concentration. Off: the earlier rule's model, whose initial state
    // and Keq stay those of the start.
    bool followParameters = false;
    InitialStateRule initialState;
};

// Builds the vector from the ticked and visible slots: codes, starting values from the
// parameter set (0 for a row the mechanism does not have), bounds read leniently from the
// bound texts, the start clamped into [lower, upper].
// With vector.followParameters and an active vector.initialState, a concentration starts
// from its analytical value.
void BuildFitVector(const FitSlots& slots, const ParameterSet& params, const MechanismTables& mech,
                    FitVector& vector);

// Writes p[1..n] into the parameter set by the vector's codes and, when the vector follows
// the parameters, recomputes Keq of a fitted kf or kb and the initial state.
void WriteFitVector(const FitVector& vector, const ParamVector& p, const MechanismTables& mech,
                    ParameterSet& params);

// What is wrong with the fit asked for, as the refusal's text ("" when nothing): more than 20
// ticked and visible slots; and, with `strict` (the projected rule), a ticked slot the scheme or
// the engine does not have (C or D of a species it lacks, a reaction row it lacks, Ru on the
// analytic engine), a bound that is not a number, inverted or equal bounds, and a start outside
// its bounds. Each names the slot. The earlier rule keeps its silent clamping. With `initial`
// (the rule of the fit's initial state) a concentration's start is its analytical value, as the
// fit starts from it.
std::string FitSetupFault(const FitSlots& slots, const ParameterSet& params,
                          const MechanismTables& mech, bool strict,
                          const InitialStateRule* initial = nullptr);

// The ticked slots that are hidden (never fitted), by name, ", "-separated; "" when none.
std::string HiddenTicks(const FitSlots& slots);

// What is wrong with a measured curve to fit ("" when nothing): a value that is not finite or
// beyond 1e100 A, with its point.
std::string MeasuredCurveFault(const CurveVector& y, int m);

// Writes value into the parameter-set field of a code; a code outside 1..31 is skipped.
void WriteFitParameter(ParameterSet& params, int code, double value);

}  // namespace quelm
