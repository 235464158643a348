// The parameter set: one record of everything that describes the experiment.
//
// Rebuilt from the dialogs by the parameter transfer before every simulation and fit; engines
// read it and never the dialogs. Optional fields have no value before the first transfer.
#pragma once

#include <optional>
#include <vector>

#include "model/case_code.h"
#include "model/constants.h"
#include "model/number_text.h"
#include "model/tables.h"

namespace quelm {

// How a sweep's potential moves between its points. A digital potentiostat steps the
// potential by the step height every step height / v and samples the current in each step;
// the linear ramp is the analogue sweep (and the earlier results).
enum class SweepWaveform { kLinearRamp, kStaircase };
// Where a staircase step's current is taken: at the step's end, or the mean of SampleCount
// samples spread evenly over its last SampleFraction (the last sample at the step's end).
enum class StepSampling { kEndOfStep, kAverage };
inline constexpr int kMaxStepSamples = 1000;

// One segment of a potential programme (model/programme.h): a ramp from Ebegin to Eend at the
// scan rate, or a hold at Ebegin for `duration` seconds.
struct ProgrammeSegment {
    enum class Kind { kRamp, kHold };
    Kind kind = Kind::kRamp;
    double Ebegin = 0.0;    // V
    double Eend = 0.0;      // V; a hold's is its Ebegin
    double duration = 0.0;  // s, a hold
    bool operator==(const ProgrammeSegment&) const = default;
};

struct ParameterSet {
    // Selection and mode.
    TechniqueId Technique = TechniqueId::kSweep;
    std::optional<MechanismId> Mechanism;  // empty until the first compilation
    ElectrodeId Electrode = ElectrodeId::kPlanar;
    bool Digital = true;
    // The fixed-grid digital engine of the earlier versions instead of the accurate one.
    bool FixedGrid = false;
    // The accurate engine's earlier sub-steps after every potential jump (expanding from a
    // tiny first step, 68 of them) instead of the even ones that reach the same accuracy at
    // a third of the steps; set by the Mechanism dialog's "earlier pulse steps" tick.
    bool EarlierJumpSteps = false;
    // Analytic path: the earlier closed forms (step currents semi-differentiated, empirical
    // pulse factors) instead of the convolution of analytic/convolution.h. Set by the
    // Mechanism dialog's "earlier closed forms" tick; a parameter set made in code keeps the
    // earlier forms.
    bool EarlierForms = true;
    // The convolution's sweeps with the surface concentration piecewise linear between the
    // nodes, extrapolated over two grids (the earlier, O(N2) quadrature), instead of piecewise
    // quadratic on one grid with the fast history sums. Set by the Mechanism dialog's
    // "earlier convolution" tick.
    bool EarlierConvolution = false;
    double ScanMode = 0.5;        // 0.5 single, 1 cycle, 2 two cycles
    // The sweep's waveform; a staircase steps by Estep (one step per point of the programme).
    SweepWaveform Waveform = SweepWaveform::kLinearRamp;
    StepSampling Sampling = StepSampling::kEndOfStep;
    double SampleFraction = 0.5;  // of the step, averaged sampling
    int SampleCount = 10;         // samples in that part of the step
    // A programme of segments in place of Estart -> Eend in the scan mode; empty: the scan
    // mode's programme. Estart is then the first potential and Eend the first ramp's end.
    std::vector<ProgrammeSegment> Segments;
    // Seconds at the first potential before the first recorded point (open circuit settled,
    // quiet time); 0: none.
    double RestTime = 0.0;
    std::optional<int> CaseCode;  // 10 * Technique + Electrode, written only while analytic

