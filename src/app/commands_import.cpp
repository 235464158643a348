// Import Data: an instrument's file through the Import Data dialog into the curve store, with
// its programme written into the Instrument dialog.
#include <cmath>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/program_state.h"
#include "files/csv.h"
#include "files/measured_curve.h"
#include "model/number_text.h"
#include "model/programme.h"
#include "model/run_error.h"

namespace quelm {
namespace {

std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) out += (k ? separator : "") + items[k];
    return out;
}

// What the file's header records about the technique and the electrode into the Techniques
// and Instrument dialogs; returns what was set, in the dialogs' words, and adds to `notes`
// what was recorded but could not be set. The pulses and the square wave's amplitude are
// taken in the sweep's direction (`direction`, +1 towards positive potentials), as the
// instruments apply them.
std::vector<std::string> ApplyHeaderSettings(ProgramState& s, const HeaderSettings& h,
                                             double direction, std::vector<std::string>& notes) {
    std::vector<std::string> set;
    FormIns& ins = s.formIns;
    if (h.techniqueId) {
        s.formTech.optTech.Select(static_cast<int>(*h.techniqueId));
        s.formTech.OK();
        set.push_back("Techniques: " +
                      s.formTech.optTech(static_cast<int>(*h.techniqueId)).Caption().substr(4));
        ins.Form_Activate();  // the technique's fields
    }
    const TechniqueId technique = s.params.Technique;
    const bool pulse =
        technique == TechniqueId::kDifferentialPulse || technique == TechniqueId::kNormalPulse;
    if (pulse && std::isfinite(h.pulseHeight)) {
        ins.Epulse.SetNumber(direction * std::fabs(h.pulseHeight));
        set.push_back("E pulse");
    }
    if (pulse && std::isfinite(h.pulseWidth)) {
        ins.tp.SetNumber(h.pulseWidth);
        set.push_back("t pulse");
    }
    if (technique == TechniqueId::kSquareWave) {
        if (std::isfinite(h.frequency)) {
            ins.TextF.SetNumber(h.frequency);  // t pulse follows as 1/(2 f)
            set.push_back("f");
        }
        if (std::isfinite(h.amplitude)) {
            ins.Epulse.SetNumber(direction * std::fabs(h.amplitude));
            set.push_back("E pulse");
        }
    }
    // A pulse technique the header names without its pulses keeps the dialog's values, said.
    if (h.techniqueId) {
        std::vector<std::pair<bool, const char*>> missing;
        if (technique == TechniqueId::kSquareWave)
            missing = {{std::isfinite(h.frequency), "f"}, {std::isfinite(h.amplitude), "E pulse"}};
        else if (technique == TechniqueId::kDifferentialPulse)
            missing = {{std::isfinite(h.pulseHeight), "E pulse"},
                       {std::isfinite(h.pulseWidth), "t pulse"}};
        else if (technique == TechniqueId::kNormalPulse)
            missing = {{std::isfinite(h.pulseWidth), "t pulse"}};
        std::string fields;
        for (const auto& [known, field] : missing)
            if (!known) fields += (fields.empty() ? "" : " and ") + std::string(field);
        if (!fields.empty())
            notes.push_back("The header records no value Quelm reads for " + fields + ": " +
                            (fields.find(" and ") != std::string::npos ? "they keep" : "it keeps") +
                            " the Instrument dialog's value.");
    }
    // A sweep's sampling comes with the programme (the waveform the import sets); a pulse
    // technique's window has no field.
    if (std::isfinite(h.averagingWindow) && technique != TechniqueId::kSweep)
        notes.push_back("The header's current averaging over the last " +
                        NumberText(100 * h.averagingWindow) +
                        " % of each pulse is not simulated by Quelm's pulse techniques (they "
                        "take the current at the pulse's end).");
    if (std::isfinite(h.area)) {
        if (ins.ARE.Editable()) {
            ins.ARE.SetNumber(h.area);
            set.push_back("Area (cm \xC2\xB2)");
        } else {
            notes.push_back("The header's electrode area, " + NumberText(h.area) +
                            " cm2, is not set: the Area follows the electrode's radius.");
        }
    }
    return set;
}

}  // namespace

