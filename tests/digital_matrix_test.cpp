#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "digital/small_matrix.h"
#include "digital_setup.h"

namespace quelm {
namespace {

SmallMatrix MakeMatrix(std::initializer_list<std::initializer_list<double>> rows) {
    SmallMatrix a{};
    int i = 1;
    for (const auto& row : rows) {
        int j = 1;
        for (double v : row) a[i][j++] = v;
        ++i;
    }
    return a;
}

void ExpectMatrix(const SmallMatrix& a, std::initializer_list<std::initializer_list<double>> want,
                  double tolerance = 1e-14) {
    int i = 1;
    for (const auto& row : want) {
        int j = 1;
        for (double v : row) {
            EXPECT_NEAR(a[i][j], v, tolerance) << "element [" << i << "][" << j << "]";
            ++j;
        }
        ++i;
    }
}

TEST(DigitalMatrix, InvertsTheSmallExamples) {
    struct Case {
        const char* name;
        std::initializer_list<std::initializer_list<double>> matrix;
        std::initializer_list<std::initializer_list<double>> inverse;
        int n;
    };
    const Case cases[] = {
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3},
        {"swap", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}, 2},
        {"general", {{2, 4}, {1, 3}}, {{1.5, -2}, {-0.5, 1}}, 2},
        {"diagonal",
         {{2, 0, 0}, {0, 4, 0}, {0, 0, -0.5}},
         {{0.5, 0, 0}, {0, 0.25, 0}, {0, 0, -2}},
         3},
        // A cyclic permutation: its inverse is its transpose, which only comes out when the
        // interchanges are undone in the right order.
        {"cycle", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolverNotes notes;
        SmallMatrix a = MakeMatrix(c.matrix);
        InvertMatrix(a, c.n, notes);
        ExpectMatrix(a, c.inverse);
        EXPECT_FALSE(notes.singularMatrix);
    }
}

TEST(DigitalMatrix, FullPivotingInvertsADenseMatrixWithZerosOnTheDiagonal) {
    const SmallMatrix original = MakeMatrix({{0, 2, 1, 3, 0.5, 1},
                                             {4, 0, 2, 1, 1, 0.2},
                                             {1, 3, 0, 2, 2, 1},
                                             {2, 1, 5, 0, 1, 3},
                                             {0.3, 1, 1, 4, 0, 2},
                                             {1, 0.5, 2, 1, 6, 0}});
    SmallMatrix inverse = original;
    SolverNotes notes;
    InvertMatrix(inverse, 6, notes);
    SmallMatrix product{};
    MultiplyMatrix(original, inverse, 6, 6, 6, product);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) EXPECT_NEAR(product[i][j], i == j ? 1.0 : 0.0, 1e-12);
    EXPECT_FALSE(notes.singularMatrix);
}

TEST(DigitalMatrix, SingularMatrixIsNotedAndStopsAtTheFailedPivot) {
    SolverNotes notes;
    SmallMatrix a = MakeMatrix({{0, 0}, {1, 0}});
    InvertMatrix(a, 2, notes);
    ASSERT_TRUE(notes.singularMatrix);
    // The first pivot (row 2, column 1) was taken and its row interchange is not undone.
    ExpectMatrix(a, {{1, 0}, {0, 0}});
}

TEST(DigitalMatrix, DiagonalMatrixWithAZeroFailsByDivision) {
    SolverNotes notes;
    for (auto rows : {std::initializer_list<std::initializer_list<double>>{{0, 0}, {0, 0}},
                      std::initializer_list<std::initializer_list<double>>{{3, 0}, {0, 0}}}) {
        SmallMatrix a = MakeMatrix(rows);
        try {
            InvertMatrix(a, 2, notes);
            ADD_FAILURE() << "expected a division failure";
        } catch (const RunError& error) {
            EXPECT_EQ(error.Description(), "Division by zero");
        }
    }
    EXPECT_FALSE(notes.singularMatrix);
}

TEST(DigitalMatrix, MultipliesAMatrixByAColumnVector) {
    const SmallMatrix a = MakeMatrix({{1, 2, 3}, {4, 5, 6}});
    ColumnVector v{};
    v[1][1] = 1;
    v[2][1] = -1;
    v[3][1] = 2;
    ColumnVector result{};
    MultiplyMatrix(a, v, 2, 3, 1, result);
    EXPECT_DOUBLE_EQ(result[1][1], 5.0);
    EXPECT_DOUBLE_EQ(result[2][1], 11.0);
    EXPECT_THROW(MultiplyMatrix(a, v, 2, 3, 2, result), RunError);  // the vector has one column
}

}  // namespace
}  // namespace quelm
