#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "digital/digital_model.h"
#include "digital/step_solvers.h"
#include "digital_setup.h"

namespace quelm {
namespace {

using namespace digital_setup;

struct Step {
    std::unique_ptr<DigitalModel> model = std::make_unique<DigitalModel>();
    std::unique_ptr<SolverWork> work = std::make_unique<SolverWork>();
    SolverNotes notes;
};

// Residual of the interior equation of species k at point i (2..N) for the new profile
// `next` against the old one `previous`, with the second-order rates when there are any.
double InteriorResidual(const DigitalModel& m, const Profile& previous, const Profile& next, int k,
                        int i) {
    double lhs = -m.Lower[i][k] * next[k][i - 1] - m.Upper[i][k] * next[k][i + 1];
    for (int c = 1; c <= m.S; ++c) lhs += m.Block[i][k][c] * next[c][i];
    for (int j = 1; j <= m.NChem2; ++j) {
        const auto& sp = m.Chem2Species[j];
        const int r = m.NChem1 + j;
        const double rate = m.KfDt[r] * next[sp[1]][i] * next[sp[2]][i] -
                            m.KbDt[r] * next[sp[3]][i] * next[sp[4]][i];
        if (k == sp[1]) lhs += rate;
        if (k == sp[2]) lhs += rate;
        if (k == sp[3]) lhs -= rate;
        if (k == sp[4]) lhs -= rate;
    }
    return lhs - previous[k][i];
}

// Solves the interior equations of points 1..N (electrode-side values as the lower neighbour
// of point 1, the old bulk values at N+1) together with the electrode rows, densely and
// independently of the block elimination; returns the electrode-side values (1..S).
std::vector<double> ElectrodeSideOfFullSystem(const DigitalModel& m, const Profile& previous) {
    const int S = m.S;
    const int size = (m.N + 1) * S;
    auto index = [S](int point, int k) { return point * S + (k - 1); };  // point 0 = electrode
    std::vector<std::vector<double>> a(size, std::vector<double>(size + 1, 0.0));
    for (int k = 1; k <= S; ++k) {
        for (int c = 1; c <= S; ++c) {
            a[index(0, k)][index(0, c)] += m.SurfaceMatrix[k][c];
            a[index(0, k)][index(1, c)] -= m.LinkMatrix[k][c];
        }
    }
    for (int i = 1; i <= m.N; ++i) {
        for (int k = 1; k <= S; ++k) {
            auto& row = a[index(i, k)];
            for (int c = 1; c <= S; ++c) row[index(i, c)] += m.Block[i][k][c];
            row[index(i - 1, k)] -= m.Lower[i][k];
            row[size] = previous[k][i];
            if (i < m.N) {
                row[index(i + 1, k)] -= m.Upper[i][k];
            } else {
                row[size] += m.Upper[i][k] * previous[k][i + 1];
            }
        }
    }
    for (int col = 0; col < size; ++col) {
        int pivot = col;
        for (int r = col + 1; r < size; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
        std::swap(a[col], a[pivot]);
        for (int r = 0; r < size; ++r) {
            if (r == col) continue;
            const double factor = a[r][col] / a[col][col];
            for (int c = col; c <= size; ++c) a[r][c] -= factor * a[col][c];
        }
    }
    std::vector<double> electrode(S + 1, 0.0);
    for (int k = 1; k <= S; ++k) electrode[k] = a[index(0, k)][size] / a[index(0, k)][index(0, k)];
    return electrode;
}

TEST(DigitalSolver, BlockStepSolvesTheInteriorAndElectrodeEquations) {
    ParameterSet params = InitialParameters();
    params.C[2] = 2e-4;
    params.kb[1] = 3.0;
    Step step;
    DigitalModel& m = *step.model;
    BuildDigitalModel(100.0, 0.05, params, SchemeEC(), 121, m);
    // Start from a profile that is not flat so every coupling matters.
    for (int i = 0; i <= m.N + 1; ++i) {
        m.Conc[1][i] = 1.0 - 0.5 * std::exp(-0.3 * i);
        m.Conc[2][i] = 0.2 + 0.3 * std::exp(-0.4 * i);
        m.Conc[3][i] = 0.1 * std::exp(-0.2 * i);
    }
    const Profile previous = m.Conc;
    UpdateElectrodeRows(m, 0.12);
    SolveBlockTridiagonal(m, *step.work, step.notes);
    EXPECT_TRUE(!step.notes.singularMatrix);

    for (int i = 2; i <= m.N; ++i)
        for (int k = 1; k <= 3; ++k)
            EXPECT_NEAR(InteriorResidual(m, previous, m.Conc, k, i), 0.0, 1e-12) << k << "," << i;
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(m.Conc[k][m.N + 1], previous[k][m.N + 1]);
        EXPECT_EQ(m.Conc[k][0], previous[k][0]);
    }

    // Point 1 holds the electrode-side values c_el of the full system: the interior equations
    // of points 1..N (c_el as the neighbour of point 1) together with the electrode rows.
    const std::vector<double> exact = ElectrodeSideOfFullSystem(m, previous);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(m.Conc[k][1], exact[k], 1e-9) << k;
}

TEST(DigitalSolver, SingleSpeciesWithoutReactionsKeepsAFlatProfile) {
    ParameterSet params = InitialParameters();
    MechanismTables mech;
    mech.NSpecies = 1;
    Step step;
    BuildDigitalModel(100.0, 0.5, params, mech, 121, *step.model);
    UpdateElectrodeRows(*step.model, 0.0);
    for (int n = 0; n < 5; ++n) SolveBlockTridiagonal(*step.model, *step.work, step.notes);
    for (int i = 0; i <= step.model->N + 1; ++i) EXPECT_NEAR(step.model->Conc[1][i], 1.0, 1e-14);
}

TEST(DigitalSolver, NewtonStepSolvesTheSecondOrderEquations) {
    ParameterSet params = InitialParameters();
    params.C[2] = 5e-4;
    params.C[3] = 1e-4;
    params.kf[1] = 200.0;
    params.kb[1] = 50.0;
    Step step;
    DigitalModel& m = *step.model;
    BuildDigitalModel(100.0, 0.05, params, SchemeDimer(), 121, m);
    const Profile previous = m.Conc;
    UpdateElectrodeRows(m, 0.08);
    SolveNewtonChem2(m, *step.work, step.notes);
    EXPECT_TRUE(!step.notes.singularMatrix);
    for (int i = 2; i <= m.N; ++i)
        for (int k = 1; k <= 4; ++k)
            EXPECT_NEAR(InteriorResidual(m, previous, m.Conc, k, i), 0.0, 1e-6) << k << "," << i;
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(m.Conc[k][0], 0.0);
        EXPECT_EQ(m.Conc[k][m.N + 1], previous[k][m.N + 1]);
    }
}

TEST(DigitalSolver, NewtonStepStartsWithProductsThatAreAllZero) {
    // A + e = B, B + B = C + D with only A present: the first pass has no second-order terms
    // at all and C, D stay exactly 0 in the bulk.
    Step step;
    DigitalModel& m = *step.model;
    BuildDigitalModel(51.4, 0.5, InitialParameters(), SchemeDimer(), 121, m);
    UpdateElectrodeRows(m, 0.3);
    ASSERT_NO_THROW(SolveNewtonChem2(m, *step.work, step.notes));
    EXPECT_EQ(m.Conc[3][m.N + 1], 0.0);
    UpdateElectrodeRows(m, 0.0);
    ASSERT_NO_THROW(SolveNewtonChem2(m, *step.work, step.notes));
    EXPECT_GT(m.Conc[2][2], 0.0);
    EXPECT_GT(m.Conc[3][2], 0.0);
}

TEST(DigitalSolver, NewtonWithoutSecondOrderRatesMatchesTheBlockStep) {
    ParameterSet params = InitialParameters();
    params.C[2] = 3e-4;
    params.kf[1] = 0.0;
    params.kb[1] = 0.0;
    Step newton;
    Step block;
    BuildDigitalModel(100.0, 0.5, params, SchemeDimer(), 121, *newton.model);
    BuildDigitalModel(100.0, 0.5, params, SchemeDimer(), 121, *block.model);
    for (double E : {0.2, 0.1, 0.05}) {
        UpdateElectrodeRows(*newton.model, E);
        UpdateElectrodeRows(*block.model, E);
        SolveNewtonChem2(*newton.model, *newton.work, newton.notes);
        SolveBlockTridiagonal(*block.model, *block.work, block.notes);
    }
    for (int k = 1; k <= 4; ++k)
        for (int i = 1; i <= block.model->N; ++i)
            EXPECT_NEAR(newton.model->Conc[k][i], block.model->Conc[k][i], 1e-9) << k << "," << i;
}

}  // namespace
}  // namespace quelm
