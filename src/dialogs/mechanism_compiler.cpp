#include "dialogs/mechanism_compiler.h"

#include <vector>

namespace quelm {
namespace {

struct BuiltIn {
    int NSpecies;
    int NCharge;
    int NChem1;
    int charge[3][2];
    int chem1[2];
};

// Species A = 1, B = 2, C = 3, D = 4. Mechanism 8's product p D is named by no link.
constexpr BuiltIn kBuiltIn[kBuiltInMechanismCount] = {
    {2, 1, 0, {{1, 2}, {0, 0}, {0, 0}}, {0, 0}},  // A + ne = B
    {3, 2, 0, {{1, 2}, {2, 3}, {0, 0}}, {0, 0}},  // A + ne = B, B + ne = C
    {4, 3, 0, {{1, 2}, {2, 3}, {3, 4}}, {0, 0}},  // ... C + ne = D
    {4, 2, 0, {{1, 2}, {3, 4}, {0, 0}}, {0, 0}},  // A + ne = B, C + ne = D
    {3, 1, 1, {{1, 2}, {0, 0}, {0, 0}}, {3, 1}},  // C = A, A + ne = B
    {3, 1, 1, {{1, 2}, {0, 0}, {0, 0}}, {2, 3}},  // A + ne = B, B = C
    {2, 1, 1, {{1, 2}, {0, 0}, {0, 0}}, {2, 1}},  // A + ne = B, B = A
    {4, 1, 1, {{1, 2}, {0, 0}, {0, 0}}, {3, 1}},  // C = A + pD, A + ne = B
    {2, 1, 0, {{1, 2}, {0, 0}, {0, 0}}, {0, 0}},  // A(ads) + ne = B(ads)
};

void CompileBuiltIn(MechanismId mechanism, MechanismTables& tables) {
    const int number = AsInt(mechanism);
    if (number < 1 || number > kBuiltInMechanismCount) return;
    const BuiltIn& m = kBuiltIn[number - 1];
    tables.NSpecies = m.NSpecies;
    tables.NCharge = m.NCharge;
    tables.NChem1 = m.NChem1;
    // The species of the other built-in mechanisms keep the names of the scheme compiled
    // before; the surface couple's are its own, which mark them as adsorbed (model/surface.h).
    if (mechanism == MechanismId::kSurfaceCouple) {
        tables.SpeciesName(1) = "A(ads)";
        tables.SpeciesName(2) = "B(ads)";
    }
    for (int i = 1; i <= m.NCharge; ++i) {
        tables.ChargeSpecies(i, 1) = m.charge[i - 1][0];
        tables.ChargeSpecies(i, 2) = m.charge[i - 1][1];
    }
    if (m.NChem1 == 1) {
        tables.Chem1Species(1, 1) = m.chem1[0];
        tables.Chem1Species(1, 2) = m.chem1[1];
    }
}

}  // namespace

void CompileMechanism(const MechanismInput& input, MechanismTables& tables,
                      std::optional<MechanismId>& mechanism, MessageBox& messages) {
    tables.ChargeSpecies.Fill(0);
    tables.Chem1Species.Fill(0);
    tables.Chem2Species.Fill(0);
    tables.NChem1 = 0;
    tables.NChem2 = 0;

    if (!input.digital) {
        if (input.selectedMech != 0) mechanism = static_cast<MechanismId>(input.selectedMech);
        if (mechanism) CompileBuiltIn(*mechanism, tables);
        return;
    }

    mechanism = MechanismId::kUserScheme;
    tables.NCharge = 0;
    for (int i = 1; i <= 3; ++i) {
        if (!input.charge(2 * i - 1).empty()) ++tables.NCharge;
        if (!input.chem2(4 * i - 3).empty()) ++tables.NChem2;
    }
    for (int i = 1; i <= 4; ++i)
        if (!input.chem(2 * i - 1).empty()) ++tables.NChem1;

    // Distinct names in order of first appearance; the first charge field is always first.
    std::vector<std::string> names{input.charge(1)};
    auto collect = [&names](const std::string& field) {
        if (field.empty()) return;
        for (const std::string& name : names)
            if (name == field) return;
        names.push_back(field);
    };
    for (int f = 2; f <= 6; ++f) collect(input.charge(f));
    for (int f = 1; f <= 8; ++f) collect(input.chem(f));
    for (int f = 1; f <= 12; ++f) collect(input.chem2(f));

    bool tooManySpecies = names.size() > static_cast<std::size_t>(kMaxSpecies);
    tables.NSpecies = tooManySpecies ? kMaxSpecies : static_cast<int>(names.size());
    for (int s = 1; s <= tables.NSpecies; ++s) tables.SpeciesName(s) = names[s - 1];

    if (tooManySpecies) messages.Show(kTooManySpecies);
    if (tables.NChem1 + tables.NChem2 > kMaxChem) {
        messages.Show(kTooManyChemReactions);
        tables.NChem2 = kMaxChem - tables.NChem1;
    }

    auto species = [&tables](const std::string& field) {
        for (int s = 1; s <= tables.NSpecies; ++s)
            if (tables.SpeciesName(s) == field) return s;
        return 0;
    };
    for (int i = 1; i <= 3; ++i)
        for (int side = 1; side <= 2; ++side)
            tables.ChargeSpecies(i, side) = species(input.charge(2 * (i - 1) + side));
    for (int i = 1; i <= 4; ++i)
        for (int side = 1; side <= 2; ++side)
            tables.Chem1Species(i, side) = species(input.chem(2 * (i - 1) + side));
    for (int i = 1; i <= 3; ++i)
        for (int pos = 1; pos <= 4; ++pos)
            tables.Chem2Species(i, pos) = species(input.chem2(4 * (i - 1) + pos));

    for (int i = 1; i <= tables.NCharge; ++i)
        tables.ChargeText(i) =
            input.charge(2 * i - 1) + "+" + input.NEL(i) + "e=" + input.charge(2 * i);
    for (int i = 1; i <= tables.NChem1; ++i)
        tables.ChemText(i) = input.chem(2 * i - 1) + "=" + input.chem(2 * i);
    for (int j = 1; j <= tables.NChem2; ++j)
        tables.ChemText(tables.NChem1 + j) = input.chem2(4 * j - 3) + "+" + input.chem2(4 * j - 2) +
                                             "=" + input.chem2(4 * j - 1) + "+" +
                                             input.chem2(4 * j);
}

}  // namespace quelm
