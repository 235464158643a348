#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/report.h"
#include "files_test_support.h"

namespace quelm {
namespace {

using testing::ScriptedFileDialog;

// The sixteen lines of one species in a report, values as printed (D is the dialogs' 1E-05
// for every species here).
std::vector<std::string> SpeciesBlock(const char* index, const char* C, const char* ks,
                                      const char* E0, const char* conductivity,
                                      const char* alpha = " .5 ", const char* n = " 1 ") {
    return {"Species ", index, "D :", " 1E-05 ", "C :", C, "ks :", ks, "Alpha :", alpha, "n :",
            n, "E' :", E0, "Conductivity :", conductivity};
}

class ParameterReport : public testing::ScratchFolder {
  protected:
    // The parameter set and the compiled start-up mechanism (A + 1e = B) after one analytic
    // simulation of 121 points.
    ParameterReport() {
        parameters.Digital = false;
        parameters.Mechanism = MechanismId::kSingle;
        parameters.CaseCode = 11;
        mechanism.NSpecies = 2;
        mechanism.NCharge = 1;
    }
    void Save(const ReportSource& source, const std::string& answer) {
        dialog.answers = {answer};
        SaveReport(source, dialog, messages);
    }

    ParameterSet parameters;
    MechanismTables mechanism;
    ScriptedFileDialog dialog;
    testing::RecordingMessageBox messages;
};

TEST_F(ParameterReport, InitialStateAfterOneSimulation) {
    Save({parameters, mechanism, 121, true}, PathOf("run.par"));
    EXPECT_EQ(dialog.filters, std::vector<std::string>{"parameter (*.par)|*.par|all|*.*"});
    std::vector<std::string> expected = {
        "Technique :",
        " 1 ",
        "Mechisim :",
        " 1 ",
        "Electorde",
        " 1 ",
        "E start :",
        " .3 ",
        "E end :",
        "-.3 ",
        "E Step :",
        " .005 ",
        "t pulse :",
        " .05 ",
        "t drop :",
        " .5 ",
        "Area Of Electrode :",
        " 1 ",
        "E pulse :",
        "-.05 ",
        "Noise (%) :",
        " 0 ",
        "No. OF DATA :",
        " 121 ",
        "NUMBER OF SPECIES :",
        " 2 ",
    };
    for (const auto& block : {SpeciesBlock(" 1 ", " .001 ", " 10000 ", " .1 ", " 100 "),
                              SpeciesBlock(" 2 ", " 0 ", " 10000 ", "-.1 ", " 200 ")})
        expected.insert(expected.end(), block.begin(), block.end());
    expected.insert(expected.end(), {"Simulation :", "analytic simulation (closed forms)",
                                     "Current sign :", "reduction (cathodic) current positive"});
    ASSERT_EQ(expected.size(), 62u);
    std::string file;
    for (const auto& line : expected) file += line + "\r\n";
    EXPECT_EQ(ReadText("run.par"), file);
}

TEST_F(ParameterReport, BeforeAnyTransferOnlyTheElectrodeIsKnown) {
    std::vector<std::string> lines = ReportLines({ParameterSet{}, MechanismTables{}, 0, false});
    ASSERT_EQ(lines.size(), 30u);
    for (std::size_t k = 1; k < lines.size(); k += 2) {
        const std::string label = lines[k - 1];
        if (label == "Current sign :") {
            EXPECT_EQ(lines[k], "reduction (cathodic) current positive");
        } else if (label == "Electorde") {
            EXPECT_EQ(lines[k], " 1 ");
        } else if (label == "No. OF DATA :" || label == "NUMBER OF SPECIES :") {
            EXPECT_EQ(lines[k], " 0 ") << label;
        } else {
            EXPECT_EQ(lines[k], "") << label;
        }
    }
}

TEST_F(ParameterReport, SpeciesBeyondTheChargeReactionsHaveEmptyReactionValues) {
    mechanism.NSpecies = 4;
    parameters.Mechanism = MechanismId::kThreeStep;
    std::vector<std::string> lines = ReportLines({parameters, mechanism, 121, true});
    ASSERT_EQ(lines.size(), 26u + 4 * 16 + 4);
    const std::vector<std::string> fourth(lines.end() - 20, lines.end() - 4);
    EXPECT_EQ(fourth, SpeciesBlock(" 4 ", " 0 ", "", "", " 400 ", "", ""));
}

TEST_F(ParameterReport, FailuresAreReportedWithTheReasonAndKeepAnOldReport) {
    WriteText("old.par", "old report\r\n");
    Save({parameters, mechanism, 121, true}, "");  // cancelled: nothing to say
    EXPECT_TRUE(messages.texts.empty());
    Save({parameters, mechanism, 121, true}, PathOf("missing/run.par"));
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Save Error: cannot write " +
                                                       PathOf("missing/run.par") +
                                                       ": No such file or directory."});
    EXPECT_EQ(ReadText("old.par"), "old report\r\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"old.par"});

    Save({parameters, mechanism, 121, true}, PathOf("old.par"));
    EXPECT_EQ(ReadText("old.par").substr(0, 18), "Technique :\r\n 1 \r\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"old.par"});
}

}  // namespace
}  // namespace quelm
