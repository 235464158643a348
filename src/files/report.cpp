#include "files/report.h"

#include <optional>

#include "display/plot_settings.h"
#include "files/safe_file.h"
#include "model/constants.h"
#include "model/engine_name.h"
#include "model/number_text.h"

namespace quelm {
namespace {

std::string ValueLine(std::optional<double> value) {
    return value ? PrintNumberExact(*value) : std::string();
}

}  // namespace

std::vector<std::string> ReportLines(const ReportSource& source) {
    const ParameterSet& p = source.parameters;
    const bool known = source.transferred;
    auto value = [known](double v) { return known ? std::optional<double>(v) : std::nullopt; };

    std::vector<std::string> lines;
    auto add = [&lines](const char* label, std::optional<double> v) {
        lines.emplace_back(label);
        lines.push_back(ValueLine(v));
    };
    std::optional<double> mechanism;
    if (known && p.Mechanism) mechanism = AsInt(*p.Mechanism);
    const int species = known ? source.mechanism.NSpecies : 0;

    add("Technique :", value(AsInt(p.Technique)));
    add("Mechisim :", mechanism);
    add("Electorde", AsInt(p.Electrode));
    add("E start :", value(p.Estart));
    add("E end :", value(p.Eend));
    add("E Step :", value(p.Estep));
    add("t pulse :", value(p.tp));
    add("t drop :", value(p.td));
    add("Area Of Electrode :", value(p.Area));
    add("E pulse :", value(p.Epulse));
    add("Noise (%) :", value(p.Noise));
    add("No. OF DATA :", source.NP);
    add("NUMBER OF SPECIES :", species);
    for (int s = 1; s <= species && s <= kMaxSpecies; ++s) {
        // The charge-reaction arrays are printed at the species' index; there are only three.
        const bool charge = s <= kMaxCharge;
        auto reaction = [&](const Table1<double, kMaxCharge>& table) {
            return charge ? std::optional<double>(table[s]) : std::nullopt;
        };
        add("Species ", s);
        add("D :", p.D[s]);
        add("C :", p.C[s]);
        add("ks :", reaction(p.ks));
        add("Alpha :", reaction(p.alpha));
        add("n :", reaction(p.n));
        add("E' :", reaction(p.E0));
        add("Conductivity :", p.Cond[s]);
    }
    // After the species, so the lines of every earlier report keep their places.
    lines.emplace_back("Simulation :");
    lines.push_back(known ? EngineName(p) : std::string());
    // The sign the program's currents (and the fit's curves) are counted in, whatever the plot
    // shows.
    lines.emplace_back("Current sign :");
    lines.emplace_back(SignConventionText(SignConvention::kReductionPositive));
    if (source.fit && source.fit->uncertainties) {
        const ReportFit& fit = *source.fit;
        lines.emplace_back("Fit termination :");
        lines.push_back(fit.termination);
        add("Fitted parameters :", static_cast<double>(fit.parameters.size()));
        for (const ReportFitParameter& q : fit.parameters) {
            const auto labelled = [&](const char* what, double v) {
                lines.push_back(q.name + what);
                lines.push_back(ValueLine(v));
            };
            labelled(" fitted :", q.value);
            labelled(" standard error :", q.standardError);
            labelled(" 95% CI low :", q.low95);
            labelled(" 95% CI high :", q.high95);
        }
        add("Residual standard deviation :", fit.residualSD);
        add("Degrees of freedom :", fit.degreesOfFreedom);
        for (std::size_t i = 0; i < fit.parameters.size(); ++i) {
            for (std::size_t j = i + 1; j < fit.parameters.size() && i < fit.correlation.size();
                 ++j) {
                lines.push_back("Correlation " + fit.parameters[i].name + " " +
                                fit.parameters[j].name + " :");
                lines.push_back(ValueLine(fit.correlation[i][j]));
            }
        }
    }
    if (source.fit)
        for (const auto& [label, text] : source.fit->details) {
            lines.push_back(label);
            lines.push_back(text);
        }
    return lines;
}

void SaveReport(const ReportSource& source, FileDialog& fileDialog, MessageBox& messages) {
    std::string path = fileDialog.SaveFileName(kReportFilter);
    if (path.empty()) return;
    std::string content;
    for (const std::string& line : ReportLines(source)) content += line + "\r\n";
    std::string reason;
    if (!ReplaceFileContent(path, content, &reason))
        messages.Show(WriteErrorMessage("Save", path, reason));
}

}  // namespace quelm
