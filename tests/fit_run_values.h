// What the fit tests read back from a finished Auto Fit and from the Result window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands_fit.h"

namespace quelm::fit_run_values {

// The value of a fitted code after an Auto Fit; a failure when the code was not fitted.
inline double Fitted(const FitRun& run, int code) {
    for (int i = 1; i <= run.vector.NumFitted; ++i)
        if (run.vector.FitCode[i] == code) return run.vector.x[i];
    ADD_FAILURE() << "code " << code << " was not fitted";
    return 0.0;
}

// Lines joined with a newline after each, to search a report as one text.
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace quelm::fit_run_values
