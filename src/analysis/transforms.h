// In-place curve transforms on one column of a curve array with the store's layout (the curve
// store's Y, or the simulator's working columns W): derivative, running integral and
// semi-derivative with respect to the X values, which are taken to be equally spaced with the
// step h = |X(2) - X(1)|. Points 1..NP of column `currentCurve` change; nothing else does.
//
// A failure (NP beyond the table, a column outside the array, h = 0 where it divides) raises
// RunError before anything is written.
#pragma once

#include "model/constants.h"
#include "model/tables.h"

namespace quelm {

using AbscissaTable = Table1<double, kMaxPoints>;

// Column kernels behind the templates; y points at cell 0 of the column, points 1..NP follow.
void DifferentiateColumn(const AbscissaTable& X, double* y, int NP);
void IntegrateColumn(const AbscissaTable& X, double* y, int NP);
void SemiDifferentiateColumn(const AbscissaTable& X, double* y, int NP);
// factor * (y[i] + sum over j < i of w(i - j) y[j]) for i = 3..NP-1, with the ends copied
// from their neighbours (points 1 and 2 from point 3, point NP from NP-1). The semi-derivative
// is this with factor 0.25 * sqrt(1 / (pi h)).
void SemiDifferenceColumn(double* y, int NP, double factor);

// w(k) = sqrt(k + 1) - 2 sqrt(k) + sqrt(k - 1) for k = 1..kMaxPoints, computed once.
const double* SemiWeights();

// The direct double sum of SemiDifferenceColumn, kept as the reference the fast kernel is
// checked against: out[i] = y[i] + sum over j = 1..i-1 of w(i - j) y[j] for i = 1..NP.
void SemiDifferenceSumDirect(const double* y, int NP, double* out);

template <int Cols>
void Differentiate(const AbscissaTable& X, Table2<double, kMaxPoints, Cols>& A, int NP,
                   int currentCurve) {
    DifferentiateColumn(X, A.Column(currentCurve), NP);
}

template <int Cols>
void Integrate(const AbscissaTable& X, Table2<double, kMaxPoints, Cols>& A, int NP,
               int currentCurve) {
    IntegrateColumn(X, A.Column(currentCurve), NP);
}

template <int Cols>
void SemiDifferentiate(const AbscissaTable& X, Table2<double, kMaxPoints, Cols>& A, int NP,
                       int currentCurve) {
    SemiDifferentiateColumn(X, A.Column(currentCurve), NP);
}

}  // namespace quelm
