#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/headless_platform.h"
#include "dialogs/mechanism_compiler.h"

namespace quelm {
namespace {

using Fields = std::vector<std::pair<int, std::string>>;

MechanismInput Scheme(Fields charge, Fields chem = {}, Fields chem2 = {}) {
    MechanismInput in;
    in.digital = true;
    for (int i = 1; i <= 3; ++i) in.NEL(i) = "1";
    for (auto& [f, text] : charge) in.charge(f) = text;
    for (auto& [f, text] : chem) in.chem(f) = text;
    for (auto& [f, text] : chem2) in.chem2(f) = text;
    return in;
}

struct Compiled {
    MechanismTables tables;
    std::optional<MechanismId> mechanism;
    MessageLog log;
};

void Compile(const MechanismInput& in, Compiled& out) {
    CompileMechanism(in, out.tables, out.mechanism, out.log);
}

std::vector<std::string> Names(const MechanismTables& t) {
    std::vector<std::string> names;
    for (int s = 1; s <= t.NSpecies; ++s) names.push_back(t.SpeciesName(s));
    return names;
}

TEST(MechanismCompiler, StartUpSchemeIsOneChargeReaction) {
    Compiled c;
    Compile(Scheme({{1, "A"}, {2, "B"}}), c);
    EXPECT_EQ(c.mechanism, MechanismId::kUserScheme);
    EXPECT_EQ(Names(c.tables), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(c.tables.NCharge, 1);
    EXPECT_EQ(c.tables.NChem1, 0);
    EXPECT_EQ(c.tables.NChem2, 0);
    EXPECT_EQ(c.tables.ChargeSpecies(1, 1), 1);
    EXPECT_EQ(c.tables.ChargeSpecies(1, 2), 2);
    EXPECT_EQ(c.tables.ChargeText(1), "A+1e=B");
    EXPECT_TRUE(c.log.messages.empty());
}

TEST(MechanismCompiler, NumbersSpeciesByFirstAppearanceAndLinksEveryRow) {
    // Charge rows first, then X = Y rows, then W + X = Y + Z rows; a name first met in a
    // chemical row comes after every charge-row name.
    Compiled c;
    MechanismInput in = Scheme({{1, "A"}, {2, "B"}, {3, "D"}, {4, "E"}}, {{1, "B"}, {2, "C"}},
                               {{1, "A"}, {2, "C"}, {3, "B"}, {4, "D"}});
    in.NEL(2) = "2";
    Compile(in, c);
    EXPECT_EQ(Names(c.tables), (std::vector<std::string>{"A", "B", "D", "E", "C"}));
    EXPECT_EQ(c.tables.NCharge, 2);
    EXPECT_EQ(c.tables.NChem1, 1);
    EXPECT_EQ(c.tables.NChem2, 1);
    EXPECT_EQ(c.tables.ChargeSpecies(2, 1), 3);
    EXPECT_EQ(c.tables.ChargeSpecies(2, 2), 4);
    EXPECT_EQ(c.tables.ChargeText(2), "D+2e=E");
    EXPECT_EQ(c.tables.Chem1Species(1, 1), 2);
    EXPECT_EQ(c.tables.Chem1Species(1, 2), 5);
    EXPECT_EQ(c.tables.ChemText(1), "B=C");
    // The W + X = Y + Z row is chemical reaction 2.
    EXPECT_EQ(c.tables.ChemText(2), "A+C=B+D");
    int expected[] = {1, 5, 2, 3};
    for (int pos = 1; pos <= 4; ++pos) EXPECT_EQ(c.tables.Chem2Species(1, pos), expected[pos - 1]);
    EXPECT_TRUE(c.log.messages.empty());
}

TEST(MechanismCompiler, NamesAreCaseSensitiveAndUntrimmed) {
    Compiled c;
    Compile(Scheme({{1, "A"}, {2, "a"}, {3, "A "}, {4, " A"}}), c);
    EXPECT_EQ(Names(c.tables), (std::vector<std::string>{"A", "a", "A ", " A"}));
}

TEST(MechanismCompiler, EmptyFirstChargeFieldIsSpeciesOneAndEmptyFieldsLinkToIt) {
    // Row 1 empty and row 2 filled: one reaction counted, read from the empty first row.
    Compiled c;
    Compile(Scheme({{3, "A"}, {4, "B"}}), c);
    EXPECT_EQ(Names(c.tables), (std::vector<std::string>{"", "A", "B"}));
    EXPECT_EQ(c.tables.NCharge, 1);
    EXPECT_EQ(c.tables.ChargeSpecies(1, 1), 1);
    EXPECT_EQ(c.tables.ChargeSpecies(1, 2), 1);
    EXPECT_EQ(c.tables.ChargeSpecies(2, 1), 2);
    EXPECT_EQ(c.tables.Chem1Species(4, 2), 1);  // an uncounted, empty row links to ""
    EXPECT_EQ(c.tables.ChargeText(1), "+1e=");
}

TEST(MechanismCompiler, UncountedRowsStillContributeNames) {
    Compiled c;
    Compile(Scheme({{1, "A"}, {2, "B"}}, {{8, "Q"}}), c);
    EXPECT_EQ(Names(c.tables), (std::vector<std::string>{"A", "B", "Q"}));
    EXPECT_EQ(c.tables.NChem1, 0);
    EXPECT_EQ(c.tables.Chem1Species(4, 2), 3);
}

TEST(MechanismCompiler, ChemicalReactionLimit) {
    Fields fourRows = {{1, "A"}, {2, "B"}, {3, "B"}, {4, "C"},
                       {5, "C"}, {6, "D"}, {7, "D"}, {8, "A"}};
    {
        Compiled c;
        Compile(Scheme({{1, "A"}, {2, "B"}}, fourRows), c);
        EXPECT_TRUE(c.log.messages.empty());
        EXPECT_EQ(c.tables.NChem1, 4);
        EXPECT_EQ(c.tables.ChemText(4), "D=A");
    }
    {
        Compiled c;
        c.tables.ChemText(4) = "kept";
        Compile(Scheme({{1, "A"}, {2, "B"}}, fourRows, {{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}}),
                c);
        EXPECT_EQ(c.log.messages, (std::vector<std::string>{kTooManyChemReactions}));
        // The excess reaction is dropped: the tables stay within four chemical reactions.
        EXPECT_EQ(c.tables.NChem1, 4);
        EXPECT_EQ(c.tables.NChem2, 0);
        EXPECT_EQ(c.tables.ChemText(4), "D=A");
    }
}

TEST(MechanismCompiler, SpeciesLimitKeepsSixAndDropsTheRest) {
    Compiled c;
    Compile(
        Scheme({{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {5, "E"}, {6, "F"}}, {{1, "G"}, {2, "A"}}),
        c);
    EXPECT_EQ(c.log.messages, (std::vector<std::string>{kTooManySpecies}));
    EXPECT_EQ(Names(c.tables), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(c.tables.Chem1Species(1, 1), 0);  // G has no species number
    EXPECT_EQ(c.tables.Chem1Species(1, 2), 1);
    EXPECT_EQ(c.tables.NChem1, 1);
}

TEST(MechanismCompiler, BothLimitMessagesInOrder) {
    Compiled c;
    Fields chem = {{1, "G"}, {3, "H"}, {5, "I"}, {7, "J"}};
    Compile(Scheme({{1, "A"}, {2, "B"}}, chem, {{1, "K"}}), c);
    EXPECT_EQ(c.log.messages, (std::vector<std::string>{kTooManySpecies, kTooManyChemReactions}));
}

TEST(MechanismCompiler, BuiltInMechanisms) {
    struct Case {
        int number, NSpecies, NCharge, NChem1;
        std::vector<std::pair<int, int>> charge;
        std::pair<int, int> chem1;
    };
    const Case cases[] = {
        {1, 2, 1, 0, {{1, 2}}, {0, 0}},
        {2, 3, 2, 0, {{1, 2}, {2, 3}}, {0, 0}},
        {3, 4, 3, 0, {{1, 2}, {2, 3}, {3, 4}}, {0, 0}},
        {4, 4, 2, 0, {{1, 2}, {3, 4}}, {0, 0}},
        {5, 3, 1, 1, {{1, 2}}, {3, 1}},
        {6, 3, 1, 1, {{1, 2}}, {2, 3}},
        {7, 2, 1, 1, {{1, 2}}, {2, 1}},
        {8, 4, 1, 1, {{1, 2}}, {3, 1}},
        {9, 2, 1, 0, {{1, 2}}, {0, 0}},  // A(ads) + ne = B(ads)
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.number);
        Compiled c;
        // A user's scheme compiled first leaves its links and texts behind.
        Compile(Scheme({{1, "X"}, {2, "Y"}, {3, "Y"}, {4, "Z"}}, {{1, "Z"}, {2, "X"}},
                       {{1, "X"}, {2, "Y"}, {3, "Z"}}),
                c);
        MechanismInput in;
        in.digital = false;
        in.selectedMech = k.number;
        Compile(in, c);
        EXPECT_EQ(c.mechanism, static_cast<MechanismId>(k.number));
        EXPECT_EQ(c.tables.NSpecies, k.NSpecies);
        EXPECT_EQ(c.tables.NCharge, k.NCharge);
        EXPECT_EQ(c.tables.NChem1, k.NChem1);
        EXPECT_EQ(c.tables.NChem2, 0);
        MechanismTables expected;  // every other link cell is 0
        for (std::size_t i = 0; i < k.charge.size(); ++i) {
            expected.ChargeSpecies(static_cast<int>(i) + 1, 1) = k.charge[i].first;
            expected.ChargeSpecies(static_cast<int>(i) + 1, 2) = k.charge[i].second;
        }
        expected.Chem1Species(1, 1) = k.chem1.first;
        expected.Chem1Species(1, 2) = k.chem1.second;
        EXPECT_TRUE(c.tables.ChargeSpecies == expected.ChargeSpecies);
        EXPECT_TRUE(c.tables.Chem1Species == expected.Chem1Species);
        EXPECT_TRUE(c.tables.Chem2Species == expected.Chem2Species);
        // The species keep the earlier scheme's names, but for the surface couple's own.
        if (k.number == AsInt(MechanismId::kSurfaceCouple)) {
            EXPECT_EQ(c.tables.SpeciesName(1), "A(ads)");
            EXPECT_EQ(c.tables.SpeciesName(2), "B(ads)");
        } else {
            EXPECT_EQ(c.tables.SpeciesName(1), "X");
        }
        EXPECT_EQ(c.tables.ChargeText(2), "Y+1e=Z");
        EXPECT_EQ(c.tables.ChemText(2), "X+Y=Z+");
    }
}

TEST(MechanismCompiler, BuiltInWithNoOptionSelectedKeepsTheNumber) {
    Compiled c;
    c.mechanism = MechanismId::kCatalytic;
    MechanismInput in;
    in.digital = false;
    in.selectedMech = 0;
    Compile(in, c);
    EXPECT_EQ(c.mechanism, MechanismId::kCatalytic);
    EXPECT_EQ(c.tables.NChem1, 1);
}

TEST(MechanismCompiler, CompilingTwiceGivesTheSameTables) {
    MechanismInput in = Scheme({{1, "A"}, {2, "B"}, {3, "B"}, {4, "C"}}, {{1, "C"}, {2, "D"}});
    Compiled once, twice;
    Compile(in, once);
    Compile(in, twice);
    Compile(in, twice);
    EXPECT_TRUE(once.tables.ChargeSpecies == twice.tables.ChargeSpecies);
    EXPECT_TRUE(once.tables.Chem1Species == twice.tables.Chem1Species);
    EXPECT_TRUE(once.tables.SpeciesName == twice.tables.SpeciesName);
    EXPECT_EQ(once.tables.NSpecies, twice.tables.NSpecies);
    EXPECT_TRUE(once.tables.ChemText == twice.tables.ChemText);
}

}  // namespace
}  // namespace quelm
