#include "app/commands_fit.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "app/long_run.h"
#include "app/program_state.h"
#include "fit/global_fit.h"
#include "fit/programme_match.h"
#include "model/engine_name.h"
#include "model/number_text.h"

namespace quelm {
namespace {

std::string TechniqueText(const ParameterSet& p) {
    switch (p.Technique) {
        case TechniqueId::kSweep:
            return p.ScanMode > 0.5 ? "cyclic voltammetry" : "linear sweep voltammetry";
        case TechniqueId::kDc:
            return "DC polarography";
        case TechniqueId::kNormalPulse:
            return "normal pulse voltammetry";
        case TechniqueId::kDifferentialPulse:
            return "differential pulse voltammetry";
        case TechniqueId::kSquareWave:
            return "square wave voltammetry";
    }
    return "technique " + std::to_string(AsInt(p.Technique));
}

std::string ElectrodeText(ElectrodeId e) {
    static const char* const kNames[] = {"planar",   "sphere",       "hemisphere", "microdisc",
                                         "cylinder", "hemicylinder", "thin film",  "rotating disk"};
    const int i = AsInt(e);
    return i >= 1 && i <= 8 ? kNames[i - 1] : "electrode " + std::to_string(i);
}

// The date and time of now in UTC, ISO 8601.
std::string UtcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The experiment and provenance of a fit of the given measured columns of the store.
}  // namespace

FitContext ContextOf(const ProgramState& s, const std::vector<int>& columns) {
    const ParameterSet& p = s.params;
    FitContext c;
    const auto add = [](std::vector<ReportEntry>& to, const char* key, const char* label,
                        std::string text, std::optional<double> number = std::nullopt) {
        to.push_back({key, label, std::move(text), number});
    };
    const auto quantity = [](double value, const char* unit) {
        return ShortNumberText(value) + (*unit ? std::string(" ") + unit : std::string());
    };
    auto& e = c.experiment;
    add(e, "technique", "Technique", TechniqueText(p));
    std::string programme = "E start " + quantity(p.Estart, "V") + ", E end " +
                            quantity(p.Eend, "V") + ", E step " + quantity(p.Estep, "V");
    if (p.Technique == TechniqueId::kSweep)
        programme += p.ScanMode == 0.5   ? ", single sweep"
                     : p.ScanMode == 1.0 ? ", one cycle"
                                         : ", " + ShortNumberText(p.ScanMode) + " cycles";
    if (!p.Segments.empty()) programme += ", " + std::to_string(p.Segments.size()) + " segments";
    if (p.RestTime > 0.0) programme += ", rest " + quantity(p.RestTime, "s");
    if (p.Technique != TechniqueId::kSweep && p.Technique != TechniqueId::kDc)
        programme += ", t pulse " + quantity(p.tp, "s") + ", E pulse " + quantity(p.Epulse, "V");
    add(e, "programme", "Programme", programme);
    if (p.Technique == TechniqueId::kSweep || p.Technique == TechniqueId::kDc)
        add(e, "scanRate", "Scan rate", quantity(p.ScanRate, "V/s"), p.ScanRate);
    add(e, "temperature", "Temperature", quantity(p.Temperature, "K"), p.Temperature);
    add(e, "electrode", "Electrode", ElectrodeText(p.Electrode));
    add(e, "area", "Area", quantity(p.Area, "cm²"), p.Area);
    add(e, "ru", "Ru", quantity(p.Ru, "Ω"), p.Ru);
    add(e, "cd", "Cd", quantity(p.Cdl, "F"), p.Cdl);
    std::string scheme;
    const FormExpr& x = s.formExpr;
    for (int i = 1; i <= 3; ++i)
        if (x.heter(i).Visible() && !x.heter(i).Caption().empty())
            scheme += (scheme.empty() ? "" : "; ") + x.heter(i).Caption();
    for (int k = 1; k <= 4; ++k)
        if (x.homo(k).Visible() && !x.homo(k).Caption().empty())
            scheme += (scheme.empty() ? "" : "; ") + x.homo(k).Caption();
    add(e, "scheme", "Scheme", scheme);

    auto& v = c.provenance;
    const CurveStore& store = *s.store;
    std::string files, digests;
    for (int column : columns) {
        if (column < 1 || column > kMaxCurves || store.Origin(column) != CurveOrigin::kImported)
            continue;
        const CurveInfo& info = store.Info(column);
        files += (files.empty() ? "" : "; ") + info.Name;
        digests += (digests.empty() ? "" : "; ") + (info.Sha256.empty() ? "unknown" : info.Sha256);
    }
    add(v, "dataFile", "Data file", files.empty() ? "none (a simulated curve)" : files);
    add(v, "dataSha256", "Data file SHA-256", digests.empty() ? "none" : digests);
    add(v, "program", "Program", std::string("Quelm ") + QUELM_VERSION);
    add(v, "engine", "Engine", EngineName(p));
    const std::string waveform = WaveformName(p);
    add(v, "waveform", "Waveform",
        waveform.empty() ? "linear ramp" : waveform.substr(waveform.find_first_not_of(", ")));
    add(v, "date", "Date", UtcNow());
    return c;
}

FitEnvironment FitEnvironmentOf(ProgramState& state, int threads, Progress* progress) {
    ProgramState* s = &state;
    FitEnvironment env(FitRecords{s->params, s->tables, *s->store, s->Limits()}, s->resultText,
                       *s->platform.messages, *s->platform.clock, *s->platform.cursor);
    env.chemicalsOK = [s] { return s->ConfirmForRun(); };
    env.readFitSlots = [s] { return FitSlotsOf(*s); };
    env.setFitCaption = [s](int code, const std::string& caption) {
        s->formExpr.CheckFitted(code).SetCaption(caption);
    };
    env.untickOverlap = [s] { s->formOption.overlap.SetValue(false); };
    env.overlap = [s] { return s->formOption.Overlap; };
    env.plotCurves = [s] { s->Host().PlotCurves(*s); };

    env.simulate = [s](MessageBox& messages) { s->SimulateProgramCurve(messages); };
    env.simulatePrivate = s->MakePrivateSimulation();
    env.programmeMismatch = [s] { return ProgrammeMismatch(s->params, *s->store); };
    env.threads = threads;
    env.earlierStepRule = [s] { return s->formExpr.CheckEarlierStep.Value(); };
    env.progress = progress ? progress : s->platform.progress;
    env.profileIntervals = [s] { return s->formExpr.CheckProfile.Value(); };
    env.describe = [s] { return ContextOf(*s, {1}); };
    env.multiStart = [s]() -> std::optional<std::string> {
        if (!s->formExpr.CheckMultiStart.Value()) return std::nullopt;
        return s->formExpr.TextStarts.Text();
    };
    env.initialStateRule = [s] { return InitialStateRuleOf(*s); };
    return env;
}

FitSlots FitSlotsOf(const ProgramState& state) {
    FitSlots slots;
    static_assert(kFitCodes == kFitSlots);
    for (int code = 1; code <= kFitCodes; ++code) {
        const CheckBox& box = state.formExpr.CheckFitted(code);
        slots[code].visible = box.Visible();
        slots[code].ticked = box.Value();
        slots[code].minText = state.formExpr.TextCmin(code).Text();
        slots[code].maxText = state.formExpr.TextCmax(code).Text();
        slots[code].caption = box.Caption();
    }
    return slots;
}

InitialStateRule InitialStateRuleOf(const ProgramState& state) {
    InitialStateRule rule;
    const FormExpr& e = state.formExpr;
    rule.preEquilibration = e.CheckPreEqu.Value();
    rule.preconcentration = state.formIns.CheckPreCon.Value();
    for (int sp = 1; sp <= kMaxSpecies; ++sp) rule.analytical[sp] = ReadNumber(e.C(sp).Text());
    for (int j = 1; j <= kMaxChem2; ++j)
        rule.fourSpecies[j] = !state.formMech.chem2(4 * j).Text().empty();
    rule.ePre = ReadNumber(state.formIns.txtEPre.Text());
    rule.rStir = ReadNumber(state.formIns.txtRStir.Text());
    rule.pConst = ReadNumber(state.formIns.txtPconst.Text());
    rule.tPre = ReadNumber(state.formIns.txtTPre.Text());
    return rule;
}

bool ApplyFittedValues(ProgramState& state, const FitRun& run) {
    if (!run.completed) {
        state.platform.messages->Show("Error: No fitted values! Run Auto Fit first.");
        return false;
    }
    FormExpr& e = state.formExpr;
    std::string changed;
    for (int i = 1; i <= run.vector.NumFitted; ++i) {
        const int code = run.vector.FitCode[i];
        TextBox* box = nullptr;
        if (code >= kSlotConcentration && code < kSlotKs) {
            box = &e.C(code);
        } else if (code >= kSlotKs && code < kSlotAlpha) {
            box = &e.ks(code - kSlotKs + 1);
        } else if (code >= kSlotAlpha && code < kSlotE0) {
            box = &e.alph(code - kSlotAlpha + 1);
        } else if (code >= kSlotE0 && code < kSlotKf) {
            box = &e.Eze(code - kSlotE0 + 1);
        } else if (code >= kSlotKf && code < kSlotKb) {
            box = &e.kf(code - kSlotKf + 1);
        } else if (code >= kSlotKb && code <= kEarlierFitSlots) {
            box = &e.kb(code - kSlotKb + 1);
        } else if (code >= kSlotD && code < kSlotRu) {
            box = &e.D(code - kSlotD + 1);
        } else if (code == kSlotRu) {
            box = &state.formIns.txtRu;
        } else if (code == kSlotCd) {
            box = &state.formIns.Cdl;
        } else if (code >= kSlotCd1 && code < kSlotCd1 + 3) {
            TextBox* const coefficients[] = {&state.formIns.txtCdl1, &state.formIns.txtCdl2,
                                             &state.formIns.txtCdl3};
            box = coefficients[code - kSlotCd1];
        } else if (code == kSlotGammaMax) {
            box = &e.TextGammaMax;
        } else if (code == kSlotFrumkin) {
            box = &e.TextFrumkin;
        }
        if (!box) continue;
        const std::string was = box->Shown();
        box->SetNumber(run.vector.x[i]);
        changed +=
            (changed.empty() ? " " : ", ") + FitCodeName(code) + " " + was + " -> " + box->Shown();
    }
    // What changed, in the Result window (the status bar says the command finished).
    state.resultText.PrintResults(
        {PrintItem::Text(changed.empty() ? std::string("Apply Fitted Values: no field changed.")
                                         : "Apply Fitted Values:" + changed + ".")});
    state.resultText.ShowResults();
    state.Host().ShowStatus(state, changed.empty()
                                       ? std::string("Apply Fitted Values: no field changed")
                                       : "Apply Fitted Values:" + changed);
    return true;
}

std::optional<ReportFit> ReportFitOf(const FitRun* run) {
    if (!run || !run->completed) return std::nullopt;
    const FitStatistics& st = run->statistics;
    ReportFit fit;
    fit.details = FitReportDetails(*run);
    fit.uncertainties = st.available;
    if (!st.available) return fit;
    fit.termination = run->termination;
    for (int i = 1; i <= run->vector.NumFitted; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        fit.parameters.push_back({FitCodeName(run->vector.FitCode[i]), run->vector.x[i],
                                  st.standardError[k], st.low95[k], st.high95[k]});
    }
    fit.residualSD = st.residualSD;
    fit.degreesOfFreedom = st.degreesOfFreedom;
    fit.correlation = st.correlation;
    return fit;
}

bool GlobalFitOfMeasuredCurves(ProgramState& state, FitRun& run, int threads, Progress* progress) {
    std::vector<int> columns;
    for (int c = 1; c <= state.store->CurveCount; ++c)
        if (state.store->Origin(c) == CurveOrigin::kImported) columns.push_back(c);
    if (columns.empty()) {
        state.platform.messages->Show("Error: No measured curve! Import the curves to fit first.");
        return false;
    }
    if (!state.ConfirmForRun()) return false;
    FitEnvironment env = FitEnvironmentOf(state, threads, progress);
    env.describe = [s = &state, columns] { return ContextOf(*s, columns); };
    return GlobalFitOfColumns(env, run, columns);
}

bool GlobalFitOfColumns(FitEnvironment& env, FitRun& run, const std::vector<int>& columns) {
    CurveStore& store = env.records.store;
    MessageBox& messages = env.messages;
    const ParameterSet& params = env.records.params;

    // Each curve with its own experiment; what its file did not say comes from the dialogs.
    std::vector<MeasuredCurve> curves;
    std::vector<std::string> notes;
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const int c = columns[j];
        const CurveInfo& info = store.Info(c);
        MeasuredCurve curve{info.Experiment, {}};
        ParameterSet programme = params;
        ApplyExperiment(programme, curve.experiment);
        if (auto mismatch = ProgrammeMismatch(programme, store, c)) {
            messages.Show("Fit Error: the simulated programme does not match the measured curve " +
                          std::to_string(c) + " (" + info.Name + "): " + *mismatch + ".");
            return false;
        }
        if (curve.experiment.ScanRate == 0.0 && (programme.Technique == TechniqueId::kSweep ||
                                                 programme.Technique == TechniqueId::kDc))
            notes.push_back("Curve " + std::to_string(j + 1) + " (" + info.Name +
                            "): the file gives no scan rate; v = " +
                            NumberText(programme.ScanRate) + " V/s of the Instrument dialog is used.");
        const int points = CurvePoints(store, c);
        for (int k = 1; k <= points; ++k) curve.y.push_back(store.Y(k, c));
        curves.push_back(std::move(curve));
    }

