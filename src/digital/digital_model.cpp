#include "digital/digital_model.h"

#include <cmath>

namespace quelm {
namespace {

// A count or species number beyond the fixed tables is the same index failure the tables
// themselves raise.
int CheckedIndex(int value, int hi) {
    if (value < 0 || value > hi) throw RunError(failure::kSubscript);
    return value;
}

void CopyInputs(const ParameterSet& params, const MechanismTables& mech, DigitalModel& model) {
    model.S = CheckedIndex(mech.NSpecies, kMaxSpecies);
    model.NCharge = CheckedIndex(mech.NCharge, kMaxCharge);
    model.NChem1 = CheckedIndex(mech.NChem1, kMaxChem);
    model.NChem2 = CheckedIndex(mech.NChem2, kMaxChem2);
    CheckedIndex(model.NChem1 + model.NChem2, kMaxChem);
    for (int k = 1; k <= model.S; ++k) {
        model.C[k] = params.C[k];
        model.D[k] = params.D[k];
    }
    for (int j = 1; j <= model.NCharge; ++j) {
        model.alpha[j] = params.alpha[j];
        model.n[j] = params.n[j];
        model.ks[j] = params.ks[j];
        model.E0[j] = params.E0[j];
    }
    model.f = params.f;
    for (int i = 1; i <= kMaxCharge; ++i)
        for (int side = 1; side <= 2; ++side)
            model.ChargeSpecies[i][side] = CheckedIndex(mech.ChargeSpecies(i, side), kMaxSpecies);
    for (int i = 1; i <= kMaxChem; ++i)
        for (int side = 1; side <= 2; ++side)
            model.Chem1Species[i][side] = CheckedIndex(mech.Chem1Species(i, side), kMaxSpecies);
    for (int i = 1; i <= kMaxChem2; ++i)
        for (int pos = 1; pos <= 4; ++pos)
            model.Chem2Species[i][pos] = CheckedIndex(mech.Chem2Species(i, pos), kMaxSpecies);
}

// 3 spherical, 2 cylindrical, 1 planar (planar, thin film, rotating disk).
int GeometryPower(ElectrodeId electrode) {
    return GeometryOf(electrode).radialPower + 1;
}

}  // namespace

double BuildDigitalModel(double DM, double Dt, const ParameterSet& params,
                         const MechanismTables& mech, int NP, DigitalModel& model) {
    model = DigitalModel{};
    CopyInputs(params, mech, model);
    const int S = model.S;

    const double beta = 0.5;
    const double Q = std::exp(beta) - 1.0;

    model.N = RoundToInt16(Log(1.0 + 6.0 * Q * Sqrt(DM * NP)) / beta + 2.0);
    const int N = model.N;

    model.Cmax = params.C[1];
    model.RefSpecies = 1;
    for (int k = 2; k <= S; ++k) {
        if (model.C[k] > model.Cmax) {
            model.Cmax = model.C[k];
            model.RefSpecies = k;
        }
    }
    const int ref = model.RefSpecies;

    std::array<double, kMaxSpecies + 1> c0{};
    for (int k = 1; k <= S; ++k) {
        c0[k] = Div(model.C[k], model.Cmax);
        model.DMs[k] = Div(DM * model.D[k], model.D[ref]);
    }

    for (int r = 1; r <= model.NChem1 + model.NChem2; ++r) {
        model.KfDt[r] = Checked(params.kf[r] * Dt);
        model.KbDt[r] = Checked(params.kb[r] * Dt);
    }

    // The profile uses points 0..N+1.
    CheckedIndex(N + 1, kMaxGridPoint);
    for (int i = 0; i <= N + 1; ++i)
        for (int k = 1; k <= S; ++k) model.Conc[k][i] = c0[k];

    for (int i = 1; i <= N + 1; ++i) {
        model.BoxEdge[i] = (std::exp(beta * (i - 1)) - 1.0) / Q;
        model.BoxCentre[i] = (std::exp(beta * (i - 0.5)) - 1.0) / Q;
    }
    const auto& edge = model.BoxEdge;
    const auto& centre = model.BoxCentre;

    model.GeoLower[1] = Div(1.0, centre[1]);
    const int p = GeometryPower(params.Electrode);
    if (p == 1) {
        model.GeoUpper[1] = Div(1.0, centre[2] - centre[1]);
        for (int i = 2; i <= N; ++i) {
            const double h = edge[i + 1] - edge[i];
            model.GeoLower[i] = Div(1.0, (centre[i] - centre[i - 1]) * h);
            model.GeoUpper[i] = Div(1.0, (centre[i + 1] - centre[i]) * h);
        }
    } else {
        const double rho = params.Radius * Sqrt(Div(model.DMs[ref], model.D[ref] * Dt));
        model.Rho = rho;
        model.GeoUpper[1] = Div(p * Pow(rho + 1.0, p - 1),
                                (Pow(rho + 1.0, p) - Pow(rho, p)) * (centre[2] - centre[1]));
        for (int i = 2; i <= N; ++i) {
            const double ra = rho + edge[i];
            const double rb = rho + edge[i + 1];
            const double v = Pow(rb, p) - Pow(ra, p);
            model.GeoLower[i] = Div(p * Pow(ra, p - 1), v * (centre[i] - centre[i - 1]));
            model.GeoUpper[i] = Div(p * Pow(rb, p - 1), v * (centre[i + 1] - centre[i]));
        }
    }

    model.Dx1 = Sqrt(Div(model.D[ref] * Dt, model.DMs[ref]));

    for (int i = 1; i <= N; ++i) {
        for (int k = 1; k <= S; ++k) {
            model.Lower[i][k] = model.DMs[k] * model.GeoLower[i];
            model.Upper[i][k] = model.DMs[k] * model.GeoUpper[i];
            for (int m = 1; m <= S; ++m)
                model.Block[i][k][m] = (m == k) ? 1.0 + model.Lower[i][k] + model.Upper[i][k] : 0.0;
        }
    }

    model.Delta = Div(model.Dx1, model.GeoLower[1]);
    for (int k = 1; k <= S; ++k) model.Transfer[k] = Div(model.Delta, model.D[k]);

    // Electrode structure before any rates: every species is its own row, and row 2 links
    // the first couple.
    auto& surface = model.SurfaceMatrix;
    for (int k = 1; k <= S; ++k) surface[k][k] = 1.0;
    surface[2][1] = 1.0;
    const auto& cs = model.ChargeSpecies;
    if (cs[1][2] == cs[2][1] && cs[3][1] != 0 && cs[2][2] == cs[3][1]) {
        model.Case = ElectrodeCase::kThreeConsecutive;
        surface[3][4] = 1.0;
        surface[2][3] = 1.0;
    } else if (cs[1][2] == cs[2][1]) {
        model.Case = ElectrodeCase::kTwoConsecutive;
        surface[2][3] = 1.0;
    } else {
        model.Case = ElectrodeCase::kIndependent;
    }
    for (int k = 1; k <= S; ++k)
        for (int m = 1; m <= S; ++m) model.LinkMatrix[k][m] = surface[k][m];

    for (int r = 1; r <= model.NChem1; ++r) {
        const int x = model.Chem1Species[r][1];
        const int y = model.Chem1Species[r][2];
        for (int i = 1; i <= N; ++i) {
            auto& block = model.Block[i];
            block[x][x] += model.KfDt[r];
            block[y][y] += model.KbDt[r];
            block[x][y] -= model.KbDt[r];
            block[y][x] -= model.KfDt[r];
        }
    }
    return model.Cmax;
}

void UpdateElectrodeRows(DigitalModel& model, double Eapp) {
    for (int j = 1; j <= model.NCharge; ++j) {
        const double eta = model.n[j] * model.f * (Eapp - model.E0[j]);
        model.KRed[j] = Checked(model.ks[j] * Exp(-model.alpha[j] * eta));
        model.KOx[j] = Checked(model.ks[j] * Exp((1.0 - model.alpha[j]) * eta));
    }
    const auto& T = model.Transfer;
    const auto& kRed = model.KRed;
    const auto& kOx = model.KOx;
    auto& surface = model.SurfaceMatrix;
    switch (model.Case) {
        case ElectrodeCase::kThreeConsecutive:
            surface[1][1] = 1.0 + T[1] * kRed[1];
            surface[1][2] = -T[1] * kOx[1];
            surface[3][2] = -T[3] * kRed[2];
            surface[3][3] = 1.0 + T[3] * kOx[2];
            surface[4][3] = -T[4] * kRed[3];
            surface[4][4] = 1.0 + T[4] * kOx[3];
            break;
        case ElectrodeCase::kTwoConsecutive:
            surface[1][1] = 1.0 + T[1] * kRed[1];
            surface[1][2] = -T[1] * kOx[1];
            surface[3][2] = -T[3] * kRed[2];
            surface[3][3] = 1.0 + T[3] * kOx[2];
            break;
        case ElectrodeCase::kIndependent:
            for (int j = 1; j <= model.NCharge; ++j) {
                const int ox = model.ChargeSpecies[j][1];
                const int red = model.ChargeSpecies[j][2];
                surface[ox][ox] = 1.0 + T[ox] * kRed[j];
                surface[ox][red] = -T[ox] * kOx[j];
                surface[red][ox] = 1.0;
                model.LinkMatrix[red][ox] = 1.0;
            }
            break;
    }
}

}  // namespace quelm
