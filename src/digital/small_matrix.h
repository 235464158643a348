// Small dense matrices of the digital simulator: one row and column per species (at most 6),
// stored 0..6 in each dimension and used on 1..n; index 0 is never touched.
#pragma once

#include <array>
#include <cstddef>

#include "digital/digital_outcome.h"
#include "model/run_error.h"

namespace quelm {

inline constexpr int kMatrixOrder = 6;

// Rows 0..6 by Cols storage columns.
template <std::size_t Cols>
using MatrixRows = std::array<std::array<double, Cols>, kMatrixOrder + 1>;

using SmallMatrix = MatrixRows<kMatrixOrder + 1>;  // 7 x 7
using ColumnVector = MatrixRows<2>;                // 7 x 2, column 1 used

// Replaces A[1..n][1..n] by its inverse: a diagonal matrix by the reciprocals of its diagonal,
// any other by Gauss-Jordan elimination with full pivoting.
void InvertMatrix(SmallMatrix& A, int n, SolverNotes& notes);

// In-place Gauss-Jordan inversion with full pivoting (the first largest pivot in row-by-row
// order wins). A singular matrix is noted (notes.singularMatrix) and the call returns at
// once, with the matrix as far as the elimination got.
void InvertGaussJordan(SmallMatrix& A, int n, SolverNotes& notes);

inline void SwapValues(double& a, double& b) {
    double t = a;
    a = b;
    b = t;
}

namespace detail {
inline void CheckOrder(int n, std::size_t storedColumns) {
    if (n < 0 || n > kMatrixOrder || static_cast<std::size_t>(n) >= storedColumns)
        throw RunError(failure::kSubscript);
}
}  // namespace detail

// C = A x B with A m x n, B n x p, C m x p. C must be distinct from A and B.
template <std::size_t CA, std::size_t CB, std::size_t CC>
void MultiplyMatrix(const MatrixRows<CA>& A, const MatrixRows<CB>& B, int m, int n, int p,
                    MatrixRows<CC>& C) {
    detail::CheckOrder(m, kMatrixOrder + 1);
    detail::CheckOrder(n, CA);
    detail::CheckOrder(p, CB);
    detail::CheckOrder(p, CC);
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= p; ++j) {
            double sum = 0.0;
            for (int l = 1; l <= n; ++l) sum = sum + A[i][l] * B[l][j];
            C[i][j] = sum;
        }
    }
}

}  // namespace quelm
