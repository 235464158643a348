// What a digital solver needs to know about one simulation, gathered once from the parameter
// set, the compiled mechanism and the potential programme, so that every solver (the
// one-dimensional accurate engine, the two-dimensional microdisc engine) reads the same record
// and none reads the dialogs or the raw tables.
//
// Numbering follows the mechanism tables: species 1..speciesCount, electrode reactions
// 1..chargeCount, X = Y reactions 1..firstOrderCount, W + X = Y + Z reactions
// 1..secondOrderCount; index 0 is unused. Units: mol/L, cm, s, V, ohm, F/cm2. Species on the
// electrode surface (model/surface.h) have an amount in mol/cm2 and no diffusion.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/case_code.h"
#include "model/constants.h"
#include "model/curve_store.h"
#include "model/mechanism.h"
#include "model/parameters.h"

namespace quelm {

// The largest |g| of Frumkin's isotherm the engines take: beyond it exp(g θ) spans more than
// the rates can carry (strong attraction splits the layer into phases long before).
inline constexpr double kMaxFrumkinG = 20.0;

struct SchemeSpecies {
    std::string name;
    double C = 0.0;  // initial (bulk) concentration, mol/L; adsorbed: initial Γ, mol/cm2
    double D = 0.0;  // its own diffusion coefficient, cm2/s (unused when adsorbed)
    bool adsorbed = false;
};

// ox + n e = red with Butler-Volmer kinetics: the reduction rate (mol cm-2 s-1 per mol cm-3)
// is ks exp(-alpha n f (E - E0)), the oxidation rate ks exp((1 - alpha) n f (E - E0)).
struct ElectrodeReaction {
    int ox = 0;
    int red = 0;
    double n = 1.0;
    double E0 = 0.0;
    double ks = 0.0;  // cm/s; 1/s for a surface couple
    double alpha = 0.5;
    // Both species adsorbed: the rates act on their amounts Γ (Laviron 1979).
    bool surface = false;
};

// X = Y: rate kf cX - kb cY (1/s). On the surface the same on the amounts Γ; an adsorption
// (solution X, adsorbed Y) has kf = kads (cm3/(mol s)) and kb = kdes (1/s), model/surface.h.
struct FirstOrderReaction {
    int x = 0;
    int y = 0;
    double kf = 0.0;
    double kb = 0.0;
    FirstOrderKind kind = FirstOrderKind::kSolution;
};

// W + X = Y + Z: rate kf cW cX - kb cY cZ (L mol-1 s-1); W may equal X (B + B = C + D).
struct SecondOrderReaction {
    int w = 0;
    int x = 0;
    int y = 0;
    int z = 0;
    double kf = 0.0;
    double kb = 0.0;
};

struct DigitalScheme {
    int speciesCount = 0;
    std::array<SchemeSpecies, kMaxSpecies + 1> species{};
    int chargeCount = 0;
    std::array<ElectrodeReaction, kMaxCharge + 1> charge{};
    int firstOrderCount = 0;
    std::array<FirstOrderReaction, kMaxChem + 1> firstOrder{};
    int secondOrderCount = 0;
    std::array<SecondOrderReaction, kMaxChem2 + 1> secondOrder{};

    ElectrodeId geometry = ElectrodeId::kPlanar;
    double area = 1.0;       // cm2, as the Instrument dialog derives it for the geometry
    double radius = 0.0;     // cm: sphere, hemisphere, microdisc, cylinder, hemicylinder, disk
    double length = 0.0;     // cm: film thickness (thin film), cylinder length
    double rotation = 0.0;   // rad/s (rotating disk)
    double viscosity = 0.0;  // kinematic, cm2/s (rotating disk)
    double f = 0.0;          // F / RT, 1/V

    // Uncompensated resistance: the electrode sees E = Eapp + Ru I (reduction current
    // positive), solved together with the concentrations at every step.
    double Ru = 0.0;
    // Double-layer capacitance (F/cm2), Cd(E) = cd[0] + cd[1] E + cd[2] E2 + cd[3] E3. Unless
    // `chargeThroughRu`, its charging current is added to the curve by the simulation driver
    // afterwards and the solvers leave it alone; with it the accurate engine charges the layer
    // through Ru with the faradaic current (E = Eapp + Ru (I_F + I_C)) and reports I_C in the
    // column after the reactions' (the one-dimensional and the microdisc engine).
    double Cdl = 0.0;
    std::array<double, 4> cd{};
    bool chargeThroughRu = false;

