// Uncertainties of a least-squares fit from the Jacobian at the optimum: the covariance
// s^2 (J^T J)^-1 with s^2 = S / (m - n), standard errors, 95 % confidence intervals from
// Student's t with m - n degrees of freedom, and the correlation matrix (Bard, Nonlinear
// Parameter Estimation, Academic Press, 1974, 7-5; Bates and Watts, Nonlinear Regression
// Analysis and Its Applications, Wiley, 1988, 2.3).
#pragma once

#include <string>
#include <vector>

#include "fit/marquardt.h"

namespace quelm {

struct FitStatistics {
    bool available = false;
    std::string why;  // when not available
    int degreesOfFreedom = 0;
    double residualSD = 0.0;            // s = sqrt(S / (m - n))
    double t95 = 0.0;                   // two-sided 95 % quantile of Student's t
    std::vector<double> standardError;  // 0-based, one per fitted parameter
    std::vector<double> low95, high95;
    std::vector<std::vector<double>> correlation;
};

// jacobian: J[k, i] at (i - 1) * m + k - 1, in the parameters themselves; a zero column is a
// parameter held at a bound or without influence, which makes the statistics unavailable.
// names: the parameters' names for the reasons (may be null: "parameter 2").
FitStatistics ComputeStatistics(const std::vector<double>& jacobian, int m, int n,
                                const ParamVector& x, double S,
                                const std::vector<std::string>* names = nullptr);

// The p-quantile (0 < p < 1) of Student's t with nu > 0 degrees of freedom.
double StudentQuantile(double p, int nu);

}  // namespace quelm
