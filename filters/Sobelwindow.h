// Sobel gradient, blend factor and weighted neighbour mean of a 3 x 3 window, shared by the edge-preserving
// smoothing and the noise removal. P(i, j) is rows[i][j] for i, j in -1 .. 1.
#pragma once

#include "picture/Acolor.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace sobel {

using Channel = double AColorRGB::*;

template <Channel ch>
inline double GradientSquares(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below)
{
    // Right column minus left column; row below minus row above.
    const double gx = (above[1].*ch + 2 * (middle[1].*ch) + below[1].*ch)
        - (above[-1].*ch + 2 * (middle[-1].*ch) + below[-1].*ch);
    const double gy = (below[-1].*ch + 2 * (below[0].*ch) + below[1].*ch)
        - (above[-1].*ch + 2 * (above[0].*ch) + above[1].*ch);
    return gx * gx + gy * gy;
}

// The blend factor from the sum of squared gradients: max(0, 1 - g / 510) in the form d = b - g / a, d / b
// when d > 0.
inline double FactorOf(double squares, double a, double b)
{
    const double g = std::sqrt(squares);
    const double d = b - g / a;
    return d > 0 ? d / b : 0;
}

// Pixel channels are whole numbers, so the sums below are exact integers and a result that depends on one
// of them alone can be looked up in a table filled by the very same arithmetic: bit for bit the same value,
// without the square root and divisions per pixel. A sum that is not a whole number (or beyond the table)
// is computed.
struct SobelTables {
    static constexpr int kMeans = 12 * 255 + 1;
    static constexpr int kFactors = 1 << 16; // g below 256: most pixels of a photograph
    double a = 0, b = 0;
    std::vector<double> mean;   // n / 12
    std::vector<double> factor; // FactorOf(n, a, b)
};

// The tables for the gradient scale and cut-off of the filters (255 sqrt(60) and 510 / it).
inline const SobelTables& Tables()
{
    static const SobelTables tables = [] {
        SobelTables t;
        t.a = std::sqrt(60.0) * 255.0;
        t.b = 510.0 / t.a;
        t.mean.resize(SobelTables::kMeans);
        for (int n = 0; n < SobelTables::kMeans; ++n)
            t.mean[std::size_t(n)] = double(n) / 12;
        t.factor.resize(SobelTables::kFactors);
        for (int n = 0; n < SobelTables::kFactors; ++n)
            t.factor[std::size_t(n)] = FactorOf(double(n), t.a, t.b);
        return t;
    }();
    return tables;
}

inline double Mean12(double n, const SobelTables& t)
{
    if (n >= 0 && n < SobelTables::kMeans) {
        const int i = static_cast<int>(n);
        if (i == n)
            return t.mean[std::size_t(i)];
    }
    return n / 12;
}

inline double Factor(double squares, double a, double b, const SobelTables& t)
{
    if (a == t.a && b == t.b && squares < SobelTables::kFactors) {
        const int i = static_cast<int>(squares);
        if (i == squares)
            return t.factor[std::size_t(i)];
    }
    return FactorOf(squares, a, b);
}

inline double GradientSquares(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below)
{
    return GradientSquares<&AColorRGB::blue>(above, middle, below)
        + GradientSquares<&AColorRGB::green>(above, middle, below)
        + GradientSquares<&AColorRGB::red>(above, middle, below);
}

// The blend factor of the window: 1 on a flat neighbourhood, 0 from a gradient of 510 on.
inline double BlendFactor(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below, double a, double b,
    const SobelTables& t)
{
    return Factor(GradientSquares(above, middle, below), a, b, t);
}

// (corners + 2 x sides) / 12; the centre takes no part.
template <Channel ch>
inline double NeighbourMean(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below,
    const SobelTables& t)
{
    const double corners = above[-1].*ch + above[1].*ch + below[-1].*ch + below[1].*ch;
    const double sides = above[0].*ch + middle[-1].*ch + middle[1].*ch + below[0].*ch;
    return Mean12(corners + 2 * sides, t);
}

} // namespace sobel
