#include "gui/background_run.h"

#include <algorithm>

#include "model/number_text.h"

namespace quelm::gui {
namespace {

// The status line refreshes this often while a run goes on.
constexpr int kTickMilliseconds = 100;
// The window's thread looks this often for the worker's requests and its end.
constexpr int kPollMilliseconds = 5;

QString Seconds(qint64 milliseconds) {
    return QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1) +
           QStringLiteral(" s");
}

}  // namespace

// The worker's message box and pointer: the platform's, shown on the window's thread.
class BackgroundRun::WorkerMessages final : public MessageBox {
  public:
    WorkerMessages(BackgroundRun& run, MessageBox& inner) : run_(run), inner_(inner) {}
    void Show(const std::string& text) override {
        run_.OnWindowThread([&] { inner_.Show(text); });
    }
    bool Ask(const std::string& text) override {
        bool yes = true;
        run_.OnWindowThread([&] { yes = inner_.Ask(text); });
        return yes;
    }

  private:
    BackgroundRun& run_;
    MessageBox& inner_;
};

class BackgroundRun::WorkerCursor final : public Cursor {
  public:
    WorkerCursor(BackgroundRun& run, Cursor& inner) : run_(run), inner_(inner) {}
    // The window stays usable while the worker works.
    void ShowWait() override {
        run_.OnWindowThread([&] { inner_.ShowBusy(); });
    }
    void Restore() override {
        run_.OnWindowThread([&] { inner_.Restore(); });
    }

  private:
    BackgroundRun& run_;
    Cursor& inner_;
};

BackgroundRun::BackgroundRun(ProgramState& state, QObject* parent)
    : QObject(parent), state_(state) {
    timer_.setInterval(kTickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &BackgroundRun::Tick);
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &BackgroundRun::Poll);
}

BackgroundRun::~BackgroundRun() {
    // The main window lets no run outlive it (closing waits for the run's end), so this only
    // catches a run whose worker is not waiting for the window's thread.
    if (worker_.joinable()) {
        stop_ = true;
        worker_.join();
    }
}

bool BackgroundRun::Start(RunKind kind, const QString& caption) {
    if (running_) return false;
    stop_ = false;
    outcome_.reset();
    caption_ = caption;
    kind_ = kind;
    started_ = state_.BeginLongRun(kind);
    if (!started_) return false;
    running_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        iteration_.reset();
        points_.reset();
        starts_.reset();
        workDone_ = false;
        workFailure_ = nullptr;
    }
    messages_ = std::make_unique<WorkerMessages>(*this, *state_.platform.messages);
    cursor_ = std::make_unique<WorkerCursor>(*this, *state_.platform.cursor);
    elapsed_.start();
    SetStatus(caption_ + QStringLiteral("..."));
    timer_.start();
    poll_.start();
    const RunServices services{*messages_, *cursor_, *state_.platform.clock, *this};
    LongRun* run = &started_->Run();
    worker_ = std::thread([this, run, services] {
        std::exception_ptr failure;
        try {
            run->Work(services);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        workFailure_ = failure;
        workDone_ = true;
    });
    return true;
}

double BackgroundRun::ElapsedSeconds() const {
    return running_ ? static_cast<double>(elapsed_.elapsed()) / 1000.0 : 0.0;
}

void BackgroundRun::RequestStop() {
    if (!running_ || stop_) return;
    stop_ = true;
    sinceStop_.start();
    Tick();
}

void BackgroundRun::Report(const ProgressReport& report) {
    std::lock_guard<std::mutex> lock(mutex_);
    switch (report.unit) {
        case ProgressUnit::kPoints:
            points_ = report;
            break;
        case ProgressUnit::kIterations:
            iteration_ = report;
            break;
        case ProgressUnit::kStarts:
            starts_ = report;
            break;
    }
}

void BackgroundRun::OnWindowThread(const std::function<void()>& task) {
    std::lock_guard<std::mutex> one(askMutex_);
    std::unique_lock<std::mutex> lock(mutex_);
    task_ = &task;
    taskDone_ = false;
    served_.wait(lock, [this] { return taskDone_; });
    task_ = nullptr;
    if (std::exception_ptr failure = std::exchange(taskFailure_, nullptr))
        std::rethrow_exception(failure);
}

void BackgroundRun::Poll() {
    // A message box shown for the worker runs an event loop of its own, in which this timer
    // goes on: the request is being served already.
    if (serving_) return;
    const std::function<void()>* task = nullptr;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!taskDone_) task = task_;
        done = workDone_;
    }
    if (task) {
        // An exception must not leave an event handler (Qt would end the program): it goes
        // back to the worker, where the command's own handling is.
        std::exception_ptr failure;
        serving_ = true;
        try {
            (*task)();
        } catch (...) {
            failure = std::current_exception();
        }
        serving_ = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taskFailure_ = failure;
            taskDone_ = true;
        }
        served_.notify_all();
    }
    if (done) End();
}

void BackgroundRun::Tick() {
    if (!running_) return;
    QString text = caption_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (starts_ && starts_->total > 0)
            text += QStringLiteral(": start ") + QString::number(starts_->done) +
                    QStringLiteral(" of ") + QString::number(starts_->total);
        if (iteration_ && !starts_) {
            text += QStringLiteral(": iteration ") + QString::number(iteration_->done);
            // small near the optimum
            if (iteration_->leastSquare)
                text += QStringLiteral(", Least square = ") +
                        QString::fromStdString(PrintNumber(*iteration_->leastSquare));
        }
        if (points_ && points_->total > 0) {
            text += iteration_ || starts_ ? QStringLiteral("; simulation ") : QStringLiteral(": ");
            // The point being worked on, never past the last (a report after the last point
            // said "302 of 301").
            text += QStringLiteral("point ") +
                    QString::number(std::min(points_->done + 1, points_->total)) +
                    QStringLiteral(" of ") + QString::number(points_->total);
        }
    }
    text += QStringLiteral(" - ") + Seconds(elapsed_.elapsed());
    text += stop_ ? QStringLiteral(" - stopping...") : QStringLiteral(" - Esc stops");
    SetStatus(text);
}

void BackgroundRun::End() {
    if (!running_) return;
    if (worker_.joinable()) worker_.join();
    poll_.stop();
    timer_.stop();
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failure = workFailure_;
        workDone_ = false;
    }
    const bool stopAsked = stop_.load();
    if (stopAsked) stopLatency_ = static_cast<double>(sinceStop_.elapsed()) / 1000.0;
    const RunOutcome outcome = state_.EndLongRun(std::move(started_), failure);
    outcome_ = outcome;
    running_ = false;
    messages_.reset();
    cursor_.reset();
    const QString took = Seconds(elapsed_.elapsed());
    switch (outcome.end) {
        case RunEnd::kFailed:
            SetStatus(caption_ + QStringLiteral(" failed after ") + took + QStringLiteral(": ") +
                      QString::fromStdString(outcome.failure));
            break;
        case RunEnd::kStopped:
            SetStatus(caption_ + QStringLiteral(" stopped after ") + took +
                      (KeepsBestPoint(outcome.kind)
                           ? QStringLiteral(": the best point so far is kept.")
                           : QStringLiteral(": the curves are as they were before it.")));
            break;
        case RunEnd::kFinished:
            SetStatus(caption_ + QStringLiteral(" finished in ") + took);
            break;
    }
    stop_ = false;
    emit finished();
}

void BackgroundRun::SetStatus(const QString& text) {
    if (text == status_) return;
    status_ = text;
    emit statusChanged(text);
}

}  // namespace quelm::gui