bool ImportMeasuredCurve(ProgramState& s, const DataTable& table, const CurveChoice& choice,
                         const std::string& path) {
    PreparedCurve m;
    try {
        m = PrepareMeasuredCurve(table, choice, kMaxPoints);
    } catch (const RunError& e) {
        s.platform.messages->Show(ImportDataErrorMessage(e.Description()));
        return false;
    }
    // A file without a scan rate takes the Import dialog's (the Instrument dialog's v unless
    // the user changed it there), read whole like the Instrument dialog's own field.
    std::string typedRate;
    if (!m.scanRateKnown) {
        typedRate = s.formImport.txtScanRate.Text();
        if (typedRate.empty() && s.formImport.instrumentScanRate)
            typedRate = s.formImport.instrumentScanRate();
        double v = 0.0;
        try {
            v = ReadNumberStrict(typedRate);
        } catch (const RunError&) {
            v = 0.0;
        }
        if (!(v > 0) || !std::isfinite(v)) {
            s.platform.messages->Show(ImportDataErrorMessage(
                "the file gives no scan rate and v (V/s) of the dialog, \"" + typedRate +
                "\", is no positive number"));
            return false;
        }
        SetPreparedScanRate(m, v);
    }
    CurveStore& store = *s.store;
    const std::string drop =
        SlotDropQuestion(store, s.params.FitMode, s.formOption.overlap.Value(), "Import");
    if (!drop.empty() && !s.platform.messages->Ask(drop)) return false;  // No: nothing changes
    if (table.settings.techniqueId) m.experiment.Technique = table.settings.techniqueId;
    const CurveExperiment& x = m.experiment;
    const int np = static_cast<int>(m.x.size());

    // Curves kept beside the new one (Overlap) keep the potentials they were recorded on
    // when the shared axis changes under them.
    const std::vector<double> oldX = SharedPotentials(store);
    SelectCurveSlot(store, s.params.FitMode, s.formOption.overlap.Value());
    const int column = store.StoredCurveCount;
    for (int k = 1; k <= np; ++k) {
        store.X(k) = m.x[static_cast<std::size_t>(k - 1)];
        store.Y(k, column) = m.y[static_cast<std::size_t>(k - 1)];
    }
    store.NP = np;
    store.FirstPoint = 1;
    store.LastPoint = np;
    KeepOwnPotentials(store, column, oldX, 0.5 * x.Estep);
    store.PointsPerSweep = x.PointsPerSweep;
    store.ScanSign = x.Eend > x.Estart ? 1 : -1;
    store.Origin(column) = CurveOrigin::kImported;
    std::string name = FileNameOf(path);
    if (table.segments.size() > 1 && (!choice.allCycles || choice.cutToScanMode))
        name += ", " + table.segments[choice.allCycles ? 0 : choice.segment].name;
    store.Info(column) = {name, x, {}, {}, false, table.sha256};

    // The programme to the Instrument dialog, which shows it and hands its numbers to the
    // parameter set at the next transfer; v keeps the typed rate the file lacked. The
    // waveform too; an earlier import's cycle keeps the waveform.
    FormIns& ins = s.formIns;
    ins.ShowProgramme(x, m.scanRateKnown);
    if (!m.scanRateKnown) ins.V.SetText(typedRate);
    if (x.Waveform) {
        ins.ComboWave.SetListIndex(*x.Waveform == SweepWaveform::kStaircase ? 1 : 0);
        ins.ComboSampling.SetListIndex(x.Sampling == StepSampling::kAverage ? 1 : 0);
        ins.txtSamplePart.SetText(ExactNumberText(x.SampleFraction * 100.0));
        ins.txtSamples.SetText(std::to_string(x.SampleCount));
    }

    std::vector<std::string> headerNotes;
    const std::vector<std::string> fromHeader =
        ApplyHeaderSettings(s, table.settings, x.Eend > x.Estart ? 1.0 : -1.0, headerNotes);
    // The potential axis names the reference electrode the file records.
    s.formOption.PotentialReference = table.settings.reference;

    ResultText& r = s.resultText;
    auto line = [&](const char* label, double value) {
        r.PrintResults({PrintItem::Text(label, ','), PrintItem::Number(value)});
    };
    r.PrintResults({PrintItem::Text("Imported " + name + " (" + table.format + ")")});
    line("Number of data point = ", np);
    const auto volts = [&](const char* label, double value) {
        r.PrintResults({PrintItem::Text(label, ','), PrintItem::Quantity(value, "V")});
    };
    volts("E start = ", x.Estart);
    volts("E end = ", x.Eend);
    volts("E step = ", x.Estep);
    r.PrintResults({PrintItem::Text("Scan mode = ", ','),
                    PrintItem::Text(x.ScanMode == 1.0 ? "cycle" : "single")});
    line("v (V/s) = ", x.ScanRate);
    if (!m.scanRateKnown)
        r.PrintResults({PrintItem::Text("The file gives no scan rate: v = " + typedRate +
                                        " V/s of the Import dialog is used.")});
    if (!x.Segments.empty())
        r.PrintResults({PrintItem::Text("Programme = " + SegmentText(x.Segments))});
    if (x.RestTime > 0.0) line("Rest (s) = ", x.RestTime);
    if (!m.waveformNote.empty()) r.PrintResults({PrintItem::Text(m.waveformNote)});
    r.PrintResults({PrintItem::Text(
        x.Waveform ? "Set in the Instrument dialog: E start, E end, E step, scan mode, v, the "
                     "segments, the rest, the waveform and the sampling."
                   : "Set in the Instrument dialog: E start, E end, E step, scan mode, v.")});
    if (!table.settings.read.empty())
        r.PrintResults({PrintItem::Text(
            "The file's header records: " + Joined(table.settings.read, "; ") + ".")});
    if (!fromHeader.empty())
        r.PrintResults({PrintItem::Text("Set from the header: " + Joined(fromHeader, ", ") + ".")});
    for (const std::string& note : headerNotes) r.PrintResults({PrintItem::Text(note)});
    // What was left out, resampled or assumed, and the sign: routine, so written here and in
    // the dialog's summary, not in a box.
    for (const std::string& note : table.notes) r.PrintResults({PrintItem::Text(note)});
    for (const std::string& note : m.notes) r.PrintResults({PrintItem::Text(note)});
    if (!table.signNote.empty()) r.PrintResults({PrintItem::Text(table.signNote)});
    const bool flipped = table.anodicPositive != choice.flipSign;
    r.PrintResults({PrintItem::Text(flipped ? "The file's currents were negated (flip box ticked)."
                                            : "The file's currents were taken as they are "
                                              "(flip box clear).")});

    s.Host().PlotCurves(s);
    r.ShowResults();
    s.Host().EnableCurveMenus(s);
    return true;
}

void RegisterImportCommands(ProgramState& state) {
    ProgramState* s = &state;
    s->formImport.onImport = [s](const DataTable& t, const CurveChoice& c, const std::string& p) {
        bool imported = false;
        s->CurveChange("Import Data", [&] { imported = ImportMeasuredCurve(*s, t, c, p); });
        if (imported) {
            s->NoteRecentFile(p, ProgramState::RecentKind::kData);
            s->Host().ShowStatus(*s, "Data imported: " + p);
        }
        return imported;
    };
    s->formImport.instrumentScanRate = [s] { return s->formIns.V.Text(); };
    s->RegisterCommand("mnuImportData", [s] { s->formImport.Show(); });
}

}  // namespace quelm
