// A long command (Simulate, the fits, the separations) with its work on a worker thread, its
// progress in the status bar and Stop.
//
// The hand-off is the program state's (app/long_run.h): the run is prepared on the window's
// thread (the dialogs' confirmations and questions; the records it works on lent to it, what
// it reads of the dialogs copied), works on the worker on those alone, and its result is
// applied on the window's thread when the worker has ended; until then the window leaves the
// lent records alone (the plot is not redrawn, the views that reach them take no input).
// Beyond those, the worker shares with the window only this object: the progress it reports
// (typed: points, iterations, starts, least square), the wish to stop, and the message boxes
// and the pointer it asks for, which the window's thread shows while the worker waits. Each
// of those goes through this object's mutex, and the window's thread looks for them on its
// own timer, so nothing crosses between the threads but what the mutex guards.
//
// The window's event loop keeps running, so the windows repaint, move and resize while the
// command works; nothing the user does meanwhile is queued for later (the menus that change
// the state and the dialogs are unavailable until the run ends).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/long_run.h"
#include "app/program_state.h"
#include "model/platform.h"

namespace quelm::gui {

class BackgroundRun : public QObject, public Progress {
    Q_OBJECT
  public:
    explicit BackgroundRun(ProgramState& state, QObject* parent = nullptr);
    // A run still going is stopped and waited for.
    ~BackgroundRun() override;

    bool Running() const { return running_; }
    // Prepares the run of `kind` on this (the window's) thread and starts its work on a
    // worker; `finished` is emitted on the window's thread once its result is applied. False
    // when nothing runs: a run goes on already, or the command ended in its preparation (a
    // dialog refused, No to a question).
    bool Start(RunKind kind, const QString& caption);
    // Seconds since the run started; 0 without a run.
    double ElapsedSeconds() const;
    // The caption and the kind of the run going on or last started ("Auto Fit").
    const QString& Caption() const { return caption_; }
    RunKind Kind() const { return kind_; }
    // Asks the run to stop; the engines end at their next poll.
    void RequestStop();
    // The status line: what runs, its progress and the elapsed time; after a run how it ended.
    QString StatusText() const { return status_; }
    // How the last run ended.
    std::optional<RunOutcome> LastOutcome() const { return outcome_; }
    // Seconds from the Stop to the end of the last stopped run (for the measurements).
    double StopLatency() const { return stopLatency_; }

    // Progress, from the worker and its helpers.
    void Report(const ProgressReport& report) override;
    bool StopRequested() const override { return stop_.load(); }

    // From the worker: runs `task` on the window's thread and waits for it; what it throws
    // there is thrown again here.
    void OnWindowThread(const std::function<void()>& task);

  signals:
    void statusChanged(const QString& text);
    void finished();

  private:
    class WorkerMessages;
    class WorkerCursor;

    void Poll();
    void Tick();
    void End();
    void SetStatus(const QString& text);

    ProgramState& state_;
    std::unique_ptr<ProgramState::StartedRun> started_;
    std::unique_ptr<WorkerMessages> messages_;
    std::unique_ptr<WorkerCursor> cursor_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    QString caption_;
    RunKind kind_ = RunKind::kSimulate;
    QString status_;
    std::optional<RunOutcome> outcome_;
    QElapsedTimer elapsed_;
    QElapsedTimer sinceStop_;
    double stopLatency_ = 0.0;
    QTimer timer_;          // the status line
    QTimer poll_;           // the worker's requests and its end
    bool serving_ = false;  // a request of the worker is being carried out

    // What the worker hands over, under the mutex.
    mutable std::mutex mutex_;
    std::condition_variable served_;
    const std::function<void()>* task_ = nullptr;  // a request waiting for the window's thread
    std::exception_ptr taskFailure_;
    bool taskDone_ = false;
    std::mutex askMutex_;  // one request at a time
    bool workDone_ = false;
    std::exception_ptr workFailure_;
    std::optional<ProgressReport> iteration_, points_, starts_;  // the latest reports
};

}  // namespace quelm::gui
