#include "lib/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

using Matrix = _TK::ABaseMatrix<double>;
using Values = _TK::_CVec<double, _TK::_CAl<double>>;

void Fill(Matrix& m, std::initializer_list<double> elements)
{
    double* d = m.data;
    for (double e : elements)
        *d++ = e;
}

TEST(Matrix, ColumnOperations)
{
    Matrix a(2, 3), b(3, 2);
    Fill(a, {1, 2, 3, 4, 5, 6});
    b.Transpose(a);
    EXPECT_EQ(b(0, 1), 4);
    EXPECT_EQ(b(2, 0), 3);
    EXPECT_EQ(a.DotColumns(1, a, 2), 2 * 3 + 5 * 6);
    a.ScaleColumn(0, 0.5);
    EXPECT_EQ(a(0, 0), 0.5);
    EXPECT_EQ(a(1, 0), 2.0);
    Matrix c(2, 2);
    Fill(c, {7, 8, 9, 10});
    a.SwapColumn(2, c, 1);
    EXPECT_EQ(a(0, 2), 8);
    EXPECT_EQ(a(1, 2), 10);
    EXPECT_EQ(c(0, 1), 3);
    EXPECT_EQ(c(1, 1), 6);
    Matrix r(2, 3);
    Fill(r, {5, 5, 5, 5, 5, 5});
    r.SetIdentity();
    for (unsigned i = 0; i < 2; ++i)
        for (unsigned j = 0; j < 3; ++j)
            EXPECT_EQ(r(i, j), i == j ? 1.0 : 0.0);
}

// Matrices without off-diagonal weight need no sweep: their diagonal and the identity come back.
TEST(SymmetricEigen, DiagonalAndZeroMatricesRunNoSweep)
{
    for (auto diagonal : {std::initializer_list<double>{3, 0, 0, 0, -1, 0, 0, 0, 7}, {0, 0, 0, 0, 0, 0, 0, 0, 0}}) {
        Matrix a(3, 3), v(3, 3);
        Fill(a, diagonal);
        Values values(3, 9.0);
        EXPECT_TRUE(SymmetricEigen(values, v, a));
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(values[i], a(i, i));
            for (unsigned j = 0; j < 3; ++j)
                EXPECT_EQ(v(i, j), i == j ? 1.0 : 0.0);
        }
    }
}

TEST(SymmetricEigen, TwoByTwoInOneSweep)
{
    Matrix a(2, 2), v(2, 2);
    Fill(a, {2, 1, 1, 2});
    Values values(2, 0.0);
    EXPECT_TRUE(SymmetricEigen(values, v, a));
    EXPECT_NEAR(values[0], 1.0, 1e-15);
    EXPECT_NEAR(values[1], 3.0, 1e-15);
    const double r = 1.0 / std::sqrt(2.0);
    EXPECT_NEAR(v(0, 0), r, 1e-15);
    EXPECT_NEAR(v(1, 0), -r, 1e-15);
    EXPECT_NEAR(v(0, 1), r, 1e-15);
    EXPECT_NEAR(v(1, 1), r, 1e-15);
    EXPECT_EQ(a(0, 1), 1.0); // the input is only read
}

TEST(SymmetricEigen, ThreeByThreeInDiagonalOrder)
{
    Matrix a(3, 3), v(3, 3);
    Fill(a, {4, 1, 2, 1, 3, 0.5, 2, 0.5, 1});
    Values values(3, 0.0);
    EXPECT_TRUE(SymmetricEigen(values, v, a));
    // Diagonal order of the converged matrix, not sorted: the rotations with the larger root move the
    // largest value to the last place.
    EXPECT_NEAR(values[0], 0.0, 0.1);
    EXPECT_NEAR(values[1], 2.5, 0.1);
    EXPECT_NEAR(values[2], 5.5, 0.1);
    double trace = values[0] + values[1] + values[2];
    EXPECT_NEAR(trace, 8.0, 1e-12);
    // Every column of V is a unit eigenvector of A.
    for (unsigned c = 0; c < 3; ++c) {
        EXPECT_NEAR(v.DotColumns(c, v, c), 1.0, 1e-12);
        for (unsigned r = 0; r < 3; ++r) {
            double av = a(r, 0) * v(0, c) + a(r, 1) * v(1, c) + a(r, 2) * v(2, c);
            EXPECT_NEAR(av, values[c] * v(r, c), 1e-7); // within the stopping tolerance
        }
    }
}

} // namespace
