// Species on the electrode surface: how the user's scheme names them and what its reactions
// with them mean. Every engine and dialog reads the rule from here.
//
// A species whose name ends in "(ads)" (`A(ads)`) lies on the electrode: its amount is a
// surface concentration Γ in mol/cm² (the Chemicals dialog's C field of its row, and
// ParameterSet::C of the species), it does not diffuse, and its coverage is its share of the
// surface capacity ParameterSet::GammaMax (mol/cm²). The scheme's rows with such species:
//
//   charge row  A(ads) + ne = B(ads)  a surface couple: Butler-Volmer on the amounts,
//               rate ks (exp(-alpha n f (E - E0)) Γ_A - exp((1 - alpha) n f (E - E0)) Γ_B),
//               ks in 1/s (Laviron, J. Electroanal. Chem. 101 (1979) 19). Both sides on the
//               surface, or both in solution.
//   X = Y row   A(ads) = B(ads)       first-order chemistry on the surface, kf and kb in 1/s.
//               A = A(ads)            adsorption of the solution species A (left) into the
//               adsorbed species (right): kf is kads in cm³/(mol s), kb is kdes in 1/s, and
//               the net rate (mol cm-2 s-1), with θ = Γtot / Γmax over every adsorbed species,
//                 kads c_A(0) (Γmax - Γtot) exp(g θ) - kdes Γ_A(ads) exp(-g θ),
//               which at equilibrium (one adsorbed species) is Frumkin's isotherm
//                 K c_A = θ / (1 - θ) exp(-2 g θ),  K = kads / kdes (cm³/mol)
//               (Bard and Faulkner, Electrochemical Methods, 2nd ed. 2001, sec. 13.5.2;
//               g > 0 attraction, g = 0 Langmuir), the interaction shared evenly by the two
//               directions. g is ParameterSet::FrumkinG (dimensionless).
//   W + X = Y + Z rows take species in solution only.
#pragma once

#include <string>

namespace quelm {

inline constexpr const char* kAdsorbedSuffix = "(ads)";

// Whether a species name marks a species on the electrode surface: "A(ads)", not "(ads)".
inline bool IsAdsorbedName(const std::string& name) {
    const std::string suffix = kAdsorbedSuffix;
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// What an X = Y row of the scheme is, by where its two species are.
enum class FirstOrderKind {
    kSolution,    // both in solution: homogeneous chemistry
    kSurface,     // both adsorbed: chemistry on the surface (1/s)
    kAdsorption,  // solution species = adsorbed species: kads, kdes
    kDesorbing,   // adsorbed = solution, the wrong way round: refused
};

inline FirstOrderKind FirstOrderKindOf(bool xAdsorbed, bool yAdsorbed) {
    if (xAdsorbed && yAdsorbed) return FirstOrderKind::kSurface;
    if (!xAdsorbed && yAdsorbed) return FirstOrderKind::kAdsorption;
    if (xAdsorbed) return FirstOrderKind::kDesorbing;
    return FirstOrderKind::kSolution;
}

}  // namespace quelm
