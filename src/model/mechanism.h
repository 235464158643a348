// The mechanism tables: species and reactions of the compiled mechanism, as numbers linking
// reactions to species. Written by the mechanism compiler, read by every engine.
#pragma once

#include <string>

#include "model/constants.h"
#include "model/surface.h"
#include "model/tables.h"

namespace quelm {

struct MechanismTables {
    int NSpecies = 1;
    int NCharge = 0;
    int NChem1 = 0;
    int NChem2 = 0;

    Table1<std::string, kMaxSpecies> SpeciesName{};
    // [i][side]: i = reaction row 0..6, side 1 oxidised (left of "e="), 2 reduced.
    Table2<int, 6, 2> ChargeSpecies{};
    Table2<int, 6, 2> Chem1Species{};  // [i][side]: 1 = X, 2 = Y
    Table2<int, 6, 4> Chem2Species{};  // [i][pos]: 1 = W, 2 = X, 3 = Y, 4 = Z
    Table1<std::string, kMaxCharge> ChargeText{};
    Table1<std::string, kMaxChem> ChemText{};

    int NChem() const { return NChem1 + NChem2; }
    // Species s lies on the electrode surface (model/surface.h); a built-in mechanism has none.
    bool IsAdsorbed(int s) const { return IsAdsorbedName(SpeciesName(s)); }
    bool HasSurfaceSpecies() const {
        for (int s = 1; s <= NSpecies && s <= kMaxSpecies; ++s)
            if (IsAdsorbed(s)) return true;
        return false;
    }
    // X = Y row r (1..NChem1) by where its species are.
    FirstOrderKind Chem1Kind(int r) const {
        return FirstOrderKindOf(IsAdsorbed(Chem1Species(r, 1)), IsAdsorbed(Chem1Species(r, 2)));
    }
};

}  // namespace quelm
