// quelm._quelm: the program without a window, driven from Python.
//
// A Session is one ProgramState with the platform services a script has: message boxes are
// kept and raised as QuelmError, file dialogs take the names the call gives, and the plot is
// drawn on the headless surface. Every command runs through the state's own dispatcher
// (RunCommand), as quelm-batch runs it, so a session gives the same numbers as a batch run of
// the same statements. The GIL is released while a command runs; a session's commands are
// serialised by its own mutex, so each thread should hold a session of its own to run in
// parallel. Ctrl+C in the main thread stops a long run through the Progress interface.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pythread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/program_controls.h"
#include "app/program_session.h"
#include "app/program_state.h"
#include "app/results_json.h"
#include "dialogs/control_registry.h"
#include "dialogs/form_import.h"
#include "files/data_file.h"
#include "files/measured_curve.h"
#include "files/session.h"
#include "fit/fit_commands.h"
#include "fit/fit_vector.h"
#include "model/engine_name.h"
#include "model/platform.h"
#include "model/run_error.h"

namespace py = pybind11;

namespace quelm {
namespace {

// What the message boxes said: every one tells of a failure (as in a batch run), except the
// notes an import shows beside a curve it did import.
class QuelmError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

class KeptMessages final : public MessageBox {
  public:
    void Show(const std::string& text) override { shown.push_back(text); }
    // Questions (whether to drop five overlapped curves) are answered Yes, as in a script.
    std::vector<std::string> shown;
};

// The file dialogs take the names the call gave, in order; without one the dialog is
// cancelled and the call says so.
class GivenFiles final : public FileDialog {
  public:
    std::string OpenFileName(const std::string&) override { return Take(); }
    std::string SaveFileName(const std::string&) override { return Take(); }
    std::deque<std::string> answers;
    bool unanswered = false;

  private:
    std::string Take() {
        if (answers.empty()) {
            unanswered = true;
            return {};
        }
        std::string path = answers.front();
        answers.pop_front();
        return path;
    }
};

unsigned long MainThreadIdent() {
    static const unsigned long ident = [] {
        py::object thread = py::module_::import("threading").attr("main_thread")();
        return thread.attr("ident").cast<unsigned long>();
    }();
    return ident;
}

// Stops a run on Session.stop() from any thread, or on a signal (Ctrl+C) to the main thread.
// The engines ask StopRequested at every point and the fits at every iteration, from the
// calling thread and from their workers; only the calling thread, and only when it is Python's
// main thread, takes the GIL (at most every 20 ms) to let Python run its signal handlers.
class PythonProgress final : public Progress {
  public:
    void Arm(bool pollSignals) {
        stop_.store(false);
        stopAsked_.store(false);
        caller_ = std::this_thread::get_id();
        poll_ = pollSignals;
        lastPoll_ = std::chrono::steady_clock::now();
    }
    void Report(const ProgressReport&) override {}
    bool StopRequested() const override {
        if (stop_.load(std::memory_order_relaxed)) return true;
        if (!poll_ || std::this_thread::get_id() != caller_) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPoll_ < std::chrono::milliseconds(20)) return false;
        lastPoll_ = now;
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() != 0) {
            PyErr_Fetch(&type_, &value_, &trace_);
            stop_.store(true);
        }
        return stop_.load();
    }
    // From another thread: the run stops at its next question.
    void Stop() {
        stopAsked_.store(true);
        stop_.store(true);
    }
    bool StopAsked() const { return stopAsked_.load(); }
    bool Stopped() const { return stop_.load(); }
    // The exception a signal handler raised during the run (KeyboardInterrupt), if any, made
    // current again; true when there was one. Needs the GIL.
    bool RestoreInterrupt() {
        if (!type_) return false;
        PyErr_Restore(type_, value_, trace_);
        type_ = value_ = trace_ = nullptr;
        return true;
    }

