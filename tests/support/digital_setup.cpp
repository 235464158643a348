#include "digital_setup.h"

#include <algorithm>
#include <cmath>

#include "digital/digital_engines.h"
#include "model/constants.h"

namespace quelm::digital_setup {

ParameterSet InitialParameters() {
    ParameterSet params;
    params.Technique = TechniqueId::kSweep;
    params.Electrode = ElectrodeId::kPlanar;
    params.ScanMode = 0.5;
    params.Estart = 0.3;
    params.Eend = -0.3;
    params.Estep = 0.005;
    params.ScanRate = 0.01;
    params.td = 0.5;
    params.tp = 0.05;
    params.Epulse = -0.05;
    params.Temperature = 298.14;
    params.f = kFaraday / kGasConstant / 298.14;
    params.RTF = 1.0 / params.f;
    params.Area = 1.0;
    params.Radius = 0.2821;
    params.Length = 0.01;
    params.Ru = 0.0;
    for (int k = 1; k <= kMaxSpecies; ++k) {
        params.D[k] = 1e-5;
        params.C[k] = 0.0;
    }
    params.C[1] = 1e-3;
    for (int j = 1; j <= kMaxCharge; ++j) {
        params.n[j] = 1;
        params.alpha[j] = 0.5;
        params.ks[j] = 1e4;
    }
    params.E0[1] = 0.1;
    params.E0[2] = -0.1;
    params.E0[3] = -0.2;
    for (int r = 1; r <= kMaxChem; ++r) {
        params.kf[r] = 10;
        params.kb[r] = 0.01;
    }
    return params;
}

MechanismTables Scheme(int species, std::initializer_list<std::pair<int, int>> charge,
                       std::initializer_list<std::pair<int, int>> chem1,
                       std::initializer_list<std::array<int, 4>> chem2) {
    MechanismTables mech;
    mech.NSpecies = species;
    for (const auto& [oxidised, reduced] : charge) {
        ++mech.NCharge;
        mech.ChargeSpecies(mech.NCharge, 1) = oxidised;
        mech.ChargeSpecies(mech.NCharge, 2) = reduced;
    }
    for (const auto& [x, y] : chem1) {
        ++mech.NChem1;
        mech.Chem1Species(mech.NChem1, 1) = x;
        mech.Chem1Species(mech.NChem1, 2) = y;
    }
    for (const auto& links : chem2) {
        ++mech.NChem2;
        for (int k = 1; k <= 4; ++k) mech.Chem2Species(mech.NChem2, k) = links[k - 1];
    }
    return mech;
}

MechanismTables SchemeAB() {
    return Scheme(2, {{1, 2}});
}

MechanismTables SchemeEC() {
    return Scheme(3, {{1, 2}}, {{2, 3}});
}

MechanismTables SchemeDimer() {
    return Scheme(4, {{1, 2}}, {}, {{2, 2, 3, 4}});
}

void BuildProgramme(const ParameterSet& params, const MechanismTables& mech, CurveStore& store) {
    store.ScanSign = params.Eend > params.Estart ? 1 : -1;
    store.PointsPerSweep =
        static_cast<int>(std::nearbyint(std::abs((params.Eend - params.Estart) / params.Estep))) +
        1;
    store.NP = static_cast<int>(2 * store.PointsPerSweep * params.ScanMode);
    const int pps = store.PointsPerSweep;
    for (int i = 1; i <= pps; ++i)
        store.X(i) = params.Estart + params.Estep * (i - 1) * store.ScanSign;
    if (params.ScanMode >= 1)
        for (int i = 1; i <= pps; ++i) store.X(pps + i) = store.X(pps - i + 1);
    if (params.ScanMode >= 2)
        for (int i = 1; i <= 2 * pps; ++i) store.X(2 * pps + i) = store.X(i);
    for (int i = 1; i <= std::min(store.NP, kMaxPoints); ++i)
        for (int j = 1; j <= mech.NCharge + 1; ++j) store.W(i, j) = 0.0;
}

SimulationServices DigitalServices(MessageBox& messages) {
    SimulationServices services;
    services.messages = &messages;
    services.simulateDigital = [](const ParameterSet& p, const MechanismTables& m, CurveStore& s) {
        return RunDigitalSimulation(p, m, s);
    };
    return services;
}

bool ShowOutcome(const DigitalOutcome& outcome, MessageBox& messages) {
    for (const std::string& message : outcome.Messages()) messages.Show(message);
    return !outcome.Refused();
}

}  // namespace quelm::digital_setup
