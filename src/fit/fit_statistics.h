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
    // How each interval was found: "linear", "ln p" (linear in ln p, asymmetric in p),
    // "profile", or "profile, one-sided" (an open side: lowOpen / highOpen).
    std::vector<std::string> intervalKind;
    std::vector<char> lowOpen, highOpen;
    double t95OneSided = 0.0;  // the one-sided 95 % quantile
    std::vector<std::vector<double>> correlation;
};

// jacobian: J[k, i] at (i - 1) * m + k - 1, in the parameters themselves; a zero column is a
// parameter held at a bound or without influence, which makes the statistics unavailable.
// names: the parameters' names for the reasons (may be null: "parameter 2").
FitStatistics ComputeStatistics(const std::vector<double>& jacobian, int m, int n,
                                const ParamVector& x, double S,
                                const std::vector<std::string>* names = nullptr,
                                const Table1<bool, kMaxFitted>* log = nullptr);

// How well the curve is met: the least square S of m points with n parameters, the reduced
// chi-square S / (m - n) (the residual variance: the data carry no weights), R^2 = 1 - S /
// (m V) with V the data's mean squared deviation from their mean, and the information criteria
// of a least-squares fit with K = n + 1 (the variance counts): AIC = m ln(S/m) + 2K, AICc =
// AIC + 2K(K + 1)/(m - K - 1), BIC = m ln(S/m) + K ln m (Burnham and Anderson, Model Selection
// and Multimodel Inference, Springer, 2002, 2.2 and 6.4). Not finite where undefined.
struct FitQuality {
    int points = 0, parameters = 0;
    double leastSquare = 0.0, reducedChiSquare = 0.0, rSquared = 0.0, aicc = 0.0, bic = 0.0;
};
FitQuality QualityOf(int m, int n, double S, double V);

// The p-quantile (0 < p < 1) of Student's t with nu > 0 degrees of freedom.
double StudentQuantile(double p, int nu);

}  // namespace quelm
