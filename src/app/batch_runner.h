// The batch runner behind quelm-batch: a script of statements over a program without a window.
//
//     set FormIns.Estep = 0.002        click FormMech.CheckDigital     file out.csv
//     set FormExpr.CheckFitted(7) = 1  run mnuSimulate                 plot out.svg
//     show FormExpr.Cinit(1)           results out.json                 # comment
//
// The whole script is read and checked before the first statement runs (statement words,
// control addresses, command names, values), so a mistake on the last line costs nothing. A
// script only sets controls, answers file dialogs, runs menu commands and writes the plot: it
// runs no other program and writes no file but those its `file`, `plot` and `results` lines
// name.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/control_registry.h"
#include "files/session.h"

namespace quelm {

class ProgramState;
class ProgramControls;

// A fault of a script, with its line (1-based).
struct ScriptFault {
    int line = 0;
    std::string text;
};

struct Statement {
    enum class Kind { kSet, kClick, kFile, kRun, kPlot, kShow, kResults };
    Kind kind = Kind::kRun;
    int line = 0;
    std::string target;  // the control's address, the file name or the menu item
    std::string value;   // of a set
    const NamedControl* control = nullptr;
};

class BatchRunner {
  public:
    // `print` receives every output line as it happens: the Result window's lines, the
    // message boxes ("Message: " and the text) and the values shown.
    explicit BatchRunner(std::function<void(const std::string&)> print);
    ~BatchRunner();
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    ProgramState& State() { return *state_; }

    // Opens a session file as File > Open Session does.
    std::optional<SessionFault> OpenSession(const std::string& path);

    // Relative names of the files the script writes (file lines that answer a save dialog,
    // plot and results lines) are taken in this folder; files to open stay relative to the
    // current folder. Empty: the current folder.
    void SetOutputFolder(const std::string& folder);

    // A command-line setting "Form.Control=VALUE", checked and applied at once as a `set`
    // statement would be (line 0 in a fault).
    std::optional<ScriptFault> ApplySetting(std::string_view assignment);

    // Reads and checks the whole script; on a fault nothing of it is kept.
    std::optional<ScriptFault> Load(std::string_view script);
    const std::vector<Statement>& Statements() const { return statements_; }

    // Runs the loaded statements in order and stops at the first that fails. mnuExit ends
    // the run at once, without a fault.
    std::optional<ScriptFault> Run();
    // The line of the statement running (or that ran last).
    int CurrentLine() const { return currentLine_; }
    // The lines of the statements that failed while the script went on: those that showed a
    // message box (every message box of the program tells of a failure), a plot that wrote no
    // file included.
    const std::vector<int>& FailedLines() const { return failedLines_; }

  private:
    class Messages;
    class Files;
    class Host;

    std::optional<ScriptFault> Parse(std::string_view text, int line, Statement& statement) const;
    std::optional<ScriptFault> Execute(const Statement& statement);

    std::function<void(const std::string&)> print_;
    std::unique_ptr<Messages> messages_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<Host> host_;  // before the state, which points at it
    std::unique_ptr<ProgramState> state_;
    std::unique_ptr<ProgramControls> controls_;
    std::string OutputPath(const std::string& name) const;

    std::vector<Statement> statements_;
    std::string outputFolder_;
    std::vector<int> failedLines_;
    int currentLine_ = 0;
};

// The text of quelm-batch --help.
std::string BatchHelp();

// The whole program: arguments without the program's name; output lines to `out`, faults to
// `err`. Returns the exit status: 0 after a clean run, 3 when a statement of the script
// failed (FailedLines), 2 on a script or argument fault, 1 when the program itself failed.
// SCRIPT "-" (or /dev/stdin) reads the script from `in` (standard input when null); any other
// script must be a regular file.
int BatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              std::istream* in = nullptr);

}  // namespace quelm
