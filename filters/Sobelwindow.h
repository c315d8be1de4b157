// Sobel gradient, blend factor and weighted neighbour mean of a 3 x 3 window, shared by the edge-preserving
// smoothing and the noise removal, on the three channels at once (Colorlanes.h).
#pragma once

#include "filters/Colorlanes.h"

#include <cmath>

namespace sobel {

// The window centred at column 0 of three rows.
struct Window {
    ColorLanes a0, a1, a2; // row above: columns -1, 0, +1
    ColorLanes m0, m1, m2; // the row itself
    ColorLanes b0, b1, b2; // row below

    Window(const AColorRGB* above, const AColorRGB* middle, const AColorRGB* below)
        : a0(LanesOf(above[-1])), a1(LanesOf(above[0])), a2(LanesOf(above[1])), m0(LanesOf(middle[-1])),
          m1(LanesOf(middle[0])), m2(LanesOf(middle[1])), b0(LanesOf(below[-1])), b1(LanesOf(below[0])),
          b2(LanesOf(below[1]))
    {
    }

    // Sum over blue, green and red of gx^2 + gy^2: gx the right column minus the left column, gy the row
    // below minus the row above.
    double GradientSquares() const
    {
        const ColorLanes gx = (a2 + 2 * m2 + b2) - (a0 + 2 * m0 + b0);
        const ColorLanes gy = (b0 + 2 * b1 + b2) - (a0 + 2 * a1 + a2);
        return SumBGR(gx * gx + gy * gy);
    }

    // (corners + 2 x sides) / 12; the centre takes no part.
    ColorLanes NeighbourMean() const
    {
        const ColorLanes corners = a0 + a2 + b0 + b2;
        const ColorLanes sides = a1 + m0 + m2 + b1;
        return (corners + 2 * sides) / 12;
    }
};

// The blend factor from the sum of squared gradients: max(0, 1 - g / 510) in the form d = b - g / a, d / b
// when d > 0.
inline double FactorOf(double squares, double a, double b)
{
    const double g = std::sqrt(squares);
    const double d = b - g / a;
    return d > 0 ? d / b : 0;
}

} // namespace sobel