  private:
    mutable std::atomic<bool> stop_{false};
    std::atomic<bool> stopAsked_{false};
    std::thread::id caller_;
    bool poll_ = false;
    mutable std::chrono::steady_clock::time_point lastPoll_;
    mutable PyObject* type_ = nullptr;
    mutable PyObject* value_ = nullptr;
    mutable PyObject* trace_ = nullptr;
};

// What one call left: the message boxes and the Result window's lines.
struct Outcome {
    std::vector<std::string> messages;
    std::vector<std::string> lines;
    bool interrupted = false;  // a stop (Ctrl+C or Session.stop) ended the run
};

py::array_t<double> Array(const std::vector<double>& values) {
    py::array_t<double> array(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

py::array_t<double> Matrix(const std::vector<double>& values, std::size_t rows, std::size_t cols) {
    py::array_t<double> array({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(cols)});
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

const char* TechniqueName(TechniqueId technique) {
    switch (technique) {
        case TechniqueId::kSweep: return "sweep";
        case TechniqueId::kDc: return "dc";
        case TechniqueId::kNormalPulse: return "normal pulse";
        case TechniqueId::kDifferentialPulse: return "differential pulse";
        case TechniqueId::kSquareWave: return "square wave";
    }
    return "";
}

py::dict Programme(const CurveExperiment& x) {
    py::dict d;
    d["technique"] = x.Technique ? py::object(py::str(TechniqueName(*x.Technique))) : py::none();
    d["Estart"] = x.Estart;
    d["Eend"] = x.Eend;
    d["Estep"] = x.Estep;
    d["scan_mode"] = x.ScanMode;
    d["scan_rate"] = x.ScanRate;
    d["points"] = x.NP;
    d["points_per_sweep"] = x.PointsPerSweep;
    // The whole programme: ("ramp", E1, E2) and ("hold", E, t), empty for the scan mode's; the
    // rest before it; the waveform and sampling where the curve records them.
    py::list segments;
    for (const ProgrammeSegment& g : x.Segments)
        segments.append(g.kind == ProgrammeSegment::Kind::kHold
                            ? py::make_tuple("hold", g.Ebegin, g.duration)
                            : py::make_tuple("ramp", g.Ebegin, g.Eend));
    d["segments"] = segments;
    d["rest"] = x.RestTime;
    d["waveform"] = x.Waveform ? py::object(py::str(*x.Waveform == SweepWaveform::kStaircase
                                                        ? "staircase"
                                                        : "linear ramp"))
                               : py::none();
    d["sampling"] = x.Waveform && *x.Waveform == SweepWaveform::kStaircase
                        ? py::object(py::str(x.Sampling == StepSampling::kAverage
                                                 ? "mean over last part"
                                                 : "end of step"))
                        : py::none();
    return d;
}

// One simulated curve, copied out of the store while the session's lock is held.
struct SimulatedCurve {
    std::vector<double> E, I, t, surface, output;
    std::size_t species = 0;
    std::size_t outputColumns = 0;
    std::string quantity;
    std::string engine;
    CurveExperiment programme;
};

struct SimulationResult {
    py::object E, I, t, surface, output, quantity, engine, programme, report;
    std::string Repr() const {
        return "<quelm.SimulationResult " + py::str(engine).cast<std::string>() + ", " +
               std::to_string(py::len(E)) + " points>";
    }
};

// One cycle of a data file as Import Data prepares it, with what the import needs to bring
// it into a session the same way.
struct Curve {
    std::shared_ptr<const DataTable> table;
    CurveChoice choice;
    std::string path;
    std::string cycle;
    PreparedCurve prepared;
};

struct DataFile {
    std::string path;
    std::string format;
    std::string summary;  // the dialog's line: format, columns, rows, cycles
    std::string sign;     // the dialog's statement of the current sign
    std::string signNote;   // the decision in one sentence
    std::string signBasis;  // where the file's convention came from
    bool signDoubtful = false;
    std::vector<std::string> notes;  // what the reader did to the file's text
    bool flipped = false; // the dialog's flip box as the file left it
    bool anodicPositive = false;
    double headerScanRate = 0.0;
    // What the header records of the experiment (None where it records nothing).
    std::optional<double> area;  // cm2
    std::optional<std::string> reference, technique;
    std::vector<std::string> header;  // each item the header gave, in words
    std::vector<std::tuple<std::string, std::string, std::string>> columns;
    int potentialColumn = -1, currentColumn = -1, timeColumn = -1;
    std::vector<std::shared_ptr<Curve>> curves;
};

const char* QuantityName(Quantity q) {
    switch (q) {
        case Quantity::kPotential: return "potential";
        case Quantity::kCurrent: return "current";
        case Quantity::kTime: return "time";
        case Quantity::kCycle: return "cycle";
        case Quantity::kOther: return "other";
    }
    return "other";
}

// Reads a data file as the Import Data dialog does, with the dialog's choices of columns and
// sign, and prepares every cycle of it.
std::shared_ptr<DataFile> ReadData(const std::string& path, const std::string& waveform,
                                   const std::string& sampling) {
    KeptMessages messages;
    GivenFiles files;
    MessageBox* box = &messages;
    FileDialog* dialog = &files;
    FormImport form(box, dialog);
    if (!form.Load(path)) throw QuelmError(Joined(messages.shown));
    const DataTable* table = form.Table();
    if (!table) throw QuelmError("Import Data Error: " + path + " could not be read.");
    auto shared = std::make_shared<const DataTable>(*table);
    auto data = std::make_shared<DataFile>();
    data->path = path;
    data->format = table->format;
    data->summary = form.lblFormat.Caption();
    data->sign = form.lblSign.Caption();
    data->flipped = form.CheckFlip.Value();
    data->signNote = table->signNote;
    data->signBasis = table->signBasis;
    data->signDoubtful = table->signDoubtful;
    data->notes = table->notes;
    data->anodicPositive = table->anodicPositive;
    data->headerScanRate = table->headerScanRate;
    const HeaderSettings& settings = table->settings;
    if (std::isfinite(settings.area)) data->area = settings.area;
    if (!settings.reference.empty()) data->reference = settings.reference;
    if (!settings.technique.empty()) data->technique = settings.technique;
    data->header = settings.read;
    for (const DataColumn& c : table->columns)
        data->columns.emplace_back(c.name, c.unit, QuantityName(c.quantity));
    data->potentialColumn = table->potentialColumn;
    data->currentColumn = table->currentColumn;
    data->timeColumn = table->timeColumn;
    // The Import dialog's waveform and sampling, for a file that does not record them.
    for (auto [combo, value] : {std::pair{&form.ComboWave, &waveform},
                              std::pair{&form.ComboSampling, &sampling}}) {
        const std::vector<std::string>& items = combo->Items();
        const auto at = std::find(items.begin(), items.end(), *value);
        if (at == items.end())
            throw QuelmError("Import Data Error: \"" + *value + "\" is not one of " +
                             items.front() + ", " + items.back() + ".");
        combo->SetListIndex(static_cast<int>(at - items.begin()));
    }
    const CurveChoice chosen = form.Choice();
    std::vector<std::string> faults;
    for (std::size_t k = 0; k < table->segments.size(); ++k) {
        auto curve = std::make_shared<Curve>();
        curve->table = shared;
        curve->choice = chosen;
        curve->choice.segment = k;
        curve->choice.allCycles = false;  // each cycle its own curve
        curve->path = path;
        curve->cycle = table->segments[k].name;
        try {
            curve->prepared = PrepareMeasuredCurve(*table, curve->choice, kMaxPoints);
        } catch (const RunError& e) {
            faults.push_back(curve->cycle + ": " + e.Description());
            continue;  // a cycle that makes no curve (too few points) is left out
        }
        data->curves.push_back(std::move(curve));
    }
    if (data->curves.empty())
        throw QuelmError(ImportDataErrorMessage(faults.empty() ? "no curve" : faults.front()));
    return data;
}

class Session {
  public:
    Session() {
        Platform platform;
        platform.messages = &messages_;
        platform.files = &files_;
        platform.progress = &progress_;
        state_ = std::make_unique<ProgramState>(platform);
        controls_ = std::make_unique<ProgramControls>(*state_);
        ResultText::Listener listener;
        listener.onLine = [this](const std::string& line, const std::string&) {
            lines_.push_back(line);
        };
        state_->resultText.SetListener(listener);
    }

    // Runs `work` on the state with the GIL released and the session's lock held; raises
    // KeyboardInterrupt when a signal stopped it. The messages and lines come back.
    template <typename Work>
    Outcome Run(Work&& work) {
        const bool mainThread = PyThread_get_thread_ident() == MainThreadIdent();
        Outcome outcome;
        {
            py::gil_scoped_release release;
            std::lock_guard<std::mutex> lock(mutex_);
            messages_.shown.clear();
            lines_.clear();
            files_.answers.clear();
            files_.unanswered = false;
            progress_.Arm(mainThread);
            work();
            outcome.messages = std::move(messages_.shown);
            outcome.lines = std::move(lines_);
            outcome.interrupted = progress_.Stopped();
            messages_.shown.clear();
            lines_.clear();
        }
        if (progress_.RestoreInterrupt()) throw py::error_already_set();
        return outcome;
    }

    // A command that tells of its failures in message boxes.
    void RunChecked(const std::string& item, const std::vector<std::string>& fileAnswers) {
        bool unanswered = false;
        Outcome o = Run([&] {
            for (const std::string& f : fileAnswers) files_.answers.push_back(f);
            state_->RunCommand(item);
            unanswered = files_.unanswered;
        });
        if (!o.messages.empty()) throw QuelmError(Joined(o.messages));
        if (unanswered)
            throw QuelmError(item + " asks for a file name: give it as file=...");
        if (o.interrupted) throw QuelmError(StoppedText());
    }

    std::string StoppedText() const {
        return state_->runNote.empty() ? std::string("Stopped by the user.") : state_->runNote;
    }

    void Load(const std::string& path) { RunChecked("mnuOpenSession", {path}); }
    void Save(const std::string& path) { RunChecked("mnuSaveSession", {path}); }

    std::string Text() {
        std::string text;
        Run([&] { text = SessionText(*state_); });
        return text;
    }

    const NamedControl& Control(const std::string& address) const {
        const NamedControl* control = controls_->Find(address);
        if (!control) throw py::key_error(controls_->Unknown(address));
        return *control;
    }

    std::string Get(const std::string& address) {
        const NamedControl& control = Control(address);
        std::string value;
        Run([&] { value = control.value ? control.value() : std::string(); });
        return value;
    }

    // The checks of a script's set statement, then the number rule of the dialogs' fields.
    void Set(const std::string& address, const py::handle& given) {
        const NamedControl& control = Control(address);
        std::string value;
        if (py::isinstance<py::bool_>(given))
            value = given.cast<bool>() ? "1" : "0";
        else if (py::isinstance<py::str>(given))
            value = given.cast<std::string>();
        else if (py::isinstance<py::int_>(given) || py::isinstance<py::float_>(given))
            value = py::repr(given).cast<std::string>();  // the shortest text of the float
        else
            throw py::type_error(address + ": a value is a str, an int, a float or a bool");
        if (control.kind == ControlKind::kLabel)
            throw QuelmError(address + " is a label the program writes: read it, not set it");
        if (control.kind == ControlKind::kCommandButton || !control.Settable())
            throw QuelmError(address + " has no value to set; click it");
        std::string wrong = control.Check(value);
        if (wrong.empty() && control.number) {
            wrong = control.CheckNumber(value);
            if (!wrong.empty()) wrong = address + " " + wrong;
        } else if (!wrong.empty()) {
            wrong = address + ": " + wrong;
        }
        if (!wrong.empty()) throw QuelmError(wrong);
        std::string fault;
        Outcome o = Run([&] {
            try {
                control.set(value);
            } catch (const RunError& e) {
                fault = address + ": " + e.Description();
            }
        });
        if (!fault.empty()) throw QuelmError(fault);
        if (!o.messages.empty()) throw QuelmError(Joined(o.messages));
    }

    void Click(const std::string& address) {
        const NamedControl& control = Control(address);
        if (!control.Clickable()) throw QuelmError(address + " cannot be clicked; set its value");
        Outcome o = Run([&] { control.click(); });
        if (!o.messages.empty()) throw QuelmError(Joined(o.messages));
    }

    std::vector<std::string> Command(const std::string& item, const py::object& file) {
        if (!state_->Commands().count(item)) throw py::key_error("unknown command " + item);
        if (state_->menuBar.Find(item) && !state_->menuBar.Available(item))
            throw QuelmError(item + " is disabled now");
        std::vector<std::string> answers;
        if (py::isinstance<py::str>(file)) {
            answers.push_back(file.cast<std::string>());
        } else if (!file.is_none()) {
            for (const py::handle& f : file) answers.push_back(py::str(f).cast<std::string>());
        }
        bool unanswered = false;
        Outcome o = Run([&] {
            for (const std::string& f : answers) files_.answers.push_back(f);
            state_->RunCommand(item);
            unanswered = files_.unanswered;
        });
        if (!o.messages.empty()) throw QuelmError(Joined(o.messages));
        if (unanswered) throw QuelmError(item + " asks for a file name: give it as file=...");
        if (o.interrupted) throw QuelmError(StoppedText());
        return o.lines;
    }

    std::vector<std::string> Addresses() const {
        std::vector<std::string> out;
        for (const FormControls& form : controls_->Forms())
            for (const NamedControl& c : form.Controls()) out.push_back(form.Form() + "." + c.Key());
        return out;
    }

    SimulationResult Simulate(bool surface) {
        SimulatedCurve curve;
        bool simulated = false;
        Outcome o = Run([&] {
            state_->runNote.clear();
            state_->RunCommand("mnuSimulate");
            simulated = state_->runNote.empty() && state_->store->NP > 0;
            if (simulated) Copy(curve, surface);
        });
        if (o.interrupted) throw QuelmError(StoppedText());
        if (!o.messages.empty()) throw QuelmError(Joined(o.messages));
        if (!simulated) throw QuelmError("Simulate made no curve.");
        SimulationResult r;
        r.E = Array(curve.E);
        r.I = Array(curve.I);
        r.t = Array(curve.t);
        r.surface = surface ? py::object(Matrix(curve.surface, curve.E.size(), curve.species))
                            : py::object(py::none());
        r.output = curve.outputColumns == 0 ? py::object(py::none())
                   : curve.outputColumns == 1
                       ? py::object(Array(curve.output))
                       : py::object(Matrix(curve.output, curve.E.size(), curve.outputColumns));
        r.quantity = py::str(curve.quantity);
        r.engine = py::str(curve.engine);
        r.programme = Programme(curve.programme);
        r.report = py::cast(o.lines);
        return r;
    }

    // The simulated curve of the store: the total current the output quantity starts from,
    // the surface concentrations, and the quantity the plot options convert to when it is not
    // the current.
    void Copy(SimulatedCurve& c, bool surface) const {
        const CurveStore& s = *state_->store;
        const ParameterSet& p = state_->params;
        const int total = state_->tables.NCharge + 1;
        const int column = s.WorkCurve != 0 ? s.WorkCurve : s.CurrentCurve;
        for (int i = s.FirstPoint; i <= s.LastPoint; ++i) {
            c.E.push_back(s.X(i));
            c.I.push_back(s.W(i, total));
            // Point i is recorded (i - 1) periods after the first: Estep / v on a sweep, the drop
            // time td of the pulse techniques.
            c.t.push_back(static_cast<double>(i - s.FirstPoint) * p.td);
        }
        c.species = static_cast<std::size_t>(state_->tables.NSpecies);
        if (surface)
            for (int i = s.FirstPoint; i <= s.LastPoint; ++i)
                for (int k = 1; k <= state_->tables.NSpecies; ++k) c.surface.push_back(s.Csurf(i, k));
        c.quantity = state_->formOption.ComboY.Text();
        if (c.quantity == "surface concentration C") {
            c.outputColumns = c.species;
            for (int i = s.FirstPoint; i <= s.LastPoint; ++i)
                for (int k = 1; k <= state_->tables.NSpecies; ++k) c.output.push_back(s.Y(i, k));
        } else if (c.quantity == "coverage Γ") {
            // One column per adsorbed species, as the conversion wrote them.
            c.outputColumns = static_cast<std::size_t>(s.CurveCount);
            for (int i = s.FirstPoint; i <= s.LastPoint; ++i)
                for (int k = 1; k <= s.CurveCount; ++k) c.output.push_back(s.Y(i, k));
        } else if (!c.quantity.empty() && c.quantity != "current I") {
            c.outputColumns = 1;
            for (int i = s.FirstPoint; i <= s.LastPoint; ++i) c.output.push_back(s.Y(i, column));
        }
        c.engine = EngineName(p);
        c.programme = s.Info(column).Experiment;
    }

    // Imports the curves as Import Data does (Overlap ticked for several, cleared for one, and
    // put back after), ticks the named parameters, runs Auto Fit (one curve) or Global Fit and
    // returns the results file's text with the report's lines and any notes.
    py::tuple Fit(const std::vector<std::shared_ptr<Curve>>& curves,
                  const std::vector<std::string>& names, const py::dict& bounds) {
        if (curves.empty()) throw QuelmError("fit needs at least one measured curve");
        if (curves.size() > static_cast<std::size_t>(kMaxCurves - 1))
            throw QuelmError("a global fit takes at most " + std::to_string(kMaxCurves - 1) +
                             " curves");
        std::vector<int> codes;
        for (const std::string& name : names) {
            int found = 0;
            for (int code = 1; code <= kFitCodes && !found; ++code)
                if (FitCodeName(code) == name) found = code;
            if (!found) {
                std::string known;
                for (int code = 1; code <= kFitCodes; ++code)
                    known += (code > 1 ? ", " : "") + FitCodeName(code);
                throw QuelmError("no fit parameter is named \"" + name + "\" (the names: " +
                                 known + ")");
            }
            codes.push_back(found);
        }
        std::vector<std::tuple<int, std::string, std::string>> limits;
        for (const auto& [key, value] : bounds) {
            const std::string name = py::str(key).cast<std::string>();
            int code = 0;
            for (int k = 1; k <= kFitCodes && !code; ++k)
                if (FitCodeName(k) == name) code = k;
            if (!code) throw QuelmError("bounds: no fit parameter is named \"" + name + "\"");
            auto pair = value.cast<std::pair<py::object, py::object>>();
            auto text = [](const py::object& v) {
                return v.is_none() ? std::string()
                       : py::isinstance<py::str>(v) ? v.cast<std::string>()
                                                    : py::repr(v).cast<std::string>();
            };
            limits.emplace_back(code, text(pair.first), text(pair.second));
        }
        const bool global = curves.size() > 1;
        bool imported = true, completed = false;
        std::vector<std::string> importNotes;
        std::string json;
        Outcome o = Run([&] {
            ProgramState& s = *state_;
            if (!names.empty())
                for (int code = 1; code <= kFitCodes; ++code)
                    s.formExpr.CheckFitted(code).SetValue(false);
            for (int code : codes) s.formExpr.CheckFitted(code).SetValue(true);
            for (const auto& [code, low, high] : limits) {
                if (!low.empty()) s.formExpr.TextCmin(code).SetText(low);
                if (!high.empty()) s.formExpr.TextCmax(code).SetText(high);
            }
            const bool overlapBefore = s.formOption.overlap.Value();
            s.formOption.overlap.SetValue(global);
            for (const auto& curve : curves) {
                if (!ImportMeasuredCurve(s, *curve->table, curve->choice, curve->path)) {
                    imported = false;
                    break;
                }
            }
            importNotes = std::move(messages_.shown);
            messages_.shown.clear();
            if (imported) {
                s.lastFit->completed = false;
                s.RunCommand(global ? "mnuGlobalFit" : "mnuAutoFit");
                completed = s.lastFit->completed;
                json = ResultsJson(s);
            }
            s.formOption.overlap.SetValue(overlapBefore);
        });
        if (!imported) throw QuelmError(Joined(importNotes));
        if (o.interrupted) throw QuelmError(StoppedText());
        if (!completed)
            throw QuelmError(o.messages.empty() ? std::string("The fit did not complete.")
                                                : Joined(o.messages));
        std::vector<std::string> notes = importNotes;
        notes.insert(notes.end(), o.messages.begin(), o.messages.end());
        return py::make_tuple(json, o.lines, notes);
    }

    std::string Results() {
        std::string json;
        Run([&] { json = ResultsJson(*state_); });
        return json;
    }

    std::string Engine() {
        std::string name;
        Run([&] { name = EngineName(state_->params); });
        return name;
    }

    void Stop() { progress_.Stop(); }

    // Seconds taken by n Simulate commands in C++ alone, for the benchmark of the binding's
    // overhead.
    double TimeCore(int n) {
        double seconds = 0.0;
        Run([&] {
            const auto start = std::chrono::steady_clock::now();
            for (int k = 0; k < n; ++k) state_->RunCommand("mnuSimulate");
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                          .count();
        });
        return seconds;
    }

  private:
    KeptMessages messages_;
    GivenFiles files_;
    PythonProgress progress_;
    std::vector<std::string> lines_;
    std::unique_ptr<ProgramState> state_;
    std::unique_ptr<ProgramControls> controls_;
    std::mutex mutex_;
};

}  // namespace
}  // namespace quelm

PYBIND11_MODULE(_quelm, m) {
    using namespace quelm;
    m.doc() = "The compiled core of the quelm package (use the package, not this module).";
    py::register_exception<QuelmError>(m, "QuelmError", PyExc_RuntimeError);
    MainThreadIdent();

    py::class_<SimulationResult>(m, "SimulationResult",
                                 "One simulated curve: E (V), I (A, the total current, reduction "
                                 "positive) and t (s) as float64 arrays; surface (points x "
                                 "species) when asked; output, the plot options' quantity when it "
                                 "is not the current; quantity; engine; programme; report (the "
                                 "Result window's lines).")
        .def_readonly("E", &SimulationResult::E)
        .def_readonly("I", &SimulationResult::I)
        .def_readonly("t", &SimulationResult::t)
        .def_readonly("surface", &SimulationResult::surface)
        .def_readonly("output", &SimulationResult::output)
        .def_readonly("quantity", &SimulationResult::quantity)
        .def_readonly("engine", &SimulationResult::engine)
        .def_readonly("programme", &SimulationResult::programme)
        .def_readonly("report", &SimulationResult::report)
        .def("__repr__", &SimulationResult::Repr);

    py::class_<Curve, std::shared_ptr<Curve>>(m, "Curve",
                                               "One cycle of a data file as Import Data prepares "
                                               "it: E (V) on the uniform programme, I (A, "
                                               "reduction positive), programme, notes.")
        .def_property_readonly("E", [](const Curve& c) { return Array(c.prepared.x); })
        .def_property_readonly("I", [](const Curve& c) { return Array(c.prepared.y); })
        .def_readonly("path", &Curve::path)
        .def_readonly("cycle", &Curve::cycle)
        .def_property_readonly("programme",
                               [](const Curve& c) { return Programme(c.prepared.experiment); })
        .def_property_readonly("scan_rate_known",
                               [](const Curve& c) { return c.prepared.scanRateKnown; })
        .def_property_readonly("flipped", [](const Curve& c) { return c.choice.flipSign; })
        .def_property_readonly("notes", [](const Curve& c) { return c.prepared.notes; })
        .def("__len__", [](const Curve& c) { return c.prepared.x.size(); })
        .def("__repr__", [](const Curve& c) {
            return "<quelm.Curve " + c.path + ", " + c.cycle + ", " +
                   std::to_string(c.prepared.x.size()) + " points>";
        });

    py::class_<DataFile, std::shared_ptr<DataFile>>(m, "Data",
                                                     "A data file as Import Data reads it: its "
                                                     "format, columns, sign decision and curves "
                                                     "(one per cycle).")
        .def_readonly("path", &DataFile::path)
        .def_readonly("format", &DataFile::format)
        .def_readonly("summary", &DataFile::summary)
        .def_readonly("sign", &DataFile::sign)
        .def_readonly("flipped", &DataFile::flipped)
        .def_readonly("sign_note", &DataFile::signNote)
        .def_readonly("sign_basis", &DataFile::signBasis)
        .def_readonly("sign_doubtful", &DataFile::signDoubtful)
        .def_readonly("notes", &DataFile::notes)
        .def_readonly("anodic_positive", &DataFile::anodicPositive)
        .def_readonly("header_scan_rate", &DataFile::headerScanRate)
        .def_readonly("area", &DataFile::area)
        .def_readonly("reference", &DataFile::reference)
        .def_readonly("technique", &DataFile::technique)
        .def_readonly("header", &DataFile::header)
        .def_readonly("columns", &DataFile::columns)
        .def_readonly("potential_column", &DataFile::potentialColumn)
        .def_readonly("current_column", &DataFile::currentColumn)
        .def_readonly("time_column", &DataFile::timeColumn)
        .def_readonly("curves", &DataFile::curves)
        .def("__len__", [](const DataFile& d) { return d.curves.size(); })
        .def("__getitem__",
             [](const DataFile& d, py::ssize_t k) {
                 const auto n = static_cast<py::ssize_t>(d.curves.size());
                 if (k < 0) k += n;
                 if (k < 0 || k >= n) throw py::index_error("no such curve");
                 return d.curves[static_cast<std::size_t>(k)];
             })
        .def("__repr__", [](const DataFile& d) {
            return "<quelm.Data " + d.path + " (" + d.format + "), " +
                   std::to_string(d.curves.size()) + " curve(s)>";
        });

    m.def("read_data", &ReadData, py::arg("path"), py::arg("waveform") = "staircase",
          py::arg("sampling") = "end of step",
          "Reads a data file as Import Data does; waveform (\"staircase\" or \"linear ramp\") "
          "and sampling (\"end of step\" or \"mean over last part\") as the dialog offers "
          "them, for a file that does not record them.");

    py::class_<Session>(m, "Session", "The program without a window (use quelm.Session).")
        .def(py::init<>())
        .def("load", &Session::Load, py::arg("path"))
        .def("save", &Session::Save, py::arg("path"))
        .def("text", &Session::Text)
        .def("__getitem__", &Session::Get)
        .def("__setitem__", &Session::Set)
        .def("click", &Session::Click, py::arg("address"))
        .def("run", &Session::Command, py::arg("item"), py::arg("file") = py::none())
        .def("controls", &Session::Addresses)
        .def("_simulate", &Session::Simulate, py::arg("surface") = false)
        .def("_fit", &Session::Fit)
        .def("results_json", &Session::Results)
        .def_property_readonly("engine", &Session::Engine)
        .def("stop", &Session::Stop)
        .def("_time_core", &Session::TimeCore);
}
