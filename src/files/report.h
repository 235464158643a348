// The parameter report: a readable, write-only record of the parameter set of the last
// simulation or fit, one label line and one value line after another.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/platform.h"

namespace quelm {

inline constexpr const char* kReportFilter = "parameter (*.par)|*.par|all|*.*";

// One line of a fit's experiment or provenance: the key of the results file, the label and the
// value as the report writes it (with its unit), and the number itself when it is one.
struct ReportEntry {
    std::string key;    // "scanRate"
    std::string label;  // "Scan rate"
    std::string text;   // "0.1 V/s"
    std::optional<double> number;
};

// The uncertainties of the last completed fit, appended after the species blocks.
struct ReportFitParameter {
    std::string name;  // "ks(1)"
    double value = 0.0;
    double standardError = 0.0;
    double low95 = 0.0, high95 = 0.0;
};
struct ReportFit {
    // The lines above, written as they always were, only with the uncertainties.
    bool uncertainties = true;
    std::string termination;
    std::vector<ReportFitParameter> parameters;
    double residualSD = 0.0;
    int degreesOfFreedom = 0;
    std::vector<std::vector<double>> correlation;
    // After them, label and value lines of everything else the fit reports: the least square,
    // the quality figures, each parameter's unit, start, bounds, relative error and interval
    // kind, the multi-start, the experiment and the provenance.
    std::vector<std::pair<std::string, std::string>> details;
};

struct ReportSource {
    const ParameterSet& parameters;
    const MechanismTables& mechanism;
    int NP = 0;
    // False until the first parameter transfer: the record then holds no values of its own
    // but the electrode, so the value lines stay empty and no species block is written.
    bool transferred = true;
    // The last fit's uncertainties (may be null): label and value lines after the species,
    // so a reader of the earlier lines finds them where they always were.
    const ReportFit* fit = nullptr;
};

// The lines of the report, without line ends.
std::vector<std::string> ReportLines(const ReportSource& source);

// Writes the report into a file chosen in the file-save dialog, lines ending in CR LF. A
// cancel writes nothing; a failed write shows "Save Error: cannot write NAME: REASON." and
// leaves an existing file as it was (it is replaced only by a complete new report).
void SaveReport(const ReportSource& source, FileDialog& fileDialog, MessageBox& messages);

}  // namespace quelm
