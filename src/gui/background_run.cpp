#include "gui/background_run.h"

#include <algorithm>
#include <exception>

#include "app/program_state.h"
#include "model/run_error.h"

namespace quelm::gui {
namespace {

std::atomic<bool> busy{false};

// The status line refreshes this often while a run goes on.
constexpr int kTickMilliseconds = 100;

QString Seconds(qint64 milliseconds) {
    return QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1) +
           QStringLiteral(" s");
}

QString Count(double value) {
    return QString::number(static_cast<long long>(value));
}

}  // namespace

bool StateBusy() {
    return busy.load();
}

BackgroundRun::BackgroundRun(ProgramState& state, QObject* parent)
    : QObject(parent), state_(state) {
    timer_.setInterval(kTickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &BackgroundRun::Tick);
}

BackgroundRun::~BackgroundRun() {
    // The main window lets no run outlive it (closing waits for the run's end), so this only
    // catches a run whose worker is not waiting for the window's thread.
    if (worker_.joinable()) {
        stop_ = true;
        worker_.join();
    }
    busy = false;
}

bool BackgroundRun::IsLong(const std::string& item) {
    return item == "mnuSimulate" || item == "mnuManualFit" || item == "mnuAutoFit" ||
           item == "mnuManualSeparate" || item == "mnuAutoSeparate" || item == "mnuGlobalFit";
}

void BackgroundRun::Start(const std::string& item, const QString& caption) {
    if (running_) return;
    running_ = true;
    busy = true;
    stop_ = false;
    caption_ = caption;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outer_ = points_ = Heard{};
        outerWhat_.clear();
    }
    elapsed_.start();
    SetStatus(caption_ + QStringLiteral("..."));
    timer_.start();
    worker_ = std::thread([this, item] {
        QString failure;
        try {
            state_.RunCommand(item);
        } catch (const RunStopped&) {
            // A command without its own stop rule: what it wrote stays as the engine left it.
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
        QMetaObject::invokeMethod(
            this, [this, failure] { End(failure); }, Qt::QueuedConnection);
    });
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

void BackgroundRun::Report(const std::string& what, double done, double total,
                           const std::string& detail) {
    std::lock_guard<std::mutex> lock(mutex_);
    Heard& heard = what == "Simulate" ? points_ : outer_;
    if (&heard == &outer_) outerWhat_ = what;
    heard = Heard{true, done, total, detail};
}

void BackgroundRun::Tick() {
    if (!running_) return;
    QString text = caption_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (outer_.any) {
            text += QStringLiteral(": iteration ") + Count(outer_.done);
            if (!outer_.detail.empty())
                text += QStringLiteral(", ") + QString::fromStdString(outer_.detail);
        }
        if (points_.any && points_.total > 0) {
            text += outer_.any ? QStringLiteral("; simulation ") : QStringLiteral(": ");
            // The point being worked on, never past the last (a report after the last point
            // said "302 of 301").
            text += QStringLiteral("point ") + Count(std::min(points_.done + 1, points_.total)) +
                    QStringLiteral(" of ") + Count(points_.total);
        }
    }
    text += QStringLiteral(" - ") + Seconds(elapsed_.elapsed());
    text += stop_ ? QStringLiteral(" - stopping...") : QStringLiteral(" - Esc stops");
    SetStatus(text);
}

void BackgroundRun::End(const QString& failure) {
    if (worker_.joinable()) worker_.join();
    timer_.stop();
    const bool stopped = stop_.load();
    if (stopped) stopLatency_ = static_cast<double>(sinceStop_.elapsed()) / 1000.0;
    running_ = false;
    busy = false;
    const QString took = Seconds(elapsed_.elapsed());
    if (!failure.isEmpty()) {
        SetStatus(caption_ + QStringLiteral(" failed after ") + took + QStringLiteral(": ") +
                  failure);
    } else if (stopped) {
        const bool fit = caption_.contains(QStringLiteral("Auto"));
        SetStatus(caption_ + QStringLiteral(" stopped after ") + took +
                  (fit ? QStringLiteral(": the best point so far is kept.")
                       : QStringLiteral(": the curves are as they were before it.")));
    } else {
        SetStatus(caption_ + QStringLiteral(" finished in ") + took);
    }
    stop_ = false;
    emit finished();
    // RunCommand reports every failure of a command; this one came past it (its message box
    // failed too), so the user still hears of it, now that the window is usable again.
    if (!failure.isEmpty()) {
        try {
            state_.platform.messages->Show("Error: " + failure.toStdString() + ".");
        } catch (...) {
            // the status line says it
        }
    }
}

void BackgroundRun::SetStatus(const QString& text) {
    if (text == status_) return;
    status_ = text;
    emit statusChanged(text);
}

}  // namespace quelm::gui
