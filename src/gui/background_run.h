// A long command (Simulate, the fits, the separations) on a worker thread, with its progress
// in the status bar and Stop.
//
// The window's event loop keeps running, so the windows repaint, move and resize while the
// command works; nothing the user does meanwhile is queued for later (the menus that change
// the state and the dialogs are unavailable until the run ends). The run is the program
// state's Progress: the engines report to it and ask it whether to stop, from any thread.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "model/platform.h"

namespace quelm {
class ProgramState;
}

namespace quelm::gui {

// True while a run owns the program state: the views leave the state alone.
bool StateBusy();

class BackgroundRun : public QObject, public Progress {
    Q_OBJECT
  public:
    explicit BackgroundRun(ProgramState& state, QObject* parent = nullptr);
    // A run still going is stopped and waited for.
    ~BackgroundRun() override;

    // The menu items that run on the worker.
    static bool IsLong(const std::string& item);

    bool Running() const { return running_; }
    // Starts the command of `item` on a worker; `finished` is emitted on the window's thread
    // once it has ended. Nothing happens while a run goes on.
    void Start(const std::string& item, const QString& caption);
    // Seconds since the run started; 0 without a run.
    double ElapsedSeconds() const;
    // The caption of the run going on ("Auto Fit").
    const QString& Caption() const { return caption_; }
    // Asks the run to stop; the engines end at their next poll.
    void RequestStop();
    // The status line: what runs, its progress and the elapsed time; after a run how it ended.
    QString StatusText() const { return status_; }
    // Seconds from the Stop to the end of the last stopped run (for the measurements).
    double StopLatency() const { return stopLatency_; }

    void Report(const std::string& what, double done, double total,
                const std::string& detail) override;
    bool StopRequested() const override { return stop_.load(); }

  signals:
    void statusChanged(const QString& text);
    void finished();

  private:
    void Tick();
    void End(const QString& failure);
    void SetStatus(const QString& text);

    ProgramState& state_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    QString caption_;
    QString status_;
    QElapsedTimer elapsed_;
    QElapsedTimer sinceStop_;
    double stopLatency_ = 0.0;
    QTimer timer_;

    // The latest reports: the run's own (a fit's iterations) and its simulation's points.
    mutable std::mutex mutex_;
    struct Heard {
        bool any = false;
        double done = 0.0, total = 0.0;
        std::string detail;
    };
    Heard outer_, points_;
    std::string outerWhat_;
};

}  // namespace quelm::gui
