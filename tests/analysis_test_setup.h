// Helpers shared by the curve-analysis tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analytic_setup.h"
#include "model/constants.h"
#include "model/mechanism.h"
#include "model/parameters.h"
#include "model/platform.h"

namespace quelm::analysis_test {

struct RecordedMessages : MessageBox {
    std::vector<std::string> texts;
    void Show(const std::string& text) override { texts.push_back(text); }
};

// The number printed right after label on line (print form: a blank or a minus sign first).
inline double NumberAfter(const std::string& line, const std::string& label) {
    const auto at = line.find(label);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"" << label << "\" in \"" << line << "\"";
        return NAN;
    }
    return std::stod(line.substr(at + label.size()));
}

// The parameter set as the transfer leaves it for the analytic simulation of A + e = B.
inline ParameterSet AnalyticSet(int technique, int electrode) {
    return analytic_setup::AnalyticParams(10 * technique + electrode);
}

using analytic_setup::SimpleCharge;  // the tables of A + e = B

}  // namespace quelm::analysis_test
