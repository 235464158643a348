#include "digital/digital_scheme.h"

#include <cmath>

#include "model/number_text.h"
#include "model/programme.h"
#include "model/run_error.h"

namespace quelm {
namespace {

std::string SpeciesText(const DigitalScheme& s, int k) {
    const std::string& name = s.species[k].name;
    return name.empty() ? "species " + std::to_string(k) : name;
}

std::string ChargeText(const DigitalScheme& s, int j) {
    const ElectrodeReaction& r = s.charge[j];
    const int n = static_cast<int>(std::lround(r.n));
    return SpeciesText(s, r.ox) + " + " + (n == 1 ? "" : std::to_string(n)) +
           "e = " + SpeciesText(s, r.red);
}

bool ValidSpecies(const DigitalScheme& s, int k) {
    return k >= 1 && k <= s.speciesCount;
}

// A chain of reductions that leads from a species back to itself takes electrons without
// end and with no change in the solution: its current would only be limited by ks.
std::optional<std::string> ReductionCycle(const DigitalScheme& s) {
    // reach[a][b]: a chain of reductions leads from a to b (transitive closure, Warshall).
    std::array<std::array<bool, kMaxSpecies + 1>, kMaxSpecies + 1> reach{};
    for (int j = 1; j <= s.chargeCount; ++j) reach[s.charge[j].ox][s.charge[j].red] = true;
    for (int m = 1; m <= s.speciesCount; ++m)
        for (int a = 1; a <= s.speciesCount; ++a)
            for (int b = 1; b <= s.speciesCount; ++b)
                if (reach[a][m] && reach[m][b]) reach[a][b] = true;
    std::string text;
    int first = 0;
    for (int j = 1; j <= s.chargeCount; ++j) {
        if (!reach[s.charge[j].red][s.charge[j].ox]) continue;
        if (first == 0) first = s.charge[j].ox;
        text += (text.empty() ? "" : ", ") + ChargeText(s, j);
    }
    if (first == 0) return std::nullopt;
    return "Error: the charge reactions " + text + " reduce " + SpeciesText(s, first) +
           " back to itself, so the electrode would take electrons without end. Please "
           "correct the mechanism.";
}

}  // namespace

DigitalScheme SchemeFrom(const ParameterSet& params, const MechanismTables& mech) {
    auto checked = [](int value, int hi) {
        if (value < 0 || value > hi) throw RunError(failure::kSubscript);
        return value;
    };
    DigitalScheme s;
    s.speciesCount = checked(mech.NSpecies, kMaxSpecies);
    for (int k = 1; k <= s.speciesCount; ++k) {
        s.species[k].name = mech.SpeciesName[k];
        s.species[k].C = params.C[k];
        s.species[k].D = params.D[k];
        s.species[k].adsorbed = mech.IsAdsorbed(k);
    }
    s.chargeCount = checked(mech.NCharge, kMaxCharge);
    for (int j = 1; j <= s.chargeCount; ++j) {
        ElectrodeReaction& r = s.charge[j];
        r.ox = checked(mech.ChargeSpecies(j, 1), kMaxSpecies);
        r.red = checked(mech.ChargeSpecies(j, 2), kMaxSpecies);
        r.n = params.n[j];
        r.E0 = params.E0[j];
        r.ks = params.ks[j];
        r.alpha = params.alpha[j];
        r.surface = mech.IsAdsorbed(r.ox) && mech.IsAdsorbed(r.red);
    }
    s.firstOrderCount = checked(mech.NChem1, kMaxChem);
    s.secondOrderCount = checked(mech.NChem2, kMaxChem2);
    checked(s.firstOrderCount + s.secondOrderCount, kMaxChem);
    for (int r = 1; r <= s.firstOrderCount; ++r) {
        s.firstOrder[r] = {checked(mech.Chem1Species(r, 1), kMaxSpecies),
                           checked(mech.Chem1Species(r, 2), kMaxSpecies), params.kf[r],
                           params.kb[r], mech.Chem1Kind(r)};
    }
    for (int j = 1; j <= s.secondOrderCount; ++j) {
        const int r = s.firstOrderCount + j;
        s.secondOrder[j] = {checked(mech.Chem2Species(j, 1), kMaxSpecies),
                            checked(mech.Chem2Species(j, 2), kMaxSpecies),
                            checked(mech.Chem2Species(j, 3), kMaxSpecies),
                            checked(mech.Chem2Species(j, 4), kMaxSpecies),
                            params.kf[r],
                            params.kb[r]};
    }
    const int electrode = AsInt(params.Electrode);
    if (electrode < 1 || electrode > kElectrodeCount) throw RunError(failure::kSubscript);
    s.geometry = params.Electrode;
    s.area = EngineArea(params);
    s.radius = params.Radius;
    s.length = params.Length;
    s.rotation = params.Rotation;
    s.viscosity = params.Viscosity;
    s.f = params.f;
    s.Ru = params.Ru;
    s.Cdl = params.Cdl;
    s.cd = {params.Cdl, params.Cdl1, params.Cdl2, params.Cdl3};
    s.chargeThroughRu = ChargesThroughRu(params);
    s.GammaMax = params.GammaMax;
    s.frumkinG = params.FrumkinG;
    return s;
}

PotentialProgramme ProgrammeFrom(const ParameterSet& params) {
    PotentialProgramme p;
    p.technique = params.Technique;
    p.td = params.td;
    p.tp = params.tp;
    p.Epulse = params.Epulse;
    p.Estep = params.Estep;
    p.renewedElectrode = params.Electrode != ElectrodeId::kRotatingDisk;
    if (UsesSegments(params)) {
        const ProgrammePoints points = LayProgramme(params, kMaxPoints);
        p.held.assign(1, 0);
        p.held.insert(p.held.end(), points.held.begin(), points.held.end());
    }
    if (params.Technique == TechniqueId::kSweep) p.rest = params.RestTime;
    if (params.Technique == TechniqueId::kSweep &&
        params.Waveform == SweepWaveform::kStaircase) {
        p.staircase = true;
        // The step's time from the scan rate itself, not from the drop time's text.
        p.td = Div(std::abs(params.Estep), params.ScanRate);
        if (params.Sampling == StepSampling::kAverage) {
            p.samples = params.SampleCount;
            p.sampleFrom = 1.0 - params.SampleFraction;
        }
    }
    return p;
}

std::optional<std::string> SchemeRefusal(const DigitalScheme& s) {
    const auto isFinite = [](double v) { return std::isfinite(v); };
    double total = 0.0;
    double surfaceTotal = 0.0;
    for (int k = 1; k <= s.speciesCount; ++k) {
        const SchemeSpecies& sp = s.species[k];
        if (sp.adsorbed) {
            if (!isFinite(sp.C) || sp.C < 0.0)
                return "Error: the initial surface concentration of " + SpeciesText(s, k) +
                       " must not be negative (Γ = " + ShortNumberText(sp.C) + " mol/cm2).";
            surfaceTotal += sp.C;
            total += sp.C;
            continue;
        }
        if (!isFinite(sp.C) || sp.C < 0.0)
            return "Error: the initial concentration of " + SpeciesText(s, k) +
                   " must not be negative (C = " + ShortNumberText(sp.C) + " mol/L).";
        if (!isFinite(sp.D) || !(sp.D > 0.0))
            return "Error: the diffusion coefficient of " + SpeciesText(s, k) +
                   " must be above 0 (D = " + ShortNumberText(sp.D) + " cm2/s).";
        total += sp.C;
    }
    if (!(total > 0.0))
        return std::string(
            "Error: no species has an initial concentration above 0, so there is nothing to "
            "simulate. Please enter a concentration.");
    for (int j = 1; j <= s.chargeCount; ++j) {
        const ElectrodeReaction& r = s.charge[j];
        if (!ValidSpecies(s, r.ox) || !ValidSpecies(s, r.red))
            return "Error: charge reaction " + std::to_string(j) + " names no species.";
        if (s.species[r.ox].adsorbed != s.species[r.red].adsorbed)
            return "Error: the charge reaction " + ChargeText(s, j) +
                   " joins a species in solution and an adsorbed one. Please write the "
                   "adsorption as a reaction of its own (A = A(ads)) and the electron transfer "
                   "between the adsorbed species.";
        if (r.ox == r.red)
            return "Error: the charge reaction " + ChargeText(s, j) +
                   " has the same species on both sides, so it would pass current without "
                   "changing anything. Please correct the mechanism.";
        if (!isFinite(r.ks) || r.ks < 0.0)
            return "Error: the rate constant ks of " + ChargeText(s, j) +
                   " must not be negative (ks = " + ShortNumberText(r.ks) +
                   (r.surface ? " 1/s)." : " cm/s).");
        if (!isFinite(r.alpha) || r.alpha < 0.0 || r.alpha > 1.0)
            return "Error: the transfer coefficient of " + ChargeText(s, j) +
                   " must lie between 0 and 1 (alpha = " + ShortNumberText(r.alpha) + ").";
        if (!isFinite(r.n) || !(r.n > 0.0) || !isFinite(r.E0))
            return "Error: the electron number or E0 of " + ChargeText(s, j) +
                   " is not a usable number.";
    }
    if (auto cycle = ReductionCycle(s)) return cycle;
    for (int r = 1; r <= s.firstOrderCount; ++r) {
        const FirstOrderReaction& c = s.firstOrder[r];
        if (!ValidSpecies(s, c.x) || !ValidSpecies(s, c.y))
            return "Error: chemical reaction " + std::to_string(r) + " names no species.";
        if (c.kind == FirstOrderKind::kDesorbing)
            return "Error: chemical reaction " + std::to_string(r) + " (" + SpeciesText(s, c.x) +
                   " = " + SpeciesText(s, c.y) +
                   ") has the adsorbed species on the left. Please write an adsorption with the "
                   "species in solution on the left (A = A(ads)): its kf is kads, its kb kdes.";
        if (!isFinite(c.kf) || !isFinite(c.kb) || c.kf < 0.0 || c.kb < 0.0)
            return "Error: the rate constants of chemical reaction " + std::to_string(r) +
                   " must not be negative (kf = " + ShortNumberText(c.kf) +
                   ", kb = " + ShortNumberText(c.kb) + ").";
    }
    if (s.HasAdsorption()) {
        if (!isFinite(s.GammaMax) || !(s.GammaMax > 0.0))
            return "Error: the adsorption needs a surface capacity above 0 (Γmax = " +
                   ShortNumberText(s.GammaMax) + " mol/cm2).";
        if (surfaceTotal > s.GammaMax)
            return "Error: the adsorbed species start with more than the surface holds (Γ = " +
                   ShortNumberText(surfaceTotal) +
                   " mol/cm2 together, Γmax = " + ShortNumberText(s.GammaMax) + " mol/cm2).";
    }
    if (!isFinite(s.frumkinG) || std::abs(s.frumkinG) > kMaxFrumkinG)
        return "Error: the Frumkin interaction parameter must lie between -" +
               ShortNumberText(kMaxFrumkinG) + " and " + ShortNumberText(kMaxFrumkinG) +
               " (g = " + ShortNumberText(s.frumkinG) + ").";
    for (int j = 1; j <= s.secondOrderCount; ++j) {
        const SecondOrderReaction& c = s.secondOrder[j];
        const int r = s.firstOrderCount + j;
        if (!ValidSpecies(s, c.w) || !ValidSpecies(s, c.x) || !ValidSpecies(s, c.y) ||
            !ValidSpecies(s, c.z))
            return "Error: chemical reaction " + std::to_string(r) + " names no species.";
        for (int k : {c.w, c.x, c.y, c.z})
            if (s.species[k].adsorbed)
                return "Error: chemical reaction " + std::to_string(r) +
                       " has the adsorbed species " + SpeciesText(s, k) +
                       "; a reaction W + X = Y + Z takes species in solution only.";
        if (!isFinite(c.kf) || !isFinite(c.kb) || c.kf < 0.0 || c.kb < 0.0)
            return "Error: the rate constants of chemical reaction " + std::to_string(r) +
                   " must not be negative (kf = " + ShortNumberText(c.kf) +
                   ", kb = " + ShortNumberText(c.kb) + ").";
    }
    if (!isFinite(s.area) || !(s.area > 0.0))
        return "Error: the electrode area must be above 0 (A = " + ShortNumberText(s.area) +
               " cm2).";
    switch (s.geometry) {
        case ElectrodeId::kSphere:
        case ElectrodeId::kHemisphere:
        case ElectrodeId::kMicrodisc:
        case ElectrodeId::kCylinder:
        case ElectrodeId::kHemicylinder:
            if (!isFinite(s.radius) || !(s.radius > 0.0))
                return "Error: the electrode radius must be above 0 (r = " +
                       ShortNumberText(s.radius) + " cm).";
            break;
        case ElectrodeId::kThinFilm:
            if (!isFinite(s.length) || !(s.length > 0.0))
                return "Error: the film thickness must be above 0 (l = " +
                       ShortNumberText(s.length) + " cm).";
            break;
        case ElectrodeId::kRotatingDisk:
            if (!isFinite(s.rotation) || !(s.rotation > 0.0) || !isFinite(s.viscosity) ||
                !(s.viscosity > 0.0))
                return "Error: the rotating disk needs a rotation rate and a viscosity above 0 "
                       "(w = " +
                       ShortNumberText(s.rotation) +
                       " 1/s, viscosity = " + ShortNumberText(s.viscosity) + " cm2/s).";
            break;
        case ElectrodeId::kPlanar:
            break;
    }
    if (!isFinite(s.Ru) || s.Ru < 0.0)
        return "Error: the resistance must not be negative (Ru = " + ShortNumberText(s.Ru) +
               " ohm).";
    if (!isFinite(s.f) || !(s.f > 0.0))
        return std::string("Error: the temperature gives no usable F/RT.");
    return std::nullopt;
}

std::optional<std::string> ProgrammeRefusal(const PotentialProgramme& p) {
    const auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    switch (p.technique) {
        case TechniqueId::kSweep:
            if (!positive(p.td) || !positive(std::abs(p.Estep)))
                return "Error: the sweep needs a potential step and a scan rate above 0 (td = " +
                       ShortNumberText(p.td) + " s).";
            if (p.staircase && (p.samples < 1 || p.samples > kMaxStepSamples ||
                                !(p.sampleFrom >= 0.0 && p.sampleFrom <= 1.0) ||
                                (p.samples > 1 && !(p.sampleFrom < 1.0))))
                return "Error: the staircase's sampling needs 1 to " +
                       std::to_string(kMaxStepSamples) +
                       " samples over a part of the step above 0 % and up to 100 % (" +
                       std::to_string(p.samples) + " samples over " +
                       ShortNumberText(100.0 * (1.0 - p.sampleFrom)) + " %).";
            break;
        case TechniqueId::kDc:
            if (!positive(p.td))
                return "Error: DC voltammetry needs a drop time above 0 (td = " +
                       ShortNumberText(p.td) + " s).";
            break;
        case TechniqueId::kNormalPulse:
        case TechniqueId::kSquareWave:
            if (!positive(p.tp))
                return "Error: the pulses need a pulse width above 0 (tp = " +
                       ShortNumberText(p.tp) + " s).";
            break;
        case TechniqueId::kDifferentialPulse:
            if (!positive(p.tp) || !positive(p.td) || !(p.td > p.tp))
                return "Error: Differential pulse needs a drop time td longer than the pulse "
                       "width tp (td = " +
                       ShortNumberText(p.td) + " s, tp = " + ShortNumberText(p.tp) +
                       " s). Please enter a longer drop time or a shorter pulse width.";
            break;
        default:
            return "Error: unknown technique " + std::to_string(AsInt(p.technique)) + ".";
    }
    return std::nullopt;
}

PointProgramme ProgrammeAt(const PotentialProgramme& programme, const CurveStore& store, int p) {
    using Sample = PotentialStage::Sample;
    PointProgramme out;
    const double Ep = store.X(p);
    const double sigma = p <= store.PointsPerSweep ? 1.0 : -1.0;
    auto hold = [](double duration, double E, Sample sample) {
        return PotentialStage{duration, E, E, true, sample};
    };
    switch (programme.technique) {
        case TechniqueId::kSweep: {
            const bool held = static_cast<std::size_t>(p) < programme.held.size() &&
                              programme.held[static_cast<std::size_t>(p)] != 0;
            int at = 0;
            if (p == 1 && programme.rest > 0.0) {
                // The rest before the first point: the solution settles at the first
                // potential from the bulk, nothing recorded.
                out.stages[0] = hold(programme.rest, Ep, Sample::kNone);
                out.stages[0].startRest = true;
                at = 1;
            }
            if (programme.staircase) {
                // Point p is the step to X(p), held for its time and sampled in it; the first
                // step starts from the bulk solution (or the rest).
                const double Eprev = p == 1 ? Ep : store.X(p - 1);
                const double duration =
                    p == 1 || held
                        ? programme.td
                        : programme.td * std::abs(Ep - Eprev) / std::abs(programme.Estep);
                out.stages[at] = hold(duration, Ep, Sample::kCurrent);
                out.stages[at].samples = programme.samples;
                out.stages[at].sampleFrom = programme.sampleFrom;
                out.stages[at].staircaseStep = true;
                out.stageCount = at + 1;
                break;
            }
            if (p == 1) {
                // The sweep starts after one step's time at its first potential.
                out.stages[at] = hold(programme.td, Ep, Sample::kCurrent);
                out.stages[at].startRest = at == 0;
            } else if (held) {
                // A point of a hold: td at its potential, stepped as after a jump (the
                // sweep's stop changes the current's course).
                out.stages[at] = hold(programme.td, Ep, Sample::kCurrent);
            } else {
                // A linear sweep: the time between points follows their potential difference,
                // so the repeated point at a reversal takes no time.
                const double Eprev = store.X(p - 1);
                const double duration =
                    programme.td * std::abs(Ep - Eprev) / std::abs(programme.Estep);
                out.stages[at] = {duration, Eprev, Ep, false, Sample::kCurrent};
            }
            out.stageCount = at + 1;
            break;
        }
        case TechniqueId::kDc:
            out.freshProfile = programme.renewedElectrode;
            out.stages[0] = hold(programme.td, Ep, Sample::kCurrent);
            out.stageCount = 1;
            break;
        case TechniqueId::kNormalPulse:
            // Only the pulse is simulated, from the rest at a potential without current.
            out.freshProfile = true;
            out.stages[0] = hold(programme.tp, Ep + sigma * programme.Epulse, Sample::kCurrent);
            out.stageCount = 1;
            break;
        case TechniqueId::kDifferentialPulse:
            out.freshProfile = programme.renewedElectrode;
            out.stages[0] = hold(programme.td - programme.tp, Ep, Sample::kBase);
            out.stages[1] = hold(programme.tp, Ep + sigma * programme.Epulse, Sample::kCurrent);
            out.stageCount = 2;
            break;
        case TechniqueId::kSquareWave:
            out.stages[0] = hold(programme.tp, Ep - programme.Epulse / 2.0, Sample::kBase);
            out.stages[1] = hold(programme.tp, Ep + programme.Epulse / 2.0, Sample::kCurrent);
            out.stageCount = 2;
            break;
        default:
            break;
    }
    return out;
}

}  // namespace quelm