    // Instrumental parameters.
    double Estart = 0.3;
    double Eend = -0.3;
    double Estep = 0.005;
    double ScanRate = 0.01;
    double tp = 0.05;
    double td = 0.5;
    double Epulse = -0.05;
    double Temperature = 25.0 + kCelsiusOffset;
    double Noise = 0.0;
    // The double layer's capacitance per cm2 as a polynomial in the electrode potential,
    // Cd(E) = Cdl + Cdl1 E + Cdl2 E2 + Cdl3 E3 (F/cm2, E in V); a constant unless the
    // coefficients are set.
    double Cdl = 0.0;
    double Cdl1 = 0.0;
    double Cdl2 = 0.0;
    double Cdl3 = 0.0;
    // The charging current Cdl A v added to the faradaic current afterwards (the earlier form,
    // which the fixed grid and the analytic path always use), instead of the double layer
    // charged through Ru together with the faradaic current in the accurate digital engines
    // (one-dimensional and microdisc)
    // (the Instrument dialog's "additive charging" box). A parameter set made in code keeps
    // the earlier form.
    bool AdditiveCharging = true;
    double Ru = 0.0;
    double Area = 1.0;  // as the Area field shows it (three figures)
    // The area the dialog derived from the radius and the length (sphere, hemisphere, discs,
    // cylinders), before the field's rounding; empty where the area is typed.
    std::optional<double> GeometricArea;
    double Length = 0.01;
    double Radius = 0.2821;
    double Rotation = 100.0 * kPi / 30.0;
    double ElectrodeVolume = 0.0;  // cm3, electrode or film volume by the geometry rule

    // Solution.
    double Viscosity = 0.01;
    double ElectrolyteC = 0.01;
    double ElectrolyteCond = 100.0;

    // Per species s = 1..6.
    Table1<double, kMaxSpecies> D{};
    Table1<double, kMaxSpecies> C{};
    Table1<double, kMaxSpecies> Cond{};

    // Per charge-transfer reaction i = 1..3.
    Table1<double, kMaxCharge> n{};
    Table1<double, kMaxCharge> E0{};
    Table1<double, kMaxCharge> alpha{};
    Table1<double, kMaxCharge> ks{};

    // Per chemical reaction k = 1..4 (the X = Y reactions first, then W + X = Y + Z).
    Table1<double, kMaxChem> kf{};
    Table1<double, kMaxChem> kb{};
    Table1<double, kMaxChem> Keq{};
    Table1<double, kMaxChem> p{};

    // The electrode surface (model/surface.h): its capacity for adsorbed species (mol/cm2)
    // and Frumkin's interaction parameter (0: Langmuir). C holds the Γ (mol/cm2) of an
    // adsorbed species; an X = Y adsorption row's kf is kads (cm3/(mol s)), its kb kdes (1/s).
    double GammaMax = 1e-10;
    double FrumkinG = 0.0;

    // Derived by the transfer.
    double f = 0.0;    // F / (R T), 1/V
    double RTF = 0.0;  // 1 / f, V

    // Run state.
    bool FitMode = false;
    std::optional<double> ElapsedTime;  // empty until a timed command has run

    ParameterSet();
};

// The area an engine computes with: the geometric area where there is one, except in the
// fixed-grid engine and the earlier closed forms, which keep the shown three figures and so
// their earlier curves.
inline double EngineArea(const ParameterSet& p) {
    const bool earlier = p.Digital ? p.FixedGrid : p.EarlierForms;
    return earlier || !p.GeometricArea ? p.Area : *p.GeometricArea;
}

// The time of one potential step, E step / v (s), as the Instrument dialog shows it in t drop:
// the drop time of DC voltammetry and the pulse techniques and a sweep's time per point. Taken
// from the two numbers, to the 15 digits of the dialog's field (ShownNumber), so the runs, a
// fit's experiment and a session reopened all take the step time the dialog displays.
inline double ShownStepTime(double Estep, double ScanRate) {
    return ShownNumber(Estep / ScanRate);
}

// Whether the engine of the run charges the double layer through Ru itself (the accurate
// one-dimensional engine and the microdisc's); everywhere else the charging current is added
// to the curve.
inline bool ChargesThroughRu(const ParameterSet& p) {
    return p.Digital && !p.FixedGrid && !p.AdditiveCharging;
}

inline ParameterSet::ParameterSet() {
    for (int s = 1; s <= kMaxSpecies; ++s) {
        D[s] = 1e-5;
        C[s] = 0.0;
    }
    C[1] = 1e-3;
    const double cond[] = {100, 200, 300, 400, 500, 500};
    for (int s = 1; s <= kMaxSpecies; ++s) Cond[s] = cond[s - 1];
    const double e0[] = {0.1, -0.1, -0.2};
    for (int i = 1; i <= kMaxCharge; ++i) {
        n[i] = 1;
        E0[i] = e0[i - 1];
        alpha[i] = 0.5;
        ks[i] = 1e4;
    }
    for (int k = 1; k <= kMaxChem; ++k) {
        kf[k] = 10;
        kb[k] = 0.01;
        Keq[k] = 1000;
        p[k] = 1;
    }
}

}  // namespace quelm
