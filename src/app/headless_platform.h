// Platform services for running without a window: the batch runner and the tests use them,
// and the program state falls back on them for every service it is not given.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "display/plot_output.h"
#include "model/platform.h"

namespace quelm {

// Keeps every message instead of showing it; answers questions from `answers` (first first),
// then with Yes, and keeps them in `questions`.
class MessageLog : public MessageBox {
  public:
    void Show(const std::string& text) override { messages.push_back(text); }
    bool Ask(const std::string& text) override {
        questions.push_back(text);
        if (answers.empty()) return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::deque<bool> answers;
};

// Answers with the queued names, then with "" (cancelled).
class ScriptedFileDialog : public FileDialog {
  public:
    std::string OpenFileName(const std::string& filter) override;
    std::string SaveFileName(const std::string& filter) override;
    std::deque<std::string> names;
    std::vector<std::string> filters;  // every filter asked with
};

// The computer's local time of day.
class SystemClock : public Clock {
  public:
    double SecondsSinceMidnight() override;
};

// Counts the pointer changes and keeps the current shape.
class CountingCursor : public Cursor {
  public:
    void ShowWait() override {
        ++waits;
        waiting = true;
    }
    void Restore() override {
        ++restores;
        waiting = false;
    }
    int waits = 0;
    int restores = 0;
    bool waiting = false;
};

// Counts the copies and printouts of the plot.
class CountingPlotOutput : public PlotOutput {
  public:
    void CopyPlot() override { ++copies; }
    PrintResult PrintPlot(std::string* printer) override {
        ++prints;
        if (printer) *printer = "the default printer";
        return PrintResult::kPrinted;
    }
    int copies = 0;
    int prints = 0;
};

}  // namespace quelm
