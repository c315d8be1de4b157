// A dense matrix of doubles with the column operations the colour statistics and the colour matching
// use, and the cyclic Jacobi eigen-decomposition of a symmetric matrix.
#pragma once

#include "lib/Containers.h"

#include <cstdint>

namespace _TK {

template <class T>
class ABaseMatrix;

// Elements lie row by row: element (i, j) is data[i * cols + j]. The matrix owns its array.
template <>
class ABaseMatrix<double> {
public:
    // An array of rows x cols doubles, all 0.0.
    ABaseMatrix(std::uint32_t rowCount, std::uint32_t colCount);
    ABaseMatrix(const ABaseMatrix&) = delete;
    ABaseMatrix& operator=(const ABaseMatrix&) = delete;
    ~ABaseMatrix();

    double& operator()(std::uint32_t i, std::uint32_t j) { return data[i * cols + j]; }
    double operator()(std::uint32_t i, std::uint32_t j) const { return data[i * cols + j]; }

    void SetZero();
    void SetIdentity();
    // this(i, j) = other(j, i); other must be cols x rows.
    void Transpose(const ABaseMatrix& other);
    // Exchanges this(r, j) and other(r, k) for every row r of other.
    void SwapColumn(std::uint32_t j, ABaseMatrix& other, std::uint32_t k);
    void ScaleColumn(std::uint32_t j, const double& factor);
    // Sum over the rows of other of this(r, j) * other(r, k), in row order.
    double DotColumns(std::uint32_t j, const ABaseMatrix& other, std::uint32_t k) const;

    std::uint32_t rows;
    std::uint32_t cols;
    double* data;
    double* end;
};

} // namespace _TK

double* CopyDoubles(double* destination, const double* first, const double* last);
void FillDoubles(double* first, double* last, double value);
void SwapDouble(double& a, double& b);

// Cyclic Jacobi decomposition of the symmetric n x n matrix: values (holding at least n elements) gets
// the eigenvalues in the order of the diagonal, column i of vectors the eigenvector of value i. True
// when it converged in fewer than 100 sweeps; otherwise the values of the last sweep stand.
bool SymmetricEigen(_TK::_CVec<double, _TK::_CAl<double>>& values, _TK::ABaseMatrix<double>& vectors,
                    const _TK::ABaseMatrix<double>& matrix);
