#include "lib/Matrix.h"

#include <cmath>
#include <limits>
#include <memory>

namespace _TK {

ABaseMatrix<double>::ABaseMatrix(std::uint32_t rowCount, std::uint32_t colCount)
    : rows(rowCount), cols(colCount), data(new double[std::size_t(rowCount) * colCount]()),
      end(data + std::size_t(rowCount) * colCount)
{
}

ABaseMatrix<double>::~ABaseMatrix()
{
    delete[] data;
}

void ABaseMatrix<double>::SetZero()
{
    FillDoubles(data, end, 0.0);
}

void ABaseMatrix<double>::SetIdentity()
{
    SetZero();
    std::uint32_t n = rows < cols ? rows : cols;
    for (std::uint32_t k = 0; k < n; ++k)
        (*this)(k, k) = 1.0;
}

void ABaseMatrix<double>::Transpose(const ABaseMatrix& other)
{
    for (std::uint32_t i = 0; i < rows; ++i)
        for (std::uint32_t j = 0; j < cols; ++j)
            (*this)(i, j) = other(j, i);
}

void ABaseMatrix<double>::SwapColumn(std::uint32_t j, ABaseMatrix& other, std::uint32_t k)
{
    for (std::uint32_t r = 0; r < other.rows; ++r)
        SwapDouble((*this)(r, j), other(r, k));
}

void ABaseMatrix<double>::ScaleColumn(std::uint32_t j, const double& factor)
{
    for (std::uint32_t r = 0; r < rows; ++r)
        (*this)(r, j) = factor * (*this)(r, j);
}

double ABaseMatrix<double>::DotColumns(std::uint32_t j, const ABaseMatrix& other, std::uint32_t k) const
{
    double sum = 0.0;
    for (std::uint32_t r = 0; r < other.rows; ++r)
        sum += (*this)(r, j) * other(r, k);
    return sum;
}

} // namespace _TK

double* CopyDoubles(double* destination, const double* first, const double* last)
{
    while (first != last)
        *destination++ = *first++;
    return destination;
}

void FillDoubles(double* first, double* last, double value)
{
    while (first != last)
        *first++ = value;
}

void SwapDouble(double& a, double& b)
{
    double t = a;
    a = b;
    b = t;
}

namespace {

// Mean square of the diagonal and of the upper off-diagonal elements of the n x m array w.
void MeanSquares(const double* w, std::uint32_t n, std::uint32_t m, double& diagonal, double& offDiagonal)
{
    double d = 0.0;
    for (std::uint32_t i = 0; i < n; ++i)
        d += w[i * m + i] * w[i * m + i];
    double o = 0.0;
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j = i + 1; j < m; ++j)
            o += w[i * m + j] * w[i * m + j];
    diagonal = d / double(n);
    offDiagonal = o / (double(n) * 0.5 * (double(n) - 1.0));
}

} // namespace

bool SymmetricEigen(_TK::_CVec<double, _TK::_CAl<double>>& values, _TK::ABaseMatrix<double>& vectors,
                    const _TK::ABaseMatrix<double>& matrix)
{
    const std::uint32_t n = matrix.rows;
    const std::uint32_t m = matrix.cols;
    const double eps = std::numeric_limits<double>::epsilon();

    std::unique_ptr<double[]> work(new double[std::size_t(n) * m]);
    double* w = work.get();
    CopyDoubles(w, matrix.data, matrix.end);
    vectors.SetIdentity();
    auto W = [w, m](std::uint32_t i, std::uint32_t j) -> double& { return w[i * m + j]; };

    double diagonal, offDiagonal;
    MeanSquares(w, n, m, diagonal, offDiagonal);
    unsigned sweeps = 0;
    while (sweeps < 100 && 1000.0 * eps * diagonal < offDiagonal) {
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            for (std::uint32_t j = i + 1; j < m; ++j) {
                double x = W(i, i);
                double y = W(i, j);
                double z = W(j, j);
                double h = (x - z) * 0.5;
                double p = y * W(j, i);
                double s = (x + z) * 0.5;
                if (5.0 * eps * s * s > p || y == 0.0)
                    continue;
                double t = (std::sqrt(h * h + p) + h) / y;
                double c = 1.0 / std::sqrt(t * t + 1.0);
                double sn = c * t;
                for (std::uint32_t k = 0; k < n; ++k) {
                    double a = W(k, i), b = W(k, j);
                    W(k, i) = c * a - sn * b;
                    W(k, j) = c * b + sn * a;
                    double& va = vectors(k, i);
                    double& vb = vectors(k, j);
                    double oa = va, ob = vb;
                    va = c * oa - sn * ob;
                    vb = c * ob + sn * oa;
                }
                for (std::uint32_t k = 0; k < m; ++k) {
                    double a = W(i, k), b = W(j, k);
                    W(i, k) = c * a - sn * b;
                    W(j, k) = c * b + sn * a;
                }
            }
        }
        MeanSquares(w, n, m, diagonal, offDiagonal);
        ++sweeps;
    }
    for (std::uint32_t i = 0; i < n; ++i)
        values[i] = W(i, i);
    return sweeps < 100;
}
