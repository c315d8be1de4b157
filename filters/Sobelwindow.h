// Sobel gradient, blend factor and weighted neighbour mean of a 3 x 3 window, shared by the edge-preserving
// smoothing and the noise removal. P(i, j) is rows[i][j] for i, j in -1 .. 1.
#pragma once

#include "picture/Acolor.h"

#include <cmath>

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

// max(0, 1 - g / 510) in the form d = b - g / a, d / b when d > 0.
inline double BlendFactor(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below, double a, double b)
{
    const double sum = GradientSquares<&AColorRGB::blue>(above, middle, below)
        + GradientSquares<&AColorRGB::green>(above, middle, below)
        + GradientSquares<&AColorRGB::red>(above, middle, below);
    const double g = std::sqrt(sum);
    const double d = b - g / a;
    return d > 0 ? d / b : 0;
}

// (corners + 2 x sides) / 12; the centre takes no part.
template <Channel ch>
inline double NeighbourMean(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below)
{
    const double corners = above[-1].*ch + above[1].*ch + below[-1].*ch + below[1].*ch;
    const double sides = above[0].*ch + middle[-1].*ch + middle[1].*ch + below[0].*ch;
    return (corners + 2 * sides) / 12;
}

} // namespace sobel
