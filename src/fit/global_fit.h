// A global fit: one parameter set for several measured curves, each simulated with its own
// experiment (technique, programme, scan rate) and weighted by its own scale, so that curves
// of different sizes count alike (weighted least squares, Bard, Nonlinear Parameter
// Estimation, 1974, 4-5). Several scan rates separate what one curve cannot: D from C at an
// electrode with radial diffusion, ks from alpha.
#pragma once

#include <memory>
#include <vector>

#include "fit/fit_commands.h"
#include "model/curve_store.h"

namespace quelm {

struct MeasuredCurve {
    CurveExperiment experiment;  // technique and programme to simulate it with
    std::vector<double> y;       // the measured values, point 1 first
};

// The curves side by side as one model: curve j's simulation into points offset_j + 1 ..
// offset_j + m_j, multiplied by its weight.
class CurveSetModel : public FitModel {
  public:
    struct Part {
        FitModel* model;
        int m;
        double weight;
    };
    explicit CurveSetModel(std::vector<Part> parts) : parts_(std::move(parts)) {}

    void SimulateParameters(const ParamVector& p, int m, CurveVector& y) override;
    void SimulateEach(std::span<const ParamVector> points, int m,
                      std::span<CurveVector> curves) override;

  private:
    std::vector<Part> parts_;
    std::vector<CurveVector> work_;
};

// The global fit over env's records with the projected step rule: builds the vector from the
// fit slots, fits all curves at once, prints the Auto Fit report with the uncertainties and
// writes the captions. run.yobs holds the weighted curves side by side. A failure is
// reported as "Fit Error: ...". False when the dialogs were rejected. With `fitted`, a
// completed fit leaves there each curve's fitted curve (unweighted, point 1 first), when
// run.curveOfX.
bool GlobalFitCommand(FitEnvironment& env, FitRun& run, const std::vector<MeasuredCurve>& curves,
                      std::vector<std::vector<double>>* fitted = nullptr);

}  // namespace quelm
