// The fittable parameters and the fit vector built from the Chemicals dialog's fit slots.
//
// Parameter codes 1..23 are also the slot numbers: 1..6 C of species 1..6, 7..9 ks,
// 10..12 alpha, 13..15 E0 of charge reactions 1..3, 16..19 kf, 20..23 kb of chemical
// reactions 1..4.
#pragma once

#include <string>

#include "fit/marquardt.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/tables.h"

namespace quelm {

inline constexpr int kFitCodes = 23;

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
};

// Builds the vector from the ticked and visible slots: codes, starting values from the
// parameter set (0 for a row the mechanism does not have), bounds read leniently from the
// bound texts, the start clamped into [lower, upper].
void BuildFitVector(const FitSlots& slots, const ParameterSet& params, const MechanismTables& mech,
                    FitVector& vector);

// Writes value into the parameter-set field of a code; a code outside 1..23 is skipped.
void WriteFitParameter(ParameterSet& params, int code, double value);

}  // namespace quelm
