// The report of a fit: its experiment and provenance in the Result window, the .par report
// (after the lines it always had) and the results file, with the start and fitted values in
// blocks of their own; and the SHA-256 that names the data file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands_fit.h"
#include "app/program_state.h"
#include "app/results_json.h"
#include "files/report.h"
#include "files/sha256.h"
#include "fit_program_setup.h"
#include "model/number_text.h"

namespace quelm {
namespace {

using namespace fit_program;

// The example messages of FIPS 180-4 (NIST, Secure Hash Standard example values, 2015) and
// lengths on either side of the padding's block boundaries (55, 56, 63, 64, 65, 119, 120 bytes
// of 'q'), whose digests are those of GNU coreutils' sha256sum.
TEST(Sha256, DigestsOfTheStandardsExamplesAndOfEveryPaddingCase) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'q'), "85528b5baff5639cb8e7daca79d085ac29ac0978e873ed7527158616b2b6c379"},
        {std::string(56, 'q'), "f8ce2f8d6990c639668fe404262f35ed72d8bb145ad6bae786af7284447386df"},
        {std::string(63, 'q'), "9b49777003a4143d8c3f4d3002eb631c6bda8b030a3ccc87f8a21d5f61c89e87"},
        {std::string(64, 'q'), "ee8e658590c9a5e119400a774415a01db104de1ee6e2c29ec69aa73ef46544d2"},
        {std::string(65, 'q'), "2b6c3f7f12b1b12fc5409626dc4e5302d8d37082cbeddea7755eac43aba039c8"},
        {std::string(119, 'q'), "c8bc8a6e9626586bb888ad131d44ed2bd37fc608e902904ade3c566c4208e6ca"},
        {std::string(120, 'q'), "77a2d49d72a11e41678c51f8f0cb67f5cb570f30370c3aeffe266a0d1ee43209"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(Sha256Hex(c.message), c.digest);
        // Given in pieces that straddle the blocks, the digest is the same.
        Sha256 pieces;
        for (std::size_t at = 0; at < c.message.size(); at += 37)
            pieces.Update(std::string_view(c.message).substr(at, 37));
        std::string hex;
        for (std::uint8_t byte : pieces.Finish()) {
            static constexpr char kDigits[] = "0123456789abcdef";
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 15];
        }
        EXPECT_EQ(hex, c.digest);
    }
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t a = text.find(from);
    if (a == std::string::npos) return {};
    const std::size_t b = text.find(to, a + from.size());
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// A cyclic voltammogram simulated, written as a plain two-column file, imported as the user
// imports one, and fitted from kStart.
TEST(FitReport, NamesTheExperimentAndTheDataFileAndKeepsStartAndFittedApart) {
    MessageLog log;
    ProgramState s(Platform{&log});
    ConfigureCyclic(s, 200, false);
    SimulateMeasured(s);
    std::string file = "E (V)\tI (A)\n";
    for (int k = 1; k <= s.store->NP; ++k)
        file += PrintNumberExact(s.store->X(k)) + "\t" + PrintNumberExact(s.store->Y(k, 1)) + "\n";
    const auto folder = std::filesystem::temp_directory_path() /
                        ("quelm-fit-report-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "cv.txt").string();
    std::ofstream(path, std::ios::binary) << file;
    s.formImport.txtScanRate.SetText("0.1");
    ASSERT_TRUE(s.formImport.Load(path)) << log.messages.back();
    s.formImport.ComboWave.SetListIndex(1);  // simulated as a linear ramp
    s.formImport.cmdOK_Click();
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    std::filesystem::remove_all(folder);
    EnterWave(s, kStart);
    TickWave(s);
    s.formExpr.CheckEarlierStep.SetValue(false);
    s.resultText.ClearResults();
    ASSERT_TRUE(s.RunCommand("mnuAutoFit"));
    ASSERT_TRUE(log.messages.empty()) << log.messages.front();
    ASSERT_TRUE(s.lastFit && s.lastFit->completed);

    // The Result window.
    std::string window;
    for (const std::string& line : s.resultText.Lines()) window += line + "\n";
    const std::string digest = Sha256Hex(file);
    for (const std::string& expected :
         {std::string("Experiment:\n  Technique: cyclic voltammetry\n"),
          std::string("  Scan rate: 0.1 V/s\n"), std::string("  Electrode: planar\n"),
          std::string("  Area: 1 cm²\n"), std::string("  Ru: 0 Ω\n"),
          std::string("  Scheme: A+ne=B\n"), std::string("Provenance:\n  Data file: cv.txt\n"),
          "  Data file SHA-256: " + digest + "\n", std::string("  Program: Quelm "),
          std::string("  Engine: analytic simulation")})
        EXPECT_NE(window.find(expected), std::string::npos) << expected << "\n" << window;
    EXPECT_TRUE(std::regex_search(window, std::regex("\n  Date: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:"
                                                     "\\d\\dZ\n")));

    // The .par report: the lines it had before (the parameter set, the uncertainties) as they
    // were, then the rest, the start apart from the fitted value.
    const std::optional<ReportFit> fit = ReportFitOf(s.lastFit.get());
    ASSERT_TRUE(fit && fit->uncertainties);
    ReportFit earlier = *fit;
    earlier.details.clear();
    const std::vector<std::string> before =
        ReportLines({s.params, s.tables, s.store->NP, true, &earlier});
    const std::vector<std::string> now =
        ReportLines({s.params, s.tables, s.store->NP, true, &*fit});
    ASSERT_GT(now.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), now.begin()));
    const auto value = [&](const std::string& label) {
        const auto at = std::find(now.begin(), now.end(), label);
        return at == now.end() || at + 1 == now.end() ? std::string("(none)") : *(at + 1);
    };
    EXPECT_EQ(ReadNumber(value("C(1) start :")), kStart.C);
    EXPECT_NEAR(ReadNumber(value("C(1) fitted :")) / kGenerating.C, 1.0, 1e-4);
    EXPECT_EQ(value("ks(1) unit :"), "cm/s");
    EXPECT_EQ(value("E0(1) lower bound :"), PrintNumberExact(s.lastFit->vector.lower[3]));
    EXPECT_EQ(value("C(1) interval :"), "ln p");
    EXPECT_EQ(ReadNumber(value("Points :")), 200);
    EXPECT_EQ(value("Data file SHA-256 :"), digest);
    EXPECT_EQ(value("Scan rate :"), "0.1 V/s");
    EXPECT_NE(value("Least square :"), "(none)");

    // The results file: the start and the fitted values in named blocks.
    const std::string json = ResultsJson(s);
    const std::string start = Between(json, "\"start\": {", "}");
    const std::string fitted = Between(json, "\"fitted\": {", "}");
    EXPECT_NE(start.find("\"C(1)\": 0.0012"), std::string::npos) << start;
    EXPECT_NE(start.find("\"E0(1)\": 0.13"), std::string::npos) << start;
    EXPECT_EQ(fitted.find("\"C(1)\": 0.0012"), std::string::npos) << fitted;
    EXPECT_NE(fitted.find("\"E0(1)\": 0.1"), std::string::npos) << fitted;
    EXPECT_NE(json.find("\"dataSha256\": \"" + digest + "\""), std::string::npos);
    EXPECT_NE(json.find("\"scanRate\": 0.1,"), std::string::npos);
    EXPECT_NE(json.find("\"unit\": \"cm/s\""), std::string::npos);
    EXPECT_NE(json.find("\"reducedChiSquare\": "), std::string::npos);
}

}  // namespace
}  // namespace quelm
