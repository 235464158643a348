// The services the engines and commands need from the platform, as interfaces, so every
// command runs headless in a test. The Qt layer and the batch runner implement them.
#pragma once

#include <optional>
#include <string>

namespace quelm {

// A message box with the application's default title: a message with a single OK button, or
// a question with Yes and No.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    virtual void Show(const std::string& text) = 0;
    // True for Yes. Where nobody can answer (a batch script, a recording box) the answer is
    // Yes without a word, so a command that asks goes on exactly as it did before it asked.
    virtual bool Ask(const std::string& text) {
        (void)text;
        return true;
    }
};

// The file-open / file-save dialog. The filter alternates descriptions and patterns separated
// by vertical bars ("csv|*.csv|all|*.*"). Returns an empty name when cancelled.
class FileDialog {
  public:
    virtual ~FileDialog() = default;
    virtual std::string OpenFileName(const std::string& filter) = 0;
    virtual std::string SaveFileName(const std::string& filter) = 0;
};

// Seconds since midnight, with fractions.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double SecondsSinceMidnight() = 0;
};

// The seconds between two clock readings of seconds since midnight; a command that runs
// across midnight reads a smaller end than start and gets end + 86400 - start.
inline double ElapsedSeconds(double start, double end) {
    const double elapsed = end - start;
    return elapsed < 0.0 ? elapsed + 86400.0 : elapsed;
}

// The mouse pointer of the main window.
class Cursor {
  public:
    virtual ~Cursor() = default;
    virtual void ShowWait() = 0;
    virtual void Restore() = 0;
    // The wait while a command works on a worker and the window stays usable (busy rather
    // than wait, where the platform tells them apart); Restore ends it.
    virtual void ShowBusy() { ShowWait(); }
};

// What a long run reports between its units of work: a simulation's points, a fit's
// iterations or a multi-start's starts, done of total, and after an iteration the fit's least
// square.
enum class ProgressUnit { kPoints, kIterations, kStarts };

struct ProgressReport {
    ProgressUnit unit = ProgressUnit::kPoints;
    int done = 0;
    int total = 0;
    std::optional<double> leastSquare;  // a fit's, after the iteration

    static ProgressReport Points(int done, int total) {
        return {ProgressUnit::kPoints, done, total, std::nullopt};
    }
    static ProgressReport Iteration(int done, int total, double leastSquare) {
        return {ProgressUnit::kIterations, done, total, leastSquare};
    }
    static ProgressReport Starts(int done, int total) {
        return {ProgressUnit::kStarts, done, total, std::nullopt};
    }
};

// The progress of a long run (a simulation, a fit, a separation) and the user's wish to stop
// it. Engines report between units of work and poll StopRequested; both may be called from
// worker threads, so an implementation must be thread-safe. A run that sees StopRequested
// ends by raising RunStopped (model/run_error.h) and leaves its records as its own rules say.
class Progress {
  public:
    virtual ~Progress() = default;
    virtual void Report(const ProgressReport& report) = 0;
    virtual bool StopRequested() const = 0;
};

// Reports nowhere and never stops: the batch runner's and the tests' default.
class NoProgress final : public Progress {
  public:
    void Report(const ProgressReport&) override {}
    bool StopRequested() const override { return false; }
};

// A progress that passes on only the wish to stop (for runs whose reports would mislead).
class StopOnly final : public Progress {
  public:
    explicit StopOnly(Progress* inner) : inner_(inner) {}
    void Report(const ProgressReport&) override {}
    bool StopRequested() const override { return inner_ && inner_->StopRequested(); }

  private:
    Progress* inner_;
};

}  // namespace quelm
