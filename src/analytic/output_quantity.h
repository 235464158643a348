// The output-quantity conversion: rewrites the curve store into the quantity the plot shows.
//
//   "current I"                Y(i, CurrentCurve) = W(i, NCharge + 1), the total current
//   "resistance R"             Y(i, CurrentCurve) = (distance / Area) / (ke + S(i))
//   "conductance Cond"         Y(i, CurrentCurve) = (Area / distance) * (ke + S(i))
//   "surface concentration C"  Y(i, s) = Csurf(i, s) for s = 1..NSpecies; CurveCount = NSpecies
//                              (an adsorbed species' column holds its amount Γ, mol/cm2)
//   "coverage Γ"               Y(i, m) = Csurf(i, s_m), the amount (mol/cm2) of the m-th
//                              adsorbed species s_m (model/surface.h); CurveCount = their
//                              number; refused (RunError) when the scheme has none
//
// with ke = ElectrolyteC * ElectrolyteCond and S(i) = sum over the species of
// Csurf(i, s) * Cond[s] over the species in solution, over FirstPoint..LastPoint. The first three
// also restore CurveCount from StoredCurveCount. The texts are compared exactly; any other text
// writes nothing.
//
// A curve that came from an import (Origin kImported) is never overwritten by the first
// three: the conversion always starts from the simulator's columns, which hold nothing of
// the measured data. Nor is any curve but the one those columns were simulated for
// (CurveStore::WorkCurve): another curve made current, or one transformed since, keeps its
// values.
//
// The program runs the parameter transfer before the conversion and reads the Y-quantity
// list and the cell distance (the Instrument dialog's TextDis) itself; see ProgramState.
#pragma once

#include <string>
#include <string_view>

#include "model/curve_store.h"
#include "model/mechanism.h"
#include "model/parameters.h"

namespace quelm {

inline constexpr const char* kQuantityCurrent = "current I";
inline constexpr const char* kQuantityResistance = "resistance R";
inline constexpr const char* kQuantityConductance = "conductance Cond";
inline constexpr const char* kQuantitySurfaceConcentration = "surface concentration C";
inline constexpr const char* kQuantityCoverage = "coverage Γ";

// Raises RunError (a division by zero, an overflow) before anything is written: on failure
// the store is unchanged.
void ConvertOutputQuantity(std::string_view quantity, double distance, const ParameterSet& params,
                           const MechanismTables& tables, CurveStore& store);

// The message shown when the conversion fails outside a simulation.
std::string OutputQuantityErrorMessage(const std::string& description);

}  // namespace quelm
