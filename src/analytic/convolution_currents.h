// The analytic currents computed by convolution (see analytic/convolution.h) for the cases
// whose closed forms were only approximate: every sweep at a planar, spherical, hemispherical,
// microdisc, cylindrical or thin-film electrode; differential pulse and square wave at those
// electrodes; DC and normal pulse at the microdisc, the cylinder, the hemicylinder and the
// thin film and with the catalytic mechanism (the catalytic mechanism at a thin film keeps
// the earlier forms). Each pulse
// technique follows the potential programme of the digital simulation point by point, so the
// result is the exact superposition of the responses to the real waveform:
//   DC               a step from the bulk solution to X(i), sampled after td;
//   normal pulse     a step from the bulk to X(i) + Epulse, sampled after tp;
//   differential     from the bulk, X(i) for td - tp and then X(i) +- Epulse for tp (the sign
//   pulse            turns with the sweep); the current at the end of the pulse minus the one
//                    just before it;
//   square wave      one continuous programme: for each point X(i) - Epulse/2 for tp, then
//                    X(i) + Epulse/2 for tp; the second sample minus the first.
// The cylinder and the hemicylinder have their own kernel (Jaeger's integral), the thin film
// the closed layer's (Hubbard & Anson); the earlier closed forms treat the cylinders as a
// sphere of radius Radius and the film by a shifted, differentiated planar step current.
#pragma once

#include <vector>

#include "model/curve_store.h"
#include "model/parameters.h"
#include "model/platform.h"

namespace quelm {

// Whether the case (CaseCode and Mechanism) is computed here rather than by the earlier
// closed forms.
bool ConvolutionHandles(const ParameterSet& p, int caseCode);

// Charge reaction j as the driver sets it up: E0 the standard potential the reaction sees, Cox
// and Cred its bulk concentrations.
struct ConvolvedColumn {
    int j = 1;
    double E0 = 0.0;
    double Cox = 0.0;
    double Cred = 0.0;
};

// The reaction columns W(., j) over points 1..NP, as n * flux (the driver applies the current
// scale). The reactions are solved together, so an ohmic drop (Ru) carries the current of all
// of them. Raises RunError (RunStopped when progress asks to stop).
void ConvolutionCurrents(const ParameterSet& p, int caseCode,
                         const std::vector<ConvolvedColumn>& columns, CurveStore& store,
                         Progress* progress);

}  // namespace quelm
