// What a digital simulation did, for the command that started it to report. The engines
// compute and return this; they show nothing themselves.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "digital/time_stepping.h"
#include "model/run_error.h"

namespace quelm {

// Shown once per run when the fixed-grid engine met a singular matrix (it goes on).
inline constexpr const char* kSingularMatrixMessage = "Error: inverse matrix D=0";

// What the fixed-grid solvers met on the way that does not end the run.
struct SolverNotes {
    bool singularMatrix = false;  // an inversion met a singular matrix and returned at once
};

struct DigitalOutcome {
    enum class Result {
        kSimulated,  // every point simulated
        kRefused,    // nothing simulated: the scheme or the programme cannot be run
        kFailed,     // a run-time failure ended the run; W holds the points before it
    };
    Result result = Result::kSimulated;
    std::string refusal;              // kRefused: the message that names what is wrong
    std::optional<RunError> failure;  // kFailed: what ended the run
    SolverNotes notes;
    // What the accurate and microdisc engines did (all 0 from the fixed grid).
    StepCounters counters;

    bool Simulated() const { return result == Result::kSimulated; }
    bool Refused() const { return result == Result::kRefused; }
    bool Failed() const { return result == Result::kFailed; }

    static DigitalOutcome RefusedWith(std::string message) {
        DigitalOutcome out;
        out.result = Result::kRefused;
        out.refusal = std::move(message);
        return out;
    }
    void Fail(const RunError& error) {
        result = Result::kFailed;
        failure = error;
    }

    // The messages the command shows, in the order the run met them: the singular matrix
    // once, then a refusal or the "CV Error: " of a failure.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        if (notes.singularMatrix) out.push_back(kSingularMatrixMessage);
        if (Refused() && !refusal.empty()) out.push_back(refusal);
        if (Failed()) out.push_back(TryAgainMessage("CV", failure->Description()));
        return out;
    }
};

}  // namespace quelm