    // The simulations of the fit write the store: the measured curves are put back after it.
    auto before = std::make_unique<CurveStore>(store);
    const PlotLimits limitsBefore = env.records.limits;
    std::vector<std::vector<double>> fitted;
    const auto replot = env.plotCurves;
    env.plotCurves = [] {};
    const bool ran = GlobalFitCommand(env, run, curves, &fitted);
    env.plotCurves = replot;
    store = *before;
    env.records.limits = limitsBefore;
    if (!ran) return false;
    for (const std::string& note : notes) env.results.PrintResults({PrintItem::Text(note)});

    // The measured curves first, as curves 1..k; each one's fitted curve after them, as far
    // as the store's columns go; the residual of every curve.
    const int k = static_cast<int>(columns.size());
    for (int j = 1; j <= k; ++j) {
        const int from = columns[static_cast<std::size_t>(j - 1)];
        if (from == j) continue;
        for (int i = 1; i <= CurvePoints(*before, from); ++i) store.Y(i, j) = before->Y(i, from);
        store.Origin(j) = before->Origin(from);
        store.Info(j) = before->Info(from);
    }
    store.CurveCount = store.StoredCurveCount = store.CurrentCurve = k;
    store.WorkCurve = 0;  // the working columns belong to none of these curves
    store.FitResidual.clear();
    std::string dropped;
    for (std::size_t j = 0; j < fitted.size(); ++j) {
        const std::vector<double>& y = curves[j].y;
        const int column = k + static_cast<int>(j) + 1;
        FitResidualCurve residual{static_cast<int>(j) + 1, column <= kMaxCurves ? column : 0, {}};
        for (std::size_t i = 0; i < y.size(); ++i) residual.values.push_back(y[i] - fitted[j][i]);
        store.FitResidual.push_back(std::move(residual));
        if (column > kMaxCurves) {
            dropped += (dropped.empty() ? "" : ", ") + std::to_string(j + 1);
            continue;
        }
        for (std::size_t i = 0; i < y.size(); ++i)
            store.Y(static_cast<int>(i) + 1, column) = fitted[j][i];
        store.Origin(column) = CurveOrigin::kSimulated;
        CurveInfo info = store.Info(static_cast<int>(j) + 1);
        ParameterSet programme = env.records.params;
        ApplyExperiment(programme, info.Experiment);
        info.Name = "fitted";
        info.Experiment.Technique = programme.Technique;
        info.Experiment.ScanRate = programme.ScanRate;
        store.Info(column) = info;
        store.CurveCount = store.StoredCurveCount = store.CurrentCurve = column;
    }
    if (!dropped.empty())
        env.results.PrintResults({PrintItem::Text(
            "The plot holds " + std::to_string(kMaxCurves) + " curves: the fitted curves of " +
            "measured curves " + dropped + " are not kept, their residuals are.")});
    if (replot) replot();
    return true;
}

void RegisterFitCommands(ProgramState& state) {
    ProgramState* s = &state;
    s->lastFit = std::make_shared<FitRun>();
    // The fits and separations as long runs (app/long_run.h) on copies of the records.
    for (const char* item :
         {"mnuManualFit", "mnuAutoFit", "mnuManualSeparate", "mnuAutoSeparate", "mnuGlobalFit"}) {
        const RunKind kind = *LongRunOf(item);
        s->RegisterCommand(item, [s, kind] { s->RunLong(kind); });
    }
    s->RegisterCommand("mnuApplyFit", [s] { ApplyFittedValues(*s, *s->lastFit); });
}

}  // namespace quelm
