// Technique, electrode geometry and built-in mechanism, with their numbers fixed: the numbers
// are the dialogs' option indexes, the values of the parameter report and the two digits of
// the case code (10 * technique + electrode) that selects an analytic current function.
#pragma once

namespace quelm {

enum class TechniqueId : int {
    kSweep = 1,  // linear sweep and cyclic voltammetry
    kDc = 2,
    kNormalPulse = 3,
    kDifferentialPulse = 4,
    kSquareWave = 5,
};

enum class ElectrodeId : int {
    kPlanar = 1,
    kSphere = 2,
    kHemisphere = 3,
    kMicrodisc = 4,
    kCylinder = 5,
    kHemicylinder = 6,
    kThinFilm = 7,
    kRotatingDisk = 8,
};

// 0 is the user's own scheme (digital simulation), 1..9 the built-in mechanisms.
enum class MechanismId : int {
    kUserScheme = 0,
    kSingle = 1,                // A + ne = B
    kTwoStep = 2,               // A + ne = B, B + ne = C
    kThreeStep = 3,             // A + ne = B, B + ne = C, C + ne = D
    kTwoComponent = 4,          // A + ne = B, C + ne = D
    kPrecedingReaction = 5,     // C = A, A + ne = B
    kFollowingReaction = 6,     // A + ne = B, B = C
    kCatalytic = 7,             // A + ne = B, B = A
    kPrecedingEquilibrium = 8,  // C = A + pD, A + ne = B
    kSurfaceCouple = 9,         // A(ads) + ne = B(ads), both on the electrode surface
};

inline constexpr int kTechniqueCount = 5;
inline constexpr int kElectrodeCount = 8;
inline constexpr int kBuiltInMechanismCount = 9;

constexpr int AsInt(TechniqueId t) {
    return static_cast<int>(t);
}
constexpr int AsInt(ElectrodeId e) {
    return static_cast<int>(e);
}
constexpr int AsInt(MechanismId m) {
    return static_cast<int>(m);
}

// Sweep, DC and normal pulse take one current sample per step; differential pulse and square
// wave take the difference of two.
constexpr bool SamplesOnePotential(TechniqueId t) {
    return t == TechniqueId::kSweep || t == TechniqueId::kDc || t == TechniqueId::kNormalPulse;
}

// How the diffusion field at an electrode is shaped.
enum class DiffusionForm {
    kPlanar,       // semi-infinite linear
    kSpherical,    // radial about a point: sphere, hemisphere
    kMicrodisc,    // the inlaid disc's two-dimensional field
    kCylindrical,  // radial about an axis: cylinder, hemicylinder
    kThinLayer,    // linear, bounded by the film's thickness
    kConvective,   // linear, with the rotating disk's convection
};

// The one geometry table: each electrode's family, dimension and diffusion form, read by the
// case code's closed forms and corrections, the digital models and the engines.
struct ElectrodeGeometry {
    ElectrodeId electrode;
    // Curved, with a radius: the spherical-diffusion family of the closed forms (sphere,
    // hemisphere, microdisc, cylinder, hemicylinder).
    bool radial;
    // The one-dimensional digital models' face area grows as r^radialPower: 2 spherical (the
    // microdisc as its hemisphere), 1 cylindrical, 0 linear.
    int radialPower;
    DiffusionForm form;
};

inline constexpr ElectrodeGeometry kElectrodeGeometries[kElectrodeCount] = {
    {ElectrodeId::kPlanar, false, 0, DiffusionForm::kPlanar},
    {ElectrodeId::kSphere, true, 2, DiffusionForm::kSpherical},
    {ElectrodeId::kHemisphere, true, 2, DiffusionForm::kSpherical},
    {ElectrodeId::kMicrodisc, true, 2, DiffusionForm::kMicrodisc},
    {ElectrodeId::kCylinder, true, 1, DiffusionForm::kCylindrical},
    {ElectrodeId::kHemicylinder, true, 1, DiffusionForm::kCylindrical},
    {ElectrodeId::kThinFilm, false, 0, DiffusionForm::kThinLayer},
    {ElectrodeId::kRotatingDisk, false, 0, DiffusionForm::kConvective},
};

// A number outside the table reads as the planar electrode.
constexpr const ElectrodeGeometry& GeometryOf(ElectrodeId e) {
    const int i = AsInt(e);
    return kElectrodeGeometries[i >= 1 && i <= kElectrodeCount ? i - 1 : 0];
}

// The spherical-diffusion family (sphere, hemisphere, microdisc, cylinder, hemicylinder).
constexpr bool IsSphericalFamily(ElectrodeId e) {
    return GeometryOf(e).radial;
}

constexpr int CaseCodeOf(TechniqueId t, ElectrodeId e) {
    return 10 * AsInt(t) + AsInt(e);
}
constexpr TechniqueId TechniqueOfCase(int caseCode) {
    return static_cast<TechniqueId>(caseCode / 10);
}
constexpr ElectrodeId ElectrodeOfCase(int caseCode) {
    return static_cast<ElectrodeId>(caseCode % 10);
}

}  // namespace quelm
