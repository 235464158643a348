// One fully implicit time step of the normalised concentration profile: block-tridiagonal
// elimination from the bulk towards the electrode, the electrode equations solved together
// with the first point, and back substitution outwards.
#pragma once

#include "digital/digital_model.h"
#include "digital/small_matrix.h"

namespace quelm {

// Scratch storage of the solvers, sized once per simulation so no step allocates.
struct SolverWork {
    std::array<SmallMatrix, kGridStorage> Elim{};
    std::array<ColumnVector, kGridStorage> ElimRhs{};
    SmallMatrix M{};
    SmallMatrix P{};
    SmallMatrix Q{};
    SmallMatrix K{};
    SmallMatrix Product{};
    ColumnVector V{};
    PointValues Rhs{};
    Profile Old{};
    Profile Iterate{};
    Profile New{};
    std::array<SmallMatrix, kGridStorage> Picard{};
    std::array<SmallMatrix, kGridStorage> Complement{};
    std::array<SmallMatrix, kGridStorage> NewtonMatrix{};
    PointValues NewtonRhs{};
};

// Schemes without W + X = Y + Z reactions: replaces Conc for points 1..N (point 1 receives
// the electrode-side concentrations).
void SolveBlockTridiagonal(DigitalModel& model, SolverWork& work, SolverNotes& notes);

// Schemes with W + X = Y + Z reactions: Newton iteration of at most 10 passes around the
// linearised second-order terms; replaces Conc for points 0..N+1.
void SolveNewtonChem2(DigitalModel& model, SolverWork& work, SolverNotes& notes);

}  // namespace quelm
