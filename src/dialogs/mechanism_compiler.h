// The mechanism compiler: turns the Mechanism dialog's state into the mechanism tables.
//
// Box "Digital simulation" clear: one of the nine built-in mechanisms, with fixed counts and
// links; the surface couple (9) also names its species A(ads) and B(ads). Ticked: the user's
// scheme, one species name per field. Names are compared as whole texts, case-sensitive and
// untrimmed; species are numbered by first appearance (the first charge field is always species 1,
// even when empty); reactions are counted by their first field; every row is linked, counted or
// not.
//
// Beyond the limits (more than six species, more than four chemical reactions) the compiler
// shows the message and keeps the tables within their bounds: the seventh and later names
// get no species number (their links stay 0), and W + X = Y + Z rows beyond the fourth
// chemical reaction are not counted. The caller goes on.
#pragma once

#include <optional>
#include <string>

#include "model/case_code.h"
#include "model/mechanism.h"
#include "model/platform.h"
#include "model/tables.h"

namespace quelm {

inline constexpr const char* kTooManySpecies = "Error: Species number cannot > 6.";
inline constexpr const char* kTooManyChemReactions = "Error: chemical reaction number cannot > 4.";

// A snapshot of the dialog fields the compiler reads (index 0 unused).
struct MechanismInput {
    bool digital = true;            // CheckDigital ticked
    int selectedMech = 0;           // first selected option of mech(1..9); 0 = none
    Table1<std::string, 6> charge;  // charge(1..6)
    Table1<std::string, 3> NEL;     // text of NEL(1..3)
    Table1<std::string, 8> chem;    // chem(1..8)
    Table1<std::string, 12> chem2;  // chem2(1..12)
};

// Writes `mechanism` (the parameter set's `Mechanism`), the counts and the link tables, and
// for the user's scheme also SpeciesName, ChargeText and ChemText up to the new counts. A
// built-in compilation with no option selected keeps `mechanism`; for a number outside 1..9
// only the clearing of the link tables and chemical counts takes place.
void CompileMechanism(const MechanismInput& input, MechanismTables& tables,
                      std::optional<MechanismId>& mechanism, MessageBox& messages);

}  // namespace quelm
