// The name of the engine a parameter set simulates with, for the lines that tell the user
// which engine produced a curve (the Theoretical Peak command, the parameter report).
#pragma once

#include <cmath>
#include <string>

#include "model/parameters.h"

namespace quelm {

// True when the sweep runs as a staircase: only the sweep technique has a waveform choice.
inline bool IsStaircase(const ParameterSet& p) {
    return p.Technique == TechniqueId::kSweep && p.Waveform == SweepWaveform::kStaircase;
}

// The closed forms know the linear ramp of the scan modes only: a staircase, a programme of
// segments or a rest before the sweep runs on the convolution.
inline bool NeedsConvolution(const ParameterSet& p) {
    return IsStaircase(p) || (p.Technique == TechniqueId::kSweep &&
                              (!p.Segments.empty() || p.RestTime > 0.0));
}

// ", staircase of 2.44 mV steps, sampled at the end of each step" and the like; empty for the
// linear ramp, whose names stay as they always were.
inline std::string WaveformName(const ParameterSet& p) {
    if (!IsStaircase(p)) return {};
    const double mV = std::round(std::fabs(p.Estep) * 1e6) / 1e3;
    std::string step = std::to_string(mV);
    step.erase(step.find_last_not_of('0') + 1);
    if (!step.empty() && step.back() == '.') step.pop_back();
    std::string name = ", staircase of " + step + " mV steps, ";
    if (p.Sampling == StepSampling::kEndOfStep) return name + "sampled at the end of each step";
    const long percent = std::lround(p.SampleFraction * 100.0);
    return name + "mean of " + std::to_string(p.SampleCount) + " samples over the last " +
           std::to_string(percent) + " % of each step";
}

inline std::string EngineName(const ParameterSet& p) {
    if (!p.Digital)
        return (p.EarlierForms && !NeedsConvolution(p) ? "analytic simulation (closed forms)"
                                                  : "analytic simulation (convolution)") +
               WaveformName(p);
    return (p.FixedGrid ? "digital simulation, fixed grid (earlier results)"
                        : "digital simulation, accurate engine") +
           WaveformName(p);
}

}  // namespace quelm
