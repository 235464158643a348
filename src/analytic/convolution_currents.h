// The analytic currents computed by convolution (see analytic/convolution.h) for the cases
// whose closed forms were only approximate: every sweep at a planar, spherical, hemispherical,
// microdisc or cylindrical electrode; differential pulse and square wave at those electrodes;
// DC and normal pulse at the microdisc, the cylinder and the hemicylinder and with the
// catalytic mechanism. Each pulse
// technique follows the potential programme of the digital simulation point by point, so the
// result is the exact superposition of the responses to the real waveform:
//   DC               a step from the bulk solution to X(i), sampled after td;
//   normal pulse     a step from the bulk to X(i) + Epulse, sampled after tp;
//   differential     from the bulk, X(i) for td - tp and then X(i) +- Epulse for tp (the sign
//   pulse            turns with the sweep); the current at the end of the pulse minus the one
//                    just before it;
//   square wave      one continuous programme: for each point X(i) - Epulse/2 for tp, then
//                    X(i) + Epulse/2 for tp; the second sample minus the first.
// The cylinder and the hemicylinder have their own kernel (Jaeger's integral); the earlier
// closed forms treat them as a sphere of radius Radius.
#pragma once

#include "model/curve_store.h"
#include "model/parameters.h"
#include "model/platform.h"

namespace quelm {

// Whether the case (CaseCode and Mechanism) is computed here rather than by the earlier
// closed forms.
bool ConvolutionHandles(const ParameterSet& p, int caseCode);

// The reaction column W(., j) over points 1..NP, as n * flux (the driver applies the current
// scale). E0 is the standard potential the reaction sees, Cox and Cred its bulk
// concentrations. Raises RunError (RunStopped when progress asks to stop).
void ConvolutionCurrents(const ParameterSet& p, int caseCode, int j, double E0, double Cox,
                         double Cred, CurveStore& store, Progress* progress);

}  // namespace quelm
