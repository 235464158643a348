#include "app/results_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/peaks.h"
#include "app/program_state.h"
#include "display/plot_settings.h"
#include "fit/fit_commands.h"
#include "fit/fit_statistics.h"
#include "fit/fit_vector.h"

namespace quelm {
namespace {

std::string Number(double value) {
    if (!std::isfinite(value)) return "null";
    // The shortest text that reads back to the same double.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Writes "key": value pairs separated by commas, one a line at the given indent.
class Object {
  public:
    explicit Object(std::string indent) : indent_(std::move(indent)) {}
    Object& Add(const std::string& key, const std::string& json) {
        text_ += (text_.empty() ? "" : ",\n") + indent_ + "  " + Quoted(key) + ": " + json;
        return *this;
    }
    Object& Add(const std::string& key, double value) { return Add(key, Number(value)); }
    std::string Text() const { return "{\n" + text_ + "\n" + indent_ + "}"; }

  private:
    std::string indent_;
    std::string text_;
};

std::string Array(const std::vector<std::string>& items, const std::string& indent) {
    if (items.empty()) return "[]";
    std::string out = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += indent + "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    return out + indent + "]";
}

std::string Parameters(const ParameterSet& p, const MechanismTables& mech) {
    const std::string in = "    ";
    Object o("  ");
    o.Add("Technique", AsInt(p.Technique))
        .Add("Mechanism", p.Mechanism ? Number(AsInt(*p.Mechanism)) : "null")
        .Add("Electrode", AsInt(p.Electrode))
        .Add("Digital", p.Digital ? "true" : "false")
        .Add("ScanMode", p.ScanMode)
        .Add("Estart", p.Estart)
        .Add("Eend", p.Eend)
        .Add("Estep", p.Estep)
        .Add("ScanRate", p.ScanRate)
        .Add("tp", p.tp)
        .Add("td", p.td)
        .Add("Epulse", p.Epulse)
        .Add("Temperature", p.Temperature)
        .Add("Noise", p.Noise)
        .Add("Cdl", p.Cdl)
        .Add("Ru", p.Ru)
        .Add("Area", p.Area)
        .Add("Length", p.Length)
        .Add("Radius", p.Radius)
        .Add("Rotation", p.Rotation);
    std::vector<std::string> species, charge, chem;
    for (int s = 1; s <= mech.NSpecies && s <= kMaxSpecies; ++s)
        species.push_back(Object(in).Add("D", p.D[s]).Add("C", p.C[s]).Text());
    for (int i = 1; i <= mech.NCharge && i <= kMaxCharge; ++i)
        charge.push_back(Object(in)
                             .Add("n", p.n[i])
                             .Add("E0", p.E0[i])
                             .Add("alpha", p.alpha[i])
                             .Add("ks", p.ks[i])
                             .Text());
    for (int k = 1; k <= mech.NChem() && k <= kMaxChem; ++k)
        chem.push_back(
            Object(in).Add("kf", p.kf[k]).Add("kb", p.kb[k]).Add("Keq", p.Keq[k]).Text());
    o.Add("species", Array(species, "  "))
        .Add("charge", Array(charge, "  "))
        .Add("chemical", Array(chem, "  "));
    return o.Text();
}

std::string Peaks(const PeakTables* peaks) {
    std::vector<std::string> curves;
    if (peaks) {
        for (int c = 1; c <= peaks->Curves && c <= kMaxCurves; ++c) {
            std::vector<std::string> found;
            for (int k = 1; k <= peaks->Count[c] && k <= kMaxPeaks; ++k)
                found.push_back(Object("      ")
                                    .Add("Ep", peaks->PeakE(k, c))
                                    .Add("Ip", peaks->PeakI(k, c))
                                    .Text());
            curves.push_back(
                Object("    ").Add("curve", c).Add("peaks", Array(found, "    ")).Text());
        }
    }
    return Array(curves, "  ");
}

std::string Fit(const FitRun* run) {
    if (!run || !run->completed || run->vector.NumFitted == 0) return "null";
    const FitStatistics& stats = run->statistics;
    std::vector<std::string> values;
    for (int i = 1; i <= run->vector.NumFitted; ++i) {
        const int code = run->vector.FitCode[i];
        Object value("      ");
        value.Add("name", Quoted(FitCodeName(code))).Add("code", code).Add("value", run->vector.x[i]);
        const std::size_t k = static_cast<std::size_t>(i - 1);
        if (stats.available && k < stats.standardError.size())
            value.Add("standardError", stats.standardError[k])
                .Add("low95", stats.low95[k])
                .Add("high95", stats.high95[k]);
        value.Add("unit", Quoted(k < run->units.size() ? run->units[k] : ""))
            .Add("start", run->vector.initial[i])
            .Add("lower", run->vector.lower[i])
            .Add("upper", run->vector.upper[i]);
        if (stats.available && k < stats.standardError.size()) {
            if (run->vector.x[i] != 0.0)
                value.Add("relativeError",
                          100.0 * stats.standardError[k] / std::abs(run->vector.x[i]));
            value.Add("interval", Quoted(stats.intervalKind[k]))
                .Add("lowOpen", stats.lowOpen[k] ? "true" : "false")
                .Add("highOpen", stats.highOpen[k] ? "true" : "false");
        }
        values.push_back(value.Text());
    }
    // The start and the fitted values in blocks of their own, by name.
    Object start("    "), fitted("    ");
    for (int i = 1; i <= run->vector.NumFitted; ++i) {
        const std::string name = FitCodeName(run->vector.FitCode[i]);
        start.Add(name, run->vector.initial[i]);
        fitted.Add(name, run->vector.x[i]);
    }
    const FitQuality q = QualityOf(run->m, run->vector.NumFitted, run->summary.S, run->V);
    Object quality("    ");
    quality.Add("points", q.points)
        .Add("parameters", q.parameters)
        .Add("leastSquare", run->summary.S)
        .Add("reducedChiSquare", q.reducedChiSquare)
        .Add("rSquared", q.rSquared)
        .Add("aicc", q.aicc)
        .Add("bic", q.bic);
    const auto entries = [](const std::vector<ReportEntry>& list) {
        Object o("    ");
        for (const ReportEntry& e : list)
            o.Add(e.key, e.number ? Number(*e.number) : Quoted(e.text));
        return list.empty() ? std::string("{}") : o.Text();
    };
    Object o("  ");
    o.Add("parameters", Array(values, "    "))
        .Add("points", run->m)
        .Add("leastSquare", run->summary.S)
        .Add("iterations", run->summary.iterations)
        .Add("objectiveEvaluations", run->summary.objectiveEvaluations)
        .Add("convergenceFlag", run->summary.ConvergenceFlag)
        .Add("termination", Quoted(run->termination))
        .Add("start", run->vector.NumFitted > 0 ? start.Text() : "{}")
        .Add("fitted", run->vector.NumFitted > 0 ? fitted.Text() : "{}")
        .Add("quality", quality.Text());
    if (run->multiStart) {
        const MultiStartResult& ms = *run->multiStart;
        std::vector<std::string> others;
        for (const StartOutcome& s : ms.outcomes) {
            Object one("      ");
            one.Add("start", s.index)
                .Add("leastSquare", s.S)
                .Add("failed", s.failed ? "true" : "false");
            Object at("        ");
            for (int i = 1; i <= run->vector.NumFitted; ++i)
                at.Add(FitCodeName(run->vector.FitCode[i]), s.x[i]);
            one.Add("fitted", at.Text());
            others.push_back(one.Text());
        }
        o.Add("multiStart", Object("    ")
                                .Add("starts", ms.asked)
                                .Add("ran", ms.ran)
                                .Add("reachedBest", ms.reachedBest)
                                .Add("bestLeastSquare", ms.bestS)
                                .Add("bestStart", ms.bestStart)
                                .Add("stopped", ms.stopped ? "true" : "false")
                                .Add("fits", Array(others, "    "))
                                .Text());
    }
    std::vector<std::string> warnings;
    for (const std::string& w : run->warnings) warnings.push_back(Quoted(w));
    o.Add("warnings", Array(warnings, "    "))
        .Add("experiment", entries(run->context.experiment))
        .Add("provenance", entries(run->context.provenance));
    if (stats.available) {
        std::vector<std::string> rows;
        for (const std::vector<double>& row : stats.correlation) {
            std::string text = "[";
            for (std::size_t j = 0; j < row.size(); ++j) text += (j ? ", " : "") + Number(row[j]);
            rows.push_back(text + "]");
        }
        o.Add("residualSD", stats.residualSD)
            .Add("degreesOfFreedom", stats.degreesOfFreedom)
            .Add("correlation", Array(rows, "    "));
    } else {
        o.Add("uncertainties", Quoted(stats.why.empty() ? "not available" : stats.why));
    }
    return o.Text();
}

}  // namespace

std::string ResultsJson(const ProgramState& state) {
    Object o("");
    // The sign the currents of the file are counted in: the program's own, whatever the
    // display shows; a reader of the file should not have to guess.
    o.Add("program", Quoted("Quelm"))
        .Add("currentSign", Quoted(SignConventionText(SignConvention::kReductionPositive)))
        .Add("parameters", Parameters(state.params, state.tables))
        .Add("peaks", Peaks(state.lastPeaks.get()))
        .Add("fit", Fit(state.lastFit.get()));
    return o.Text() + "\n";
}

}  // namespace quelm
