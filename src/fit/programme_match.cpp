#include "fit/programme_match.h"

#include <cmath>
#include <memory>

#include "analytic/simulate_curve.h"
#include "model/number_text.h"
#include "model/programme.h"
#include "model/run_error.h"

namespace quelm {
namespace {

std::string ScanModeName(double mode) {
    return mode == 0.5 ? "single" : mode == 1.0 ? "cycle" : "2 cycles";
}

}  // namespace

std::optional<std::string> ProgrammeMismatch(const ParameterSet& params, const CurveStore& store,
                                             int curve) {
    auto sim = std::make_unique<CurveStore>();
    try {
        BuildPotentialProgramme(params, *sim);
    } catch (const RunError& e) {
        return "the Instrument dialog's programme cannot be built (" + e.Description() + ")";
    }
    const std::string programme = UsesSegments(params)
                                      ? std::to_string(params.Segments.size()) + " segments from " +
                                            NumberText(params.Segments.front().Ebegin) +
                                            " V, E step " + NumberText(params.Estep) + " V"
                                      : "E start " + NumberText(params.Estart) + " V, E end " +
                                            NumberText(params.Eend) + " V, E step " +
                                            NumberText(params.Estep) + " V, scan mode " +
                                            ScanModeName(params.ScanMode);
    const std::vector<double>& own = store.Info(curve).OwnX;
    const int measured = own.empty() ? store.NP : static_cast<int>(own.size());
    auto measuredX = [&](int i) { return own.empty() ? store.X(i) : own[std::size_t(i - 1)]; };
    if (sim->NP != measured)
        return "the simulation has " + std::to_string(sim->NP) + " points (" + programme +
               ") and the measured curve " + std::to_string(measured) +
               "; set the Instrument dialog to the curve's programme";
    const double tolerance = 0.5 * std::fabs(params.Estep);
    for (int i = 1; i <= measured; ++i) {
        if (std::fabs(sim->X(i) - measuredX(i)) > tolerance)
            return "point " + std::to_string(i) + " is simulated at " + NumberText(sim->X(i)) +
                   " V and was measured at " + NumberText(measuredX(i)) + " V (" + programme +
                   "); set the Instrument dialog to the curve's programme";
    }
    return std::nullopt;
}

}  // namespace quelm
