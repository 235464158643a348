#include "digital/small_matrix.h"

#include <cmath>

namespace quelm {

void InvertMatrix(SmallMatrix& A, int n, SolverNotes& notes) {
    detail::CheckOrder(n, kMatrixOrder + 1);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            if (i != j && A[i][j] != 0.0) {
                InvertGaussJordan(A, n, notes);
                return;
            }
        }
    }
    // Blocks without chemistry are diagonal; a zero on the diagonal fails here.
    for (int i = 1; i <= n; ++i) A[i][i] = Div(1.0, A[i][i]);
}

void InvertGaussJordan(SmallMatrix& A, int n, SolverNotes& notes) {
    detail::CheckOrder(n, kMatrixOrder + 1);
    std::array<int, kMatrixOrder + 1> pivotRow{};
    std::array<int, kMatrixOrder + 1> pivotCol{};

    for (int k = 1; k <= n; ++k) {
        double big = 0.0;
        for (int i = k; i <= n; ++i) {
            for (int j = k; j <= n; ++j) {
                if (std::abs(A[i][j]) > big) {
                    big = std::abs(A[i][j]);
                    pivotRow[k] = i;
                    pivotCol[k] = j;
                }
            }
        }
        if (big == 0.0) {
            notes.singularMatrix = true;
            return;
        }
        if (pivotRow[k] != k) {
            for (int j = 1; j <= n; ++j) SwapValues(A[k][j], A[pivotRow[k]][j]);
        }
        if (pivotCol[k] != k) {
            for (int i = 1; i <= n; ++i) SwapValues(A[i][k], A[i][pivotCol[k]]);
        }
        A[k][k] = Div(1.0, A[k][k]);
        for (int j = 1; j <= n; ++j) {
            if (j != k) A[k][j] = A[k][j] * A[k][k];
        }
        for (int i = 1; i <= n; ++i) {
            if (i == k) continue;
            for (int j = 1; j <= n; ++j) {
                if (j != k) A[i][j] = A[i][j] - A[i][k] * A[k][j];
            }
        }
        for (int i = 1; i <= n; ++i) {
            if (i != k) A[i][k] = -A[i][k] * A[k][k];
        }
    }

    // The inverse of the permuted matrix, permuted back: column interchanges become row
    // interchanges and the other way round, in reverse order.
    for (int k = n; k >= 1; --k) {
        if (pivotCol[k] != k) {
            for (int j = 1; j <= n; ++j) SwapValues(A[k][j], A[pivotCol[k]][j]);
        }
        if (pivotRow[k] != k) {
            for (int i = 1; i <= n; ++i) SwapValues(A[i][k], A[i][pivotRow[k]]);
        }
    }
}

}  // namespace quelm
