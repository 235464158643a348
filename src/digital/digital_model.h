// The discrete problem of one digital simulation: an exponentially expanding grid away from
// the electrode, diffusion couplings per geometry, per-point blocks with first-order
// chemistry, rate constants per time step and the electrode rows (Butler-Volmer kinetics and
// flux balance). Concentrations are dimensionless, divided by the largest initial one.
#pragma once

#include <array>

#include "digital/small_matrix.h"
#include "model/constants.h"
#include "model/mechanism.h"
#include "model/parameters.h"

namespace quelm {

inline constexpr int kMaxGridPoint = 100;  // grid points 0..100
inline constexpr int kGridStorage = kMaxGridPoint + 1;

// Per species (0..6) and grid point (0..100).
using Profile = std::array<std::array<double, kGridStorage>, kMaxSpecies + 1>;
// Per grid point (0..100) and species (0..6).
using PointValues = std::array<std::array<double, kMaxSpecies + 1>, kGridStorage>;

enum class ElectrodeCase { kIndependent, kTwoConsecutive, kThreeConsecutive };

// The working record of one simulation. It has fixed bounds, so it is sized once and never
// grows while the simulation steps.
struct DigitalModel {
    // Copied from the parameter set and the mechanism tables.
    int S = 0;
    int NCharge = 0;
    int NChem1 = 0;
    int NChem2 = 0;
    std::array<double, kMaxSpecies + 1> C{};
    std::array<double, kMaxSpecies + 1> D{};
    std::array<double, kMaxCharge + 1> n{};
    std::array<double, kMaxCharge + 1> alpha{};
    std::array<double, kMaxCharge + 1> ks{};
    std::array<double, kMaxCharge + 1> E0{};
    double f = 0.0;
    std::array<std::array<int, 3>, kMaxCharge + 1> ChargeSpecies{};
    std::array<std::array<int, 3>, kMaxChem + 1> Chem1Species{};
    std::array<std::array<int, 5>, kMaxChem2 + 1> Chem2Species{};

    double Cmax = 0.0;
    int RefSpecies = 1;
    std::array<double, kMaxSpecies + 1> DMs{};
    int N = 0;
    std::array<double, kGridStorage> BoxEdge{};
    std::array<double, kGridStorage> BoxCentre{};
    double Dx1 = 0.0;
    double Rho = 0.0;
    std::array<double, kGridStorage> GeoLower{};
    std::array<double, kGridStorage> GeoUpper{};
    PointValues Lower{};
    PointValues Upper{};
    std::array<SmallMatrix, kGridStorage> Block{};
    std::array<double, kMaxChem + 1> KfDt{};
    std::array<double, kMaxChem + 1> KbDt{};
    double Delta = 0.0;
    std::array<double, kMaxSpecies + 1> Transfer{};
    std::array<double, kMaxCharge + 1> KRed{};
    std::array<double, kMaxCharge + 1> KOx{};
    ElectrodeCase Case = ElectrodeCase::kIndependent;
    SmallMatrix SurfaceMatrix{};
    SmallMatrix LinkMatrix{};
    Profile Conc{};
};

// Fills every field of the model but KRed, KOx and the electrode rows for the model diffusion
// coefficient DM, the time step Dt (s) and NP potential points; returns Cmax.
double BuildDigitalModel(double DM, double Dt, const ParameterSet& params,
                         const MechanismTables& mech, int NP, DigitalModel& model);

// Rate constants of every charge reaction and the electrode rows at the applied potential.
void UpdateElectrodeRows(DigitalModel& model, double Eapp);

}  // namespace quelm
