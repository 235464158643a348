#include "digital/step_solvers.h"

#include <cmath>

namespace quelm {
namespace {

// An overflow inside the step shows up as a non-finite concentration; report it as the
// failure it is instead of carrying it into the curve.
void CheckFinite(const Profile& profile, int S, int first, int last) {
    for (int k = 1; k <= S; ++k)
        for (int i = first; i <= last; ++i) Checked(profile[k][i]);
}

void CopyMatrix(const SmallMatrix& from, SmallMatrix& to, int S) {
    for (int k = 1; k <= S; ++k)
        for (int m = 1; m <= S; ++m) to[k][m] = from[k][m];
}

// Eliminates from point N down to point 1: Elim[i] and ElimRhs[i] of the system whose point
// matrices are `blocks`, right sides `rhs` and outer boundary values `outer`.
void EliminateInwards(const DigitalModel& model,
                      const std::array<SmallMatrix, kGridStorage>& blocks, const PointValues& rhs,
                      const Profile& outer, SolverWork& work, SolverNotes& notes) {
    const int S = model.S;
    const int N = model.N;
    CopyMatrix(blocks[N], work.Elim[N], S);
    for (int k = 1; k <= S; ++k)
        work.ElimRhs[N][k][1] = rhs[N][k] + model.Upper[N][k] * outer[k][N + 1];
    for (int i = N - 1; i >= 1; --i) {
        CopyMatrix(work.Elim[i + 1], work.M, S);
        InvertMatrix(work.M, S, notes);
        for (int k = 1; k <= S; ++k) {
            const double lower = model.Lower[i + 1][k];
            const double upper = model.Upper[i][k];
            for (int m = 1; m <= S; ++m)
                work.Elim[i][k][m] = blocks[i][k][m] - work.M[k][m] * lower * upper;
        }
        MultiplyMatrix(work.M, work.ElimRhs[i + 1], S, S, 1, work.V);
        for (int k = 1; k <= S; ++k)
            work.ElimRhs[i][k][1] = rhs[i][k] + model.Upper[i][k] * work.V[k][1];
    }
}

// Back substitution for points 2..N from the electrode-side values already in `profile`.
void SubstituteOutwards(const DigitalModel& model, Profile& profile, SolverWork& work,
                        SolverNotes& notes) {
    const int S = model.S;
    for (int i = 2; i <= model.N; ++i) {
        CopyMatrix(work.Elim[i], work.M, S);
        InvertMatrix(work.M, S, notes);
        for (int k = 1; k <= S; ++k)
            work.V[k][1] = work.ElimRhs[i][k][1] + model.Lower[i][k] * profile[k][i - 1];
        for (int k = 1; k <= S; ++k) {
            double sum = 0.0;
            for (int m = 1; m <= S; ++m) sum = sum + work.M[k][m] * work.V[m][1];
            profile[k][i] = sum;
        }
    }
}

}  // namespace

void SolveBlockTridiagonal(DigitalModel& model, SolverWork& work, SolverNotes& notes) {
    const int S = model.S;
    const int N = model.N;
    // The old profile is the right side of the interior equations.
    for (int i = 1; i <= N; ++i)
        for (int k = 1; k <= S; ++k) work.Rhs[i][k] = model.Conc[k][i];
    EliminateInwards(model, model.Block, work.Rhs, model.Conc, work, notes);

    CopyMatrix(model.LinkMatrix, work.K, S);
    InvertMatrix(work.K, S, notes);
    MultiplyMatrix(work.Elim[1], work.K, S, S, S, work.Product);
    MultiplyMatrix(work.Product, model.SurfaceMatrix, S, S, S, work.P);
    for (int k = 1; k <= S; ++k) work.P[k][k] = work.P[k][k] - model.Lower[1][k];
    CopyMatrix(work.P, work.M, S);
    InvertMatrix(work.M, S, notes);
    for (int k = 1; k <= S; ++k) {
        double sum = 0.0;
        for (int m = 1; m <= S; ++m) sum = sum + work.M[k][m] * work.ElimRhs[1][m][1];
        model.Conc[k][1] = sum;
    }

    SubstituteOutwards(model, model.Conc, work, notes);
    CheckFinite(model.Conc, S, 1, N);
}

void SolveNewtonChem2(DigitalModel& model, SolverWork& work, SolverNotes& notes) {
    const int S = model.S;
    const int N = model.N;
    for (int k = 1; k <= S; ++k) {
        for (int i = 0; i <= N + 1; ++i) {
            work.Old[k][i] = model.Conc[k][i];
            work.Iterate[k][i] = model.Conc[k][i];
            work.New[k][i] = 0.0;
        }
    }

    for (int pass = 1; pass <= 10; ++pass) {
        for (int i = 1; i <= N; ++i) {
            work.Picard[i] = model.Block[i];
            work.Complement[i] = SmallMatrix{};
        }
        for (int j = 1; j <= model.NChem2; ++j) {
            const int w = model.Chem2Species[j][1];
            const int x = model.Chem2Species[j][2];
            const int y = model.Chem2Species[j][3];
            const int z = model.Chem2Species[j][4];
            const int r = model.NChem1 + j;
            const double a = model.KfDt[r];
            const double b = model.KbDt[r];
            for (int i = 1; i <= N; ++i) {
                const double cw = work.Iterate[w][i];
                const double cx = work.Iterate[x][i];
                const double cy = work.Iterate[y][i];
                const double cz = work.Iterate[z][i];
                auto& picard = work.Picard[i];
                auto& complement = work.Complement[i];
                picard[w][w] += a * cx;
                picard[x][x] += a * cw;
                picard[y][y] += b * cz;
                picard[z][z] += b * cy;
                picard[w][y] -= b * cz;
                picard[x][y] -= b * cz;
                picard[y][w] -= a * cx;
                picard[z][w] -= a * cx;
                complement[w][x] += a * cw;
                complement[w][z] -= b * cy;
                complement[x][w] += a * cx;
                complement[x][z] -= b * cy;
                complement[y][x] -= a * cw;
                complement[y][z] += b * cy;
                complement[z][x] -= a * cw;
                complement[z][y] += b * cz;
            }
        }
        for (int i = 1; i <= N; ++i) {
            for (int k = 1; k <= S; ++k) {
                double sum = 0.0;
                for (int m = 1; m <= S; ++m) {
                    work.NewtonMatrix[i][k][m] = work.Picard[i][k][m] + work.Complement[i][k][m];
                    sum = sum + work.Complement[i][k][m] * work.Iterate[m][i];
                }
                work.NewtonRhs[i][k] = work.Old[k][i] + sum;
            }
        }

        EliminateInwards(model, work.NewtonMatrix, work.NewtonRhs, work.Old, work, notes);

        CopyMatrix(work.Elim[1], work.M, S);
        InvertMatrix(work.M, S, notes);
        MultiplyMatrix(model.LinkMatrix, work.M, S, S, S, work.P);
        for (int k = 1; k <= S; ++k)
            for (int m = 1; m <= S; ++m)
                work.Q[k][m] = model.SurfaceMatrix[k][m] - work.P[k][m] * model.Lower[1][k];
        InvertMatrix(work.Q, S, notes);
        MultiplyMatrix(work.Q, work.P, S, S, S, work.Product);
        MultiplyMatrix(work.Product, work.ElimRhs[1], S, S, 1, work.V);
        for (int k = 1; k <= S; ++k) work.New[k][1] = work.V[k][1];

        SubstituteOutwards(model, work.New, work, notes);
        for (int k = 1; k <= S; ++k) work.New[k][N + 1] = work.Iterate[k][N + 1];
        CheckFinite(work.New, S, 1, N + 1);

        // Relative change without dividing, so a concentration that stays exactly zero (a
        // product not formed yet) counts as converged.
        bool converged = true;
        for (int k = 1; k <= S && converged; ++k) {
            for (int i = 2; i <= N; ++i) {
                const double change = std::abs(work.New[k][i] - work.Iterate[k][i]);
                if (!(change <= 1e-4 * std::abs(work.New[k][i]))) {
                    converged = false;
                    break;
                }
            }
        }
        if (converged) break;
        // Only the linearisation point is kept non-negative.
        for (int k = 1; k <= S; ++k)
            for (int i = 0; i <= N + 1; ++i)
                work.Iterate[k][i] = work.New[k][i] < 0.0 ? 0.0 : work.New[k][i];
    }

    for (int k = 1; k <= S; ++k)
        for (int i = 0; i <= N + 1; ++i) model.Conc[k][i] = work.New[k][i];
}

}  // namespace quelm