    // The electrode surface: its capacity Γmax (mol/cm2) and Frumkin's g (0: Langmuir).
    double GammaMax = 0.0;
    double frumkinG = 0.0;

    // Homogeneous chemistry in the solution (surface rows are not).
    bool HasChemistry() const {
        for (int r = 1; r <= firstOrderCount; ++r)
            if (firstOrder[r].kind == FirstOrderKind::kSolution) return true;
        return secondOrderCount > 0;
    }
    bool HasSurfaceSpecies() const {
        for (int k = 1; k <= speciesCount; ++k)
            if (species[k].adsorbed) return true;
        return false;
    }
    bool HasAdsorption() const {
        for (int r = 1; r <= firstOrderCount; ++r)
            if (firstOrder[r].kind == FirstOrderKind::kAdsorption) return true;
        return false;
    }
};

// One stretch of a point's potential programme: the potential runs linearly from Ebegin to
// Eend over `duration` seconds. `jump` says the potential was switched at its start (a drop
// start, a pulse edge, a square-wave half period), so the solution is not smooth there.
struct PotentialStage {
    enum class Sample { kNone, kCurrent, kBase };
    double duration = 0.0;
    double Ebegin = 0.0;
    double Eend = 0.0;
    bool jump = false;
    // kCurrent: the current at the end of the stage is the point's current (minus the kBase
    // sample, when the point has one: differential pulse, square wave).
    Sample sample = Sample::kNone;
    // Averaged sampling of a staircase step: the point's current is the mean of `samples`
    // currents at duration * (sampleFrom + (1 - sampleFrom) * k / samples), k = 1..samples.
    // One sample from 1 is the current at the stage's end.
    int samples = 1;
    double sampleFrom = 1.0;
    // The stage is a step of a staircase (not the rest before a sweep).
    bool staircaseStep = false;
    // The hold at the first potential before a sweep: far from any wave, coarser steps do.
    bool startRest = false;
};

// The programme of one point of the curve.
struct PointProgramme {
    bool freshProfile = false;  // the solution starts from the bulk again (a new drop)
    int stageCount = 0;
    std::array<PotentialStage, 3> stages{};
};

// The technique's timing, read from the parameter set.
struct PotentialProgramme {
    TechniqueId technique = TechniqueId::kSweep;
    double td = 0.0;
    double tp = 0.0;
    double Epulse = 0.0;
    double Estep = 0.0;
    bool renewedElectrode = true;  // DC and pulses start each point afresh (not a rotating disk)
    // The sweep as a staircase: every point a step of td * (its potential change / Estep),
    // the potential jumping at its start; a point at its predecessor's potential takes no
    // time (the turning point written twice). Sampled as ParameterSet::Sampling says.
    bool staircase = false;
    int samples = 1;
    double sampleFrom = 1.0;
    // A programme of segments: per point (1-based, [0] unused) whether it is a hold's point,
    // which lasts td at its potential; empty for the scan modes.
    std::vector<char> held;
    double rest = 0.0;  // s at the first potential before the first point
};

DigitalScheme SchemeFrom(const ParameterSet& params, const MechanismTables& mech);
PotentialProgramme ProgrammeFrom(const ParameterSet& params);

// Empty when the scheme can be simulated, else a message that names what is wrong (a species
// reduced back to itself, a non-positive diffusion coefficient, no species present, ...).
std::optional<std::string> SchemeRefusal(const DigitalScheme& scheme);
// The same for the timing (a differential pulse longer than its drop, ...).
std::optional<std::string> ProgrammeRefusal(const PotentialProgramme& programme);

// The stages of point p (1..NP) of the potential programme in the store.
PointProgramme ProgrammeAt(const PotentialProgramme& programme, const CurveStore& store, int p);

}  // namespace quelm
