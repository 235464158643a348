#include "app/batch_runner.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <iostream>
#include <ostream>

#include "app/plot_svg.h"
#include "app/program_controls.h"
#include "app/program_session.h"
#include "app/program_state.h"
#include "app/results_json.h"
#include "files/bounded_read.h"
#include "files/safe_file.h"
#include "model/run_error.h"

namespace quelm {
namespace fs = std::filesystem;

namespace {

// The longest line of a script, in bytes: twice the longest field (every character of a
// value may be escaped in quotes) and the statement's words.
constexpr std::size_t kScriptLineLimit = 2 * 65536 + 1024;

constexpr const char* kStatementWords = "set, click, file, run, plot, show, results";

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Removes blanks inside an address ("Form.C( 1 )" -> "Form.C(1)") so it reads as written.
std::string CompactAddress(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// "Form.Control = value", with the caption of a check box or option in quotes after it.
std::string ShowLine(const std::string& address, const NamedControl& control) {
    std::string caption = control.caption ? control.caption() : std::string();
    std::string quoted = caption.empty() ? "" : "\"" + caption + "\"";
    if (control.kind == ControlKind::kCommandButton) return address + " " + quoted;
    std::string value = EncodeValue(control.value());
    std::string line = address + " =" + (value.empty() ? "" : " " + value);
    if (!quoted.empty()) line += "  " + quoted;
    return line;
}

// Why the window would not let the user choose the item.
std::string DisabledReason(const std::string& item) {
    if (item == "mnuTheoPeak")
        return " (it needs the analytic simulation: clear FormMech.CheckDigital)";
    return " (its menu opens after the first simulation or import)";
}

}  // namespace

// Every message box goes to the output as it is shown.
class BatchRunner::Messages : public MessageBox {
  public:
    explicit Messages(std::function<void(const std::string&)>& print) : print_(print) {}
    void Show(const std::string& text) override {
        ++shown;
        print_("Message: " + text);
    }
    // Every message box of the program tells of a failure, so a statement that showed one
    // failed.
    int shown = 0;

  private:
    std::function<void(const std::string&)>& print_;
};

// The file dialogs take the names of the script's `file` lines in order; the lines just
// before a statement answer that statement's dialogs only (BatchRunner::Run). A name to open
// must be an existing regular file and a name to save must lie in an existing folder;
// otherwise, and when no name was given, the dialog is cancelled and the fault stops the
// script.
class BatchRunner::Files : public FileDialog {
  public:
    struct Answer {
        std::string path;
        int line = 0;
    };

    std::string OpenFileName(const std::string&) override {
        if (!Take()) return {};
        std::error_code ec;
        if (const std::optional<std::string> kind = SpecialFileKind(current_.path)) {
            fault =
                ScriptFault{current_.line, current_.path + " is " + *kind + ", not a regular file"};
            return {};
        }
        if (!fs::is_regular_file(current_.path, ec)) {
            fault = ScriptFault{current_.line, "no such file: " + current_.path};
            return {};
        }
        return current_.path;
    }

    std::string SaveFileName(const std::string&) override {
        if (!Take()) return {};
        if (!outputFolder.empty() && fs::path(current_.path).is_relative())
            current_.path = (fs::path(outputFolder) / current_.path).string();
        std::error_code ec;
        fs::path folder = fs::path(current_.path).parent_path();
        if (!folder.empty() && !fs::is_directory(folder, ec)) {
            fault = ScriptFault{current_.line, "no such folder for " + current_.path};
            return {};
        }
        return current_.path;
    }

    std::deque<Answer> answers;
    std::string outputFolder;          // where relative names to save are taken
    std::optional<ScriptFault> fault;  // line 0: a dialog came without a `file` line

  private:
    bool Take() {
        if (fault) return false;
        if (answers.empty()) {
            fault = ScriptFault{0, {}};
            return false;
        }
        current_ = answers.front();
        answers.pop_front();
        return true;
    }
    Answer current_;
};

// A script has no window: the commands draw the plot on the state's headless surface (a
// `plot` line draws its own file), there is no manual to open, and Exit ends the script
// after its statement.
class BatchRunner::Host : public ProgramHost {
  public:
    void ExitProgram(ProgramState&) override { exited = true; }
    bool exited = false;
};

BatchRunner::BatchRunner(std::function<void(const std::string&)> print)
    : print_(std::move(print)),
      messages_(std::make_unique<Messages>(print_)),
      files_(std::make_unique<Files>()),
      host_(std::make_unique<Host>()) {
    Platform platform;
    platform.messages = messages_.get();
    platform.files = files_.get();
    state_ = std::make_unique<ProgramState>(platform);
    controls_ = std::make_unique<ProgramControls>(*state_);
    ResultText::Listener listener;
    listener.onLine = [this](const std::string& line, const std::string&) { print_(line); };
    state_->resultText.SetListener(listener);
    state_->aboutText.SetListener(listener);
    state_->SetHost(host_.get());
}

BatchRunner::~BatchRunner() = default;

std::optional<SessionFault> BatchRunner::OpenSession(const std::string& path) {
    return OpenSessionFile(*state_, path);
}

std::optional<ScriptFault> BatchRunner::Parse(std::string_view text, int line,
                                              Statement& statement) const {
    auto fault = [line](std::string message) { return ScriptFault{line, std::move(message)}; };
    statement.line = line;
    std::size_t wordEnd = 0;
    while (wordEnd < text.size() && IsNameChar(text[wordEnd])) ++wordEnd;
    const std::string word(text.substr(0, wordEnd));
    const std::string_view rest = TrimBlanks(text.substr(wordEnd));
    if (wordEnd == 0 || (wordEnd < text.size() && text[wordEnd] != ' ' && text[wordEnd] != '\t'))
        return fault("a statement starts with one of the words " + std::string(kStatementWords));

    auto control = [&](std::string_view address) -> std::optional<ScriptFault> {
        statement.target = CompactAddress(address);
        statement.control = controls_->Find(statement.target);
        if (!statement.control) return fault(controls_->Unknown(statement.target));
        return std::nullopt;
    };
    auto fileName = [&]() -> std::optional<ScriptFault> {
        std::string error;
        if (!DecodeValue(rest, statement.target, error)) return fault(word + ": " + error);
        if (statement.target.empty()) return fault(word + " needs a file name");
        return std::nullopt;
    };

    if (word == "set") {
        statement.kind = Statement::Kind::kSet;
        std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos)
            return fault("set needs \"set Form.Control = value\"");
        if (auto f = control(TrimBlanks(rest.substr(0, equals)))) return f;
        const NamedControl& c = *statement.control;
        if (c.kind == ControlKind::kLabel)
            return fault(statement.target + " is a label the program writes: show it, not set it");
        if (c.kind == ControlKind::kCommandButton || !c.Settable())
            return fault(statement.target + " has no value to set; click it");
        std::string error;
        if (!DecodeValue(rest.substr(equals + 1), statement.value, error))
            return fault(statement.target + ": " + error);
        std::string wrong = c.Check(statement.value);
        if (!wrong.empty()) return fault(statement.target + ": " + wrong);
        return std::nullopt;
    }
    if (word == "click") {
        statement.kind = Statement::Kind::kClick;
        if (auto f = control(rest)) return f;
        const NamedControl& c = *statement.control;
        if (c.kind == ControlKind::kOptionGroup)
            return fault("click one option of " + statement.target + ", as " + statement.target +
                         "(" + std::to_string(c.firstOption) + ")");
        if (!c.Clickable()) return fault(statement.target + " cannot be clicked; set its value");
        return std::nullopt;
    }
    if (word == "show") {
        statement.kind = Statement::Kind::kShow;
        return control(rest);
    }
    if (word == "file") {
        statement.kind = Statement::Kind::kFile;
        return fileName();
    }
    if (word == "plot") {
        statement.kind = Statement::Kind::kPlot;
        return fileName();
    }
    if (word == "results") {
        statement.kind = Statement::Kind::kResults;
        return fileName();
    }
    if (word == "run") {
        statement.kind = Statement::Kind::kRun;
        statement.target = std::string(rest);
        if (statement.target.empty())
            return fault("run needs a menu item name, as run mnuSimulate");
        const auto& commands = state_->Commands();
        if (commands.count(statement.target)) return std::nullopt;
        for (const auto& [name, command] : commands)
            if (SameNameIgnoringCase(name, statement.target))
                return fault("unknown command " + statement.target + " (did you mean " + name +
                             "?)");
        return fault("unknown command " + statement.target);
    }
    return fault("unknown statement \"" + word + "\" (the statements are " + kStatementWords + ")");
}

std::optional<ScriptFault> BatchRunner::Load(std::string_view script) {
    std::vector<Statement> statements;
    int line = 0;
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        std::string_view text = script.substr(start, end - start);
        start = end + 1;
        ++line;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // A statement is one line: the longest (a set of the segment table, quoted) fits.
        if (text.size() > kScriptLineLimit)
            return ScriptFault{line, "the line holds " + std::to_string(text.size()) +
                                         " characters, more than a statement may (" +
                                         std::to_string(kScriptLineLimit) + ")"};
        if (line == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        text = TrimBlanks(text);
        if (text.empty() || text.front() == '#') continue;
        Statement statement;
        if (auto fault = Parse(text, line, statement)) return fault;
        statements.push_back(std::move(statement));
    }
    statements_ = std::move(statements);
    return std::nullopt;
}

std::optional<ScriptFault> BatchRunner::Execute(const Statement& s) {
    switch (s.kind) {
        case Statement::Kind::kSet:
            try {
                s.control->set(s.value);
            } catch (const RunError& e) {  // a value only the running program can check
                return ScriptFault{s.line, e.Description()};
            }
            return std::nullopt;
        case Statement::Kind::kClick:
            s.control->click();
            return std::nullopt;
        case Statement::Kind::kShow:
            print_(ShowLine(s.target, *s.control));
            return std::nullopt;
        case Statement::Kind::kFile:
            files_->answers.push_back({s.target, s.line});
            return std::nullopt;
        case Statement::Kind::kPlot: {
            const std::string path = OutputPath(s.target);
            std::string reason;
            if (ExportPlot(*state_, path, &reason) == PlotExport::kWriteFailed)
                messages_->Show(WriteErrorMessage("Export Plot", path, reason));
            return std::nullopt;  // a plot that wrote no file has shown why: a failed statement
        }
        case Statement::Kind::kResults: {
            const std::string path = OutputPath(s.target);
            std::string reason;
            if (!ReplaceFileContent(path, ResultsJson(*state_), &reason))
                messages_->Show(WriteErrorMessage("Results", path, reason));
            return std::nullopt;
        }
        case Statement::Kind::kRun: {
            // As in the window, a command runs only while its menu item can be chosen.
            if (state_->menuBar.Find(s.target) && !state_->menuBar.Available(s.target))
                return ScriptFault{s.line,
                                   s.target + " is disabled now" + DisabledReason(s.target)};
            state_->RunCommand(s.target);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void BatchRunner::SetOutputFolder(const std::string& folder) {
    outputFolder_ = folder;
    files_->outputFolder = folder;
}

std::string BatchRunner::OutputPath(const std::string& name) const {
    if (outputFolder_.empty() || fs::path(name).is_absolute()) return name;
    return (fs::path(outputFolder_) / name).string();
}

std::optional<ScriptFault> BatchRunner::ApplySetting(std::string_view assignment) {
    Statement statement;
    const std::string text = "set " + std::string(assignment);
    if (auto fault = Parse(text, 0, statement)) return fault;
    return Execute(statement);
}

namespace {

std::string StatementText(const Statement& s) {
    switch (s.kind) {
        case Statement::Kind::kSet:
            return "set " + s.target;
        case Statement::Kind::kClick:
            return "click " + s.target;
        case Statement::Kind::kFile:
            return "file " + s.target;
        case Statement::Kind::kRun:
            return "run " + s.target;
        case Statement::Kind::kPlot:
            return "plot " + s.target;
        case Statement::Kind::kShow:
            return "show " + s.target;
        case Statement::Kind::kResults:
            return "results " + s.target;
    }
    return s.target;
}

}  // namespace

// A `file` line answers a file dialog of the next statement only: an answer left over after
// it would otherwise be taken by a later command's dialog, where a save would overwrite the
// file that was meant to be read.
std::optional<ScriptFault> BatchRunner::Run() {
    for (const Statement& statement : statements_) {
        currentLine_ = statement.line;
        const int shownBefore = messages_->shown;
        if (auto fault = Execute(statement)) return fault;
        if (statement.kind != Statement::Kind::kFile) {
            if (files_->fault) {
                ScriptFault fault = *files_->fault;
                files_->fault.reset();
                files_->answers.clear();
                if (fault.line == 0)
                    fault = {statement.line,
                             StatementText(statement) +
                                 " asks for a file name: give it with a file line just before "
                                 "it"};
                return fault;
            }
            if (!files_->answers.empty()) {
                const auto unused = files_->answers.front();
                files_->answers.clear();
                return ScriptFault{
                    unused.line,
                    "file " + unused.path + " was not taken by the next statement (line " +
                        std::to_string(statement.line) + ", " + StatementText(statement) +
                        "): a file line answers a file dialog of the next statement "
                        "only"};
            }
        }
        if (messages_->shown != shownBefore) failedLines_.push_back(statement.line);
        if (host_->exited) break;
    }
    if (!files_->answers.empty() && !host_->exited) {
        const auto unused = files_->answers.front();
        files_->answers.clear();
        return ScriptFault{unused.line, "file " + unused.path +
                                            " answers no file dialog: no statement follows it"};
    }
    return std::nullopt;
}

std::string BatchHelp() {
    return R"(Usage: quelm-batch [--session FILE] [--set Form.Control=VALUE]... [--out DIR] SCRIPT
       quelm-batch --help

SCRIPT is a script file, or - (or /dev/stdin) to read the script from standard input.

Runs the statements of SCRIPT, one a line, on the program without a window. Every line
written into the Result window and every message box ("Message: ...") is printed to
standard output as it happens. The whole script is checked before its first statement runs.

Statements:
  set Form.Control = VALUE     type a text; tick (1) or clear (0) a check box; choose a
                               list item by its text; select option N of a group
                               (set FormIns.optElectrode = 2)
  set Form.Control(I) = VALUE  the same for control I of a control array
                               (set FormExpr.CheckFitted(7) = 1)
  click Form.Control(I)        click a check box (flips it), an option or a button
                               (click FormMech.CheckDigital, click FormExpr.cmdOK)
  file NAME                    answer a file dialog of the next statement with NAME;
                               put it just before the run or click that opens the dialog
                               (an answer the next statement does not take, or a name to
                               open that is not a regular file, stops the script)
  run mnuItem                  run a menu command by its item name
                               (run mnuSimulate, run mnuExport, run mnuFindPeak)
  plot NAME                    write the plot as an SVG picture
  results NAME                 write the parameter set, the peaks of the last Find Peak
                               and the last Auto Fit as a JSON file (results run.json)
  show Form.Control(I)         print the control's text, caption, tick or selection
  # TEXT                       a comment; blank lines are ignored too

Forms: FormTech, FormMech, FormIns, FormExpr, formOption; controls keep their dialog
names (Estep, optTech(5), Cinit(1), Linestyle(0) for the line style 1..3 of curve 1).
A value keeps blanks at its ends only in double quotes ("A "), with \" and \\ inside.
File names are relative to the current folder (or to --out DIR for files written). A file to open must exist; a file to
write is replaced only by a complete new one.

Options:
  --session FILE   open the session file FILE before the script (File > Open Session...)
  --set Form.Control=VALUE
                   set a control after the session and before the script, as a set
                   statement would; may be given many times (--set FormIns.V=0.05)
  --out DIR        write the files the script names (file lines that save, plot and
                   results lines) into DIR, made if it does not exist; absolute names and
                   files to open are taken as written
  --help           print this text

A parameter study runs one quelm-batch per value, for example with GNU parallel:
  parallel quelm-batch --set FormIns.V={} --out v{} study.qbs ::: 0.01 0.02 0.05

Exit status: 0 after a clean run to the last statement (or run mnuExit); 3 when any
statement failed but the script went on to its end (a command that showed a message box,
such as a write that failed with the system's reason, or a plot that wrote no file), with
the failed lines on standard error; 2 on a script error (unknown statement, control or
command, bad value, a missing file or a missing file line, a script that is not a regular
file), with the script's name and line number on standard error; 1 when the program itself
failed.

Example (a cyclic voltammogram, its curve file, its plot and its peaks):
  set FormIns.ComboScan = cycle
  run mnuSimulate
  file cv.csv
  run mnuExport
  plot cv.svg
  run mnuFindPeak
)";
}

namespace {

// The script's text: from standard input for "-" (and its system name /dev/stdin, which is
// a pipe or a terminal more often than a file), else from a regular file. A FIFO or a device
// would block or never end, so they are refused with what they are.
std::optional<std::string> ReadScript(const std::string& script, std::istream* in,
                                      std::string& problem) {
    if (script == "-" || script == "/dev/stdin") {
        std::istream& source = in ? *in : std::cin;
        // Bounded as a script file is: /dev/zero piped in must not take all memory.
        const ReadLimits limits = ScriptFileLimits();
        std::string text;
        char buffer[1 << 16];
        while (source.read(buffer, sizeof buffer) || source.gcount() > 0) {
            text.append(buffer, static_cast<std::size_t>(source.gcount()));
            if (text.size() > limits.maxBytes) {
                problem = "standard input holds more than " + limits.sizeText;
                return std::nullopt;
            }
        }
        if (source.bad()) {
            problem = "standard input cannot be read";
            return std::nullopt;
        }
        return text;
    }
    if (const std::optional<std::string> kind = SpecialFileKind(script)) {
        problem = "the script is " + *kind +
                  "; give a script file, or - to read the script from standard input";
        return std::nullopt;
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(script, ec))) {
        problem = "no such script file";
        return std::nullopt;
    }
    try {
        return ReadFileBounded(script, ScriptFileLimits());
    } catch (const FileReadError& e) {
        problem = e.Reason();
        return std::nullopt;
    }
}

}  // namespace

int BatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              std::istream* in) {
    std::string session, script, outFolder;
    std::vector<std::string> settings;
    bool haveScript = false;
    auto usage = [&](const std::string& problem) {
        err << "quelm-batch: " << problem << "\n"
            << "Usage: quelm-batch [--session FILE] SCRIPT (with --set Form.Control=VALUE and "
               "--out DIR: quelm-batch --help tells more)\n";
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << BatchHelp();
            return 0;
        }
        if (a == "--session") {
            if (i + 1 >= args.size()) return usage("--session needs a file name");
            session = args[++i];
        } else if (a.rfind("--session=", 0) == 0) {
            session = a.substr(10);
        } else if (a == "--set") {
            if (i + 1 >= args.size()) return usage("--set needs Form.Control=VALUE");
            settings.push_back(args[++i]);
        } else if (a.rfind("--set=", 0) == 0) {
            settings.push_back(a.substr(6));
        } else if (a == "--out") {
            if (i + 1 >= args.size()) return usage("--out needs a folder");
            outFolder = args[++i];
        } else if (a.rfind("--out=", 0) == 0) {
            outFolder = a.substr(6);
        } else if (a.size() > 1 && a[0] == '-') {  // a lone "-" is standard input
            return usage("unknown option " + a);
        } else if (haveScript) {
            return usage("one script at a time");
        } else {
            script = a;
            haveScript = true;
        }
    }
    if (!haveScript) return usage("no script given");

    std::string problem;
    const std::optional<std::string> read = ReadScript(script, in, problem);
    if (!read) {
        err << "quelm-batch: " << script << ": " << problem << "\n";
        return 2;
    }
    const std::string& text = *read;
    const std::string scriptName =
        script == "-" || script == "/dev/stdin" ? "(standard input)" : script;

    BatchRunner runner([&out](const std::string& s) { out << s << '\n' << std::flush; });
    auto report = [&](const std::string& file, const std::string& where,
                      const std::string& message) {
        err << "quelm-batch: " << file << where << ": " << message << "\n";
        return 2;
    };
    try {
        if (auto fault = runner.Load(text))
            return report(scriptName, ":" + std::to_string(fault->line), fault->text);
        if (!outFolder.empty()) {
            std::error_code made;
            fs::create_directories(outFolder, made);
            if (!fs::is_directory(outFolder, made)) {
                err << "quelm-batch: --out " << outFolder << ": cannot make the folder\n";
                return 2;
            }
            runner.SetOutputFolder(outFolder);
        }
        if (!session.empty()) {
            if (auto fault = runner.OpenSession(session))
                return report(session, "", DescribeFault(*fault));
        }
        for (const std::string& setting : settings)
            if (auto fault = runner.ApplySetting(setting))
                return report("--set " + setting, "", fault->text);
        if (auto fault = runner.Run())
            return report(scriptName, ":" + std::to_string(fault->line), fault->text);
    } catch (const std::exception& failure) {
        report(scriptName, ":" + std::to_string(runner.CurrentLine()),
               std::string("the program failed: ") + failure.what());
        return 1;
    }
    if (!runner.FailedLines().empty()) {
        std::string lines;
        for (int line : runner.FailedLines())
            lines += (lines.empty() ? "" : ", ") + std::to_string(line);
        const std::size_t count = runner.FailedLines().size();
        err << "quelm-batch: " << scriptName << ": " << count
            << (count == 1 ? " statement" : " statements") << " failed (line"
            << (count == 1 ? " " : "s ") << lines << "): see the messages above\n";
        return 3;
    }
    return 0;
}

}  // namespace quelm
